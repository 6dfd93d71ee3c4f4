// The POSIX locks a process holds on a file, read from /proc/locks.
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tdm::testing {

// True when process `pid` holds a POSIX lock on the file at `path`. A line of /proc/locks reads
// "1: POSIX  ADVISORY  READ 4242 08:02:1311 1073741826 1073742335": the file is named by its
// device's major and minor numbers in hexadecimal, at least two digits each, and its inode in
// decimal. A waiter's line ("1: -> POSIX ...") holds nothing and is skipped.
inline bool holds_posix_lock(pid_t pid, const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    char file[64];
    std::snprintf(file, sizeof file, "%02x:%02x:%lu", major(info.st_dev), minor(info.st_dev),
                  static_cast<unsigned long>(info.st_ino));
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, advice, mode, owner, named;
        fields >> number >> kind >> advice >> mode >> owner >> named;
        if (kind == "POSIX" && owner == std::to_string(pid) && named == file) return true;
    }
    return false;
}

}  // namespace tdm::testing
