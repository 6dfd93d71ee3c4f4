#include "util/file_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "util/invariant_check.h"
#include "util/live_shop_file.h"

namespace tdm::files {

namespace {

class SystemCalls final : public FileCalls {
public:
    int open(const char* path, int flags, mode_t mode) override {
        TDM_ASSERT(!is_live_shop_file(path), "the live shop's file opened outside SQLite");
        return ::open(path, flags, mode);
    }
    ssize_t write(int fd, const void* bytes, std::size_t size) override { return ::write(fd, bytes, size); }
    int sync(int fd) override { return ::fsync(fd); }
    int close(int fd) override { return ::close(fd); }
    int rename(const char* from, const char* to) override { return std::rename(from, to); }
    int rename_no_replace(const char* from, const char* to) override;
    int remove(const char* path) override { return ::unlink(path); }
    int make_folder(const char* path, mode_t mode) override { return ::mkdir(path, mode); }
};

bool refuses_flag(int error) { return error == EINVAL || error == ENOSYS || error == ENOTSUP; }

// A file system that takes no flags on a rename (a network share, some user-space ones) gets a
// second name made for the file and then its first name removed; where it has no hard links either,
// the name is looked for just before a plain rename, which only two copies of this program on such
// a folder at the same instant can race past.
int SystemCalls::rename_no_replace(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (!refuses_flag(errno)) return -1;
    if (::link(from, to) == 0) {
        ::unlink(from);
        return 0;
    }
    if (errno != EPERM && !refuses_flag(errno)) return -1;
    struct stat info {};
    if (::lstat(to, &info) == 0) {
        errno = EEXIST;
        return -1;
    }
    return std::rename(from, to);
}

SystemCalls g_system;
FileCalls* g_in_place = &g_system;

}  // namespace

FileCalls& file_calls() { return *g_in_place; }

void use_file_calls(FileCalls* calls) { g_in_place = calls ? calls : &g_system; }

}  // namespace tdm::files
