#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "support/shop_fixture.h"
#include "util/file_cache.h"

namespace tdm {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMiB = 1 << 20;

// How many of the file's pages are in the system's file cache, and how many it has.
std::pair<std::size_t, std::size_t> cached_pages(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    const auto size = static_cast<std::size_t>(fs::file_size(file));
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    std::vector<unsigned char> in((size + page - 1) / page);
    ::mincore(map, size, in.data());
    ::munmap(map, size);
    ::close(fd);
    std::size_t cached = 0;
    for (unsigned char c : in) cached += c & 1;
    return {cached, in.size()};
}

// Writes the file to disk and drops it from the cache; false where the system keeps it anyway.
bool written_and_dropped(const fs::path& file, std::size_t size) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const std::string block(64 * 1024, 'x');
    for (std::size_t at = 0; at < size; at += block.size()) {
        if (::write(fd, block.data(), std::min(block.size(), size - at)) < 0) return false;
    }
    ::fsync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
    return cached_pages(file).first == 0;
}

// Every page ends up cached whatever the file's size against the large reads and the parts read
// side by side: smaller than one read, exactly one, a few with a byte over, and an odd size.
TEST(FileCache, ReadsEveryPartOfTheFile) {
    const tdm::testing::TempDir dir;
    for (std::size_t size : {std::size_t{1}, kMiB, 4 * kMiB + 1, 13 * kMiB + 4097}) {
        const fs::path file = dir.path() / std::to_string(size);
        if (!written_and_dropped(file, size)) GTEST_SKIP() << "this file system keeps written pages cached";
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        files::read_into_file_cache(fd);
        ::close(fd);
        const auto [cached, pages] = cached_pages(file);
        EXPECT_EQ(cached, pages) << "size " << size;
    }
}

}  // namespace
}  // namespace tdm
