#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

#include "util/ulid.h"

namespace tdm {
namespace {

constexpr std::int64_t kSameMs = 1'791'533'700'000;  // 2026-10-09T08:15:00.000Z

// Many ULIDs in one millisecond share the time prefix and never repeat, across many draws of
// the random block.
TEST(Ulid, ManyInOneMillisecondAreDistinct) {
    const std::string first = new_ulid(kSameMs);
    std::set<std::string> seen;
    for (int i = 0; i < 20'000; ++i) {
        const std::string id = new_ulid(kSameMs);
        ASSERT_EQ(id.size(), 26u);
        ASSERT_EQ(id.find_first_not_of("0123456789ABCDEFGHJKMNPQRSTVWXYZ"), std::string::npos) << id;
        ASSERT_EQ(id.substr(0, 10), first.substr(0, 10));
        ASSERT_TRUE(seen.insert(id).second) << "repeated " << id;
    }
}

// The time prefix orders ULIDs of different milliseconds, whatever their random part.
TEST(Ulid, LaterMillisecondSortsAfter) {
    for (int i = 0; i < 1'000; ++i) {
        ASSERT_LT(new_ulid(kSameMs + 1), new_ulid(kSameMs + 2));
        ASSERT_LT(new_ulid(0), new_ulid(kSameMs));
    }
}

// A forked child must not hand out the random bytes its parent had drawn but not yet used.
TEST(Ulid, ForkedChildDoesNotRepeatTheParent) {
    (void)new_ulid(kSameMs);  // the parent now holds unused bytes
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string id = new_ulid(kSameMs);
        (void)!write(fds[1], id.data(), id.size());
        _exit(0);
    }
    close(fds[1]);
    char buffer[26];
    ASSERT_EQ(read(fds[0], buffer, sizeof buffer), 26);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_NE(std::string(buffer, sizeof buffer), new_ulid(kSameMs));
}

}  // namespace
}  // namespace tdm
