// Whether the shop's data folder still holds the very database file the connection has open. A
// folder moved, removed or replaced while the program runs leaves the connection writing into a
// file no start will find again (or that is gone with the process), so such a file takes no more
// writes and gives no more copies.
#pragma once

#include <sqlite3.h>
#include <sys/types.h>

#include <filesystem>
#include <utility>

#include "core/result.h"

namespace tdm::db {

class LinkedFile {
public:
    // The file `path` names now, which must be the one the connection `handle` has open (its main
    // database). Errors: DataFolderGone when the path names no file or another one.
    static Result<LinkedFile> of(sqlite3* handle, const std::filesystem::path& path);

    // One stat of the path: DataFolderGone, naming the folder, when it no longer names the file
    // (moved or removed with its folder, or replaced by another file).
    Result<void> check() const;

private:
    LinkedFile(std::filesystem::path path, dev_t device, ino_t inode)
        : path_(std::move(path)), device_(device), inode_(inode) {}

    std::filesystem::path path_;
    dev_t device_;
    ino_t inode_;
};

}  // namespace tdm::db
