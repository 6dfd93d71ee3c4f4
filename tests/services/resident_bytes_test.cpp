// The memory watch's figure is read afresh each time from a file kept open: memory the program
// takes and gives back shows in the next reading, not a stale first one.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstring>

#include "services/memory_release.h"

namespace tdm::testing {
namespace {

constexpr std::int64_t kMiB = 1 << 20;

TEST(ResidentBytes, each_reading_follows_memory_taken_and_given_back) {
    const std::size_t size = 64 * kMiB;
    const std::int64_t before = memory_release::resident_bytes();
    ASSERT_GT(before, 0);
    void* block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    std::memset(block, 1, size);
    const std::int64_t grown = memory_release::resident_bytes();
    ::munmap(block, size);
    const std::int64_t after = memory_release::resident_bytes();
    EXPECT_GT(grown - before, 60 * kMiB);
    EXPECT_GT(grown - after, 60 * kMiB);
}

}  // namespace
}  // namespace tdm::testing
