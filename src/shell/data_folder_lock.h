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
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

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

    // Takes over the lock on `folder` that an earlier process of the program kept open across its
    // exec (keep_across_exec); null when `fd` is no descriptor of that folder that holds or can
    // take the lock (it is then left as it is).
    static std::unique_ptr<DataFolderLock> adopt(int fd, const std::filesystem::path& folder) {
        struct stat held {};
        struct stat named {};
        if (fd <= STDERR_FILENO || fstat(fd, &held) != 0 || stat(folder.c_str(), &named) != 0 ||
            held.st_dev != named.st_dev || held.st_ino != named.st_ino || flock(fd, LOCK_EX | LOCK_NB) != 0) {
            return nullptr;
        }
        fcntl(fd, F_SETFD, FD_CLOEXEC);
        return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
    }

    // Keeps the lock held across exec, for the process the program runs next, and gives up its
    // descriptor (-1 when the folder was used unlocked).
    int keep_across_exec() {
        const int fd = std::exchange(fd_, -1);
        if (fd >= 0) fcntl(fd, F_SETFD, 0);
        return fd;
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
