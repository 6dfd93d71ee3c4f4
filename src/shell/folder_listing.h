// The folder listing behind browser mode's in-page file dialog (`shell_list_folder`): the entries
// of one folder that the window's file dialog would offer, read-only.
//
// Invariants: the path is followed as typed (links included, as the window's dialog follows
// them); only folders and regular files are answered, never devices, FIFOs or sockets; hidden
// entries (a leading ".") and names the page could not hand back (not UTF-8) are left out; at
// most kMaxListedEntries entries, folders first, then by name.
#pragma once

#include <cstddef>
#include <filesystem>

#include "util/json.h"

namespace tdm::shell {

inline constexpr size_t kMaxListedEntries = 1000;

// The folder a dialog opens in: the user's documents folder when it exists, else the home folder.
// Never the data folder, where a file saved under a taken name could replace the shop's own.
std::filesystem::path dialog_start_folder();

// The arguments are a `ListFolderArgs` (shell_call_records.h): an empty or missing path lists
// `start_folder`; a leading "~" stands for the home folder; with `extensions` (lower case, no dot)
// only files ending in one of them are listed, and an empty list lists folders alone.
// Answers {"ok": FolderListing}, or {"error": {code, messageKey}} for a path that is no readable
// folder or arguments that are no `ListFolderArgs`.
Json list_folder(const Json& args, const std::filesystem::path& start_folder);

}  // namespace tdm::shell
