// One process per data folder. The program and tdm-script both take this lock before they open
// the shop database and hold it until they end, so a script cannot open a second connection to the
// database of a running program, nor the program start on a folder a script is using. The lock is
// an flock on the folder itself: nothing is added to the folder, and the kernel releases it when
// the process ends, however it ends.
//
// Kept in this header (no .cpp) because tdm-script links only the core library.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>

#include "util/private_files.h"

namespace tdm::shell {

class DataFolderLock {
public:
    // Creates `folder` when missing (private to this account) and locks it. Answers null when
    // another process holds it. A folder that cannot be opened or locked (a file system without
    // locks) is used unlocked: the start-up then meets and reports any real fault.
    static std::unique_ptr<DataFolderLock> take(const std::filesystem::path& folder) {
        (void)files::make_private_folder(folder);
        int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            close(fd);
            return nullptr;
        }
        return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
    }

    // What a refused start tells the user.
    static std::string busy_text(const std::filesystem::path& folder) {
        return "Another copy of the program is using " + folder.string();
    }

    ~DataFolderLock() {
        if (fd_ >= 0) close(fd_);
    }
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    explicit DataFolderLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace tdm::shell
