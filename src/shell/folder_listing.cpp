/*
 * Answers a request for the contents of one folder with a JSON value that holds either "ok" and
 * the listing or "error" with a code and a message key. A request passes through in a fixed order:
 * the arguments are read, the typed path is made absolute and normal, the folder is checked and
 * opened, and its entries are filtered, sorted and cut to a limit. Nothing is kept between calls,
 * so each listing shows the disk as it is read.
 */
#include "shell/folder_listing.h"

#include <dirent.h>
#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/shell_call_records.h"

namespace tdm::shell {

namespace {

Json problem(const char* code, const char* message_key) {
    return Json{{"error", {{"code", code}, {"messageKey", message_key}}}};
}

// Folds one byte at a time, so a letter that UTF-8 spells in several bytes is not matched across
// case. The cast to unsigned char matters because std::tolower is undefined for negative values.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// "~" and "~/rest" name the home folder, as in the window dialog's location box.
std::string expand_home(const std::string& typed) {
    // "~name/x" is returned untouched and later refused by list_folder as not absolute.
    if (typed != "~" && typed.rfind("~/", 0) != 0) return typed;
    const char* home = std::getenv("HOME");
    return (home ? std::string(home) : std::string()) + typed.substr(1);
}

// Folders first, then by name without regard to case, so that "Backups" and "backups" sit together.
bool listed_before(const FolderEntry& a, const FolderEntry& b) {
    if (a.folder != b.folder) return a.folder;
    std::string la = lower(a.name), lb = lower(b.name);
    // Names equal but for case fall back to byte order, which keeps the sorted order the same from
    // call to call.
    return la != lb ? la < lb : a.name < b.name;
}

// No list accepts every name, while an empty list accepts none. Only the part after the last dot
// counts: "a.tar.gz" is matched as "gz", so extensions come without a dot.
bool wanted_file(const std::string& name, const std::optional<std::vector<std::string>>& extensions) {
    if (!extensions) return true;
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string extension = lower(name.substr(dot + 1));
    return std::any_of(extensions->begin(), extensions->end(),
                       [&](const std::string& e) { return lower(e) == extension; });
}

}  // namespace

std::filesystem::path dialog_start_folder() {
    std::error_code ec;
    const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    if (documents && std::filesystem::is_directory(documents, ec)) return documents;
    const std::filesystem::path home = expand_home("~");
    if (std::filesystem::is_directory(home / "Documents", ec)) return home / "Documents";
    return home;
}

Json list_folder(const Json& args, const std::filesystem::path& start_folder) {
    ListFolderArgs asked;
    if (!wire::read(args.is_null() ? Json::object() : args, asked).empty())
        return problem("bad_path", "fileDialog.badPath");
    const std::string& text = asked.path;
    // c_str() ends at the first NUL, so stat would otherwise look at a shorter path than the one
    // asked for.
    if (text.find('\0') != std::string::npos) return problem("bad_path", "fileDialog.badPath");
    std::filesystem::path folder = text.empty() ? start_folder : std::filesystem::path(expand_home(text));
    if (!folder.is_absolute()) return problem("bad_path", "fileDialog.badPath");
    folder = folder.lexically_normal();
    // "/home/u/" still ends in a slash once normalized, and its parent_path would be "/home/u"
    // itself, so the slash goes here. "/" has no relative part and stays.
    if (folder.has_relative_path() && !folder.has_filename()) folder = folder.parent_path();

    struct stat info {};
    if (stat(folder.c_str(), &info) != 0) {
        if (errno == EACCES) return problem("unreadable", "fileDialog.unreadable");
        return problem("not_found", "fileDialog.notFound");
    }
    if (!S_ISDIR(info.st_mode)) return problem("not_a_folder", "fileDialog.notAFolder");
    // Opening needs read permission on the folder itself, which stat does not, so this can fail
    // after the checks above pass.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) return problem("unreadable", "fileDialog.unreadable");

    FolderListing listing;
    std::vector<FolderEntry>& entries = listing.entries;
    while (dirent* item = readdir(dir.get())) {
        std::string name = item->d_name;
        // The dot test also drops "." and "..". Names that are not UTF-8 cannot stand in JSON
        // text.
        if (name.empty() || name[0] == '.' ||
            !g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) {
            continue;
        }
        struct stat entry_info {};
        if (stat((folder / name).c_str(), &entry_info) != 0) continue;  // a broken link offers nothing
        bool is_folder = S_ISDIR(entry_info.st_mode);
        // Folders skip the extension filter so that they can still be entered; sockets, devices
        // and pipes are left out.
        if (!is_folder && !(S_ISREG(entry_info.st_mode) && wanted_file(name, asked.extensions))) continue;
        entries.push_back({name, is_folder, is_folder ? 0 : static_cast<int64_t>(entry_info.st_size),
                           static_cast<int64_t>(entry_info.st_mtim.tv_sec)});
    }
    std::sort(entries.begin(), entries.end(), listed_before);
    // Sorting comes before the cut so that the first entries in order are kept, and the size is
    // compared before resize hides the excess.
    listing.more = entries.size() > kMaxListedEntries;
    if (listing.more) entries.resize(kMaxListedEntries);
    listing.folder = folder.string();
    if (folder.has_relative_path()) listing.parent = folder.parent_path().string();
    return Json{{"ok", wire::write(listing)}};
}

}  // namespace tdm::shell
