#include "util/live_shop_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace tdm::files {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

std::mutex& live_mutex() {
    static std::mutex mutex;
    return mutex;
}

// One program serves one shop; the tests open several shops in one process.
std::vector<const LiveShopFile*>& live_files() {
    static std::vector<const LiveShopFile*> files;
    return files;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

LiveShopFile::LiveShopFile(fs::path database) : database_(std::move(database)) {
    fd_ = ::open(database_.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd_ >= 0 ? ::fstat(fd_, &info) == 0 : ::stat(database_.c_str(), &info) == 0) {
        device_ = info.st_dev;
        inode_ = info.st_ino;
    }
    std::lock_guard lock(live_mutex());
    live_files().push_back(this);
}

LiveShopFile::~LiveShopFile() {
    {
        std::lock_guard lock(live_mutex());
        std::erase(live_files(), this);
    }
    if (fd_ >= 0) ::close(fd_);
}

bool is_live_shop_file(const fs::path& path) {
    std::lock_guard lock(live_mutex());
    if (live_files().empty()) return false;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    return std::any_of(live_files().begin(), live_files().end(), [&](const LiveShopFile* live) {
        if (info.st_dev == live->device_ && info.st_ino == live->inode_) return true;
        for (const char* suffix : kCompanions) {
            struct stat companion {};
            if (::stat((live->database_.string() + suffix).c_str(), &companion) == 0 && same_file(info, companion))
                return true;
        }
        return false;
    });
}

}  // namespace tdm::files
