#include "db/linked_file.h"

#include <sys/stat.h>

namespace tdm::db {

namespace {

AppError folder_gone(const std::filesystem::path& path) {
    return AppError::data_folder_gone(path.parent_path().string());
}

}  // namespace

Result<LinkedFile> LinkedFile::of(sqlite3* handle, const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return folder_gone(path);
    // SQLite's own look at its open file: the path must still name it (by inode). A file system
    // of a test's own may not answer; the stat above is then all there is.
    int moved = 0;
    if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved) {
        return folder_gone(path);
    }
    return LinkedFile(path, info.st_dev, info.st_ino);
}

Result<void> LinkedFile::check() const {
    struct stat info {};
    if (::stat(path_.c_str(), &info) != 0 || info.st_dev != device_ || info.st_ino != inode_) {
        return folder_gone(path_);
    }
    return {};
}

}  // namespace tdm::db
