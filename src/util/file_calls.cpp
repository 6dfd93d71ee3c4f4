#include "util/file_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    int remove(const char* path) override { return ::unlink(path); }
    int make_folder(const char* path, mode_t mode) override { return ::mkdir(path, mode); }
};

SystemCalls g_system;
FileCalls* g_in_place = &g_system;

}  // namespace

FileCalls& file_calls() { return *g_in_place; }

void use_file_calls(FileCalls* calls) { g_in_place = calls ? calls : &g_system; }

}  // namespace tdm::files
