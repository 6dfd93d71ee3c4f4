// The arguments and answers of the shell's own calls (shell_calls.h), declared once: the shell
// reads and writes them through these records, and the page's types are generated from the same
// description (shell_call_catalog.h), as the commands' are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.h"

namespace tdm::shell {

// Used by both the open and the save dialog's options. Unlike those, it declares no key as
// optional.
struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
};
// The macro sees only the names listed here, so a field added to the struct must be added to this
// list too, and likewise for the records below.
TDM_RECORD(FileFilter, name, extensions)

// Every key may be left out; an empty text is as good as none.
struct OpenDialogOptions {
    // The defaults describe the plainest dialog: one path, a file rather than a folder, no
    // filters.
    bool directory = false;
    bool multiple = false;
    std::vector<FileFilter> filters;
    std::string defaultPath;
    std::string title;
};
TDM_DOCS(OpenDialogOptions, "", {"multiple", "The answer is then a list of paths."})
TDM_OPTIONAL_KEYS(OpenDialogOptions, "directory", "multiple", "filters", "defaultPath", "title")
TDM_RECORD(OpenDialogOptions, directory, multiple, filters, defaultPath, title)

struct SaveDialogOptions {
    // The open dialog's keys without `directory` and `multiple`: a save answers a single path or
    // null.
    std::string defaultPath;
    std::vector<FileFilter> filters;
    std::string title;
};
TDM_OPTIONAL_KEYS(SaveDialogOptions, "defaultPath", "filters", "title")
TDM_RECORD(SaveDialogOptions, defaultPath, filters, title)

struct OpenDialogArgs {
    // The options sit one level down, as in {"options": {"multiple": true}}.
    OpenDialogOptions options;
};
// With this key optional as well, {} is accepted and leaves every option at its default.
TDM_OPTIONAL_KEYS(OpenDialogArgs, "options")
TDM_RECORD(OpenDialogArgs, options)

struct SaveDialogArgs {
    SaveDialogOptions options;
};
TDM_OPTIONAL_KEYS(SaveDialogArgs, "options")
TDM_RECORD(SaveDialogArgs, options)

struct OpenUrlArgs {
    std::string url;
    // Stays empty when left out; `url` is the one key of this call that must be given.
    std::string with;
};
TDM_DOCS(OpenUrlArgs, "", {"url", "Only the maker's site and what lies under it are opened."},
         {"with", "The program to open it with, where the system offers a choice."})
TDM_OPTIONAL_KEYS(OpenUrlArgs, "with")
TDM_RECORD(OpenUrlArgs, url, with)

struct ListFolderArgs {
    std::string path;
    // Optional so that a missing list differs from an empty one: left out, no kind of file is
    // filtered away; [] shows folders alone; ["pdf"] shows folders and PDF files.
    std::optional<std::vector<std::string>> extensions;
};
TDM_DOCS(ListFolderArgs, "",
         {"path", "Empty or left out: the start folder (documents, else home); a leading \"~\" is the home folder."},
         {"extensions",
          "Lower case, without the dot; files of other kinds are left out, and `[]` lists folders alone."})
TDM_OPTIONAL_KEYS(ListFolderArgs, "path", "extensions")
TDM_RECORD(ListFolderArgs, path, extensions)

struct FolderEntry {
    std::string name;
    // A flag here, while the `folder` of FolderListing is the path of the folder listed.
    bool folder = false;
    // 64 bits wide, so files over 4 GB keep their true size, and the seconds below run on past
    // 2038.
    std::int64_t size = 0;
    std::int64_t modified = 0;
};
TDM_DOCS(FolderEntry, "", {"size", "Bytes; 0 for a folder."}, {"modified", "Seconds since 1970."})
TDM_RECORD(FolderEntry, name, folder, size, modified)

struct FolderListing {
    std::string folder;
    std::optional<std::string> parent;
    std::vector<FolderEntry> entries;
    // Tells a cut list from a complete one: a folder of 1200 entries gives 1000 and true, one of
    // exactly 1000 gives false.
    bool more = false;
};
TDM_DOCS(FolderListing, "A path that is no readable folder is refused with `{code, messageKey}`.",
         {"folder", "Absolute and normalised."}, {"parent", "Null at the root."},
         {"entries", "Folders first, then by name; at most the first thousand."},
         {"more", "More entries than were listed."})
TDM_RECORD(FolderListing, folder, parent, entries, more)

}  // namespace tdm::shell
