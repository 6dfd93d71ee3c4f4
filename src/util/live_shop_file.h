// The shop's database while its connection is open. On Linux, closing any descriptor of a file
// drops every POSIX lock the process holds on it, SQLite's among them. With its lock gone, another
// program's connection to the file takes itself for the last one, checkpoints and deletes the
// write-ahead log the program goes on writing into, and what was answered as saved since is lost
// at the next crash. So while the shop's connection is open, the program reads its files only
// through SQLite (that connection, another of its own, or SQLite's own file handle) or through the
// one descriptor kept here, which is opened before the connection and closed after it.
//
// Invariants:
//  1. A LiveShopFile outlives the connection it was opened for (db::Db::keep_live_file).
//  2. While it lives, the database and its "-wal", "-shm" and "-journal" are never opened by path,
//     by the program's open helpers or by a SQLite connection to a file from outside: a file the user
//     chose that is one of them is refused, and the checked builds stop in files::file_calls' open.
#pragma once

#include <sys/types.h>

#include <filesystem>

namespace tdm::files {

class LiveShopFile {
public:
    // Opens `database` for reading and marks it and its companions as live until this ends. A file
    // that cannot be opened is marked all the same, without a descriptor.
    explicit LiveShopFile(std::filesystem::path database);
    ~LiveShopFile();
    LiveShopFile(const LiveShopFile&) = delete;
    LiveShopFile& operator=(const LiveShopFile&) = delete;

    // The descriptor kept open, or -1. Never to be closed by its user.
    int descriptor() const { return fd_; }

private:
    std::filesystem::path database_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    int fd_ = -1;

    friend bool is_live_shop_file(const std::filesystem::path& path);
};

// True when `path` names (by device and inode, links followed) a live shop's database or one of its
// companions. No system call while no shop file is live; otherwise a stat of the path and of each
// companion.
bool is_live_shop_file(const std::filesystem::path& path);

}  // namespace tdm::files
