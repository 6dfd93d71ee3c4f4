// A folder the program makes for one export inside a folder the user chose, and the files it
// writes into it; either all of it is there at the end or none of it.
//
//   auto folder = TRY(FreshFolder::make(chosen, "tdm-support-2026-10-09-1315"));
//   TRY(folder.copy_in("Tandoma.log", log_file));
//   TRY(folder.write_in("info.json", bytes));
//   TRY(folder.finish());                    // synced; from here on the folder stays
//
// Invariants:
//  1. The folder is new: made exclusively, so a name already taken by anything (a folder, a file,
//     a symbolic link to somewhere else) is never used or followed; the next numbered name
//     ("<name>-2", "<name>-3", ...) is taken instead.
//  2. Files are made exclusively inside the folder's own descriptor with no link followed, so
//     nothing placed there meanwhile can redirect a write.
//  3. The folder is 0700 and its files 0600, like everything else the program writes.
//  4. A FreshFolder dropped before finish() removes the files it made and the folder.
// Every failure is Validation "errors.exportFailed"; the operating system's reason is dropped.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace tdm::exports {

class FreshFolder {
public:
    static Result<FreshFolder> make(const std::filesystem::path& parent, const std::string& name);

    FreshFolder(FreshFolder&& other) noexcept;
    FreshFolder(const FreshFolder&) = delete;
    FreshFolder& operator=(const FreshFolder&) = delete;
    FreshFolder& operator=(FreshFolder&&) = delete;
    ~FreshFolder();

    const std::filesystem::path& path() const { return path_; }

    // REQUIRES: `name` is a plain file name, not yet written into this folder.
    Result<void> write_in(const std::string& name, std::string_view bytes);
    // Copies the regular file `source` into the folder under `name`; never one of the live shop's
    // own files (util/live_shop_file.h).
    Result<void> copy_in(const std::string& name, const std::filesystem::path& source);
    // Syncs the folder and the one that holds it; afterwards the folder is kept.
    Result<void> finish();

private:
    FreshFolder(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    Result<int> create_file(const std::string& name);
    void remove_all_made();

    std::filesystem::path path_;
    int fd_ = -1;  // the folder's descriptor; -1 once finished or moved from
    std::vector<std::string> made_;
};

}  // namespace tdm::exports
