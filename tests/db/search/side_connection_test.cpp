// Side connections opened, read and closed on many threads at once beside the shop's connection:
// a connection closing looks for whether it is the file's last one, and for that moment a reader
// opening elsewhere finds the file locked. Every read must still answer.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "db/search/side_connection.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

class SideConnectionTest : public ShopFixture {};

TEST_F(SideConnectionTest, readers_opening_while_others_close_all_read) {
    auto conn = state->lock_db();
    const auto side = repo::side_connection(*conn);
    ASSERT_TRUE(side && *side);
    std::atomic<int> failed{0};
    std::string first_failure;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int n = 0; n < 40; ++n) {
                auto reader = (*side)->open();
                auto read = reader ? (*reader)->query_int("SELECT COUNT(*) FROM users")
                                   : Result<std::optional<std::int64_t>>(reader.error());
                if (!read && failed.fetch_add(1) == 0) first_failure = read.error().display();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failed.load(), 0) << first_failure;
}

}  // namespace
}  // namespace tdm::testing
