// The start-up catch-up runs behind the clock gate in one transaction; the periodic-backup loop
// waits its interval before every check.
#include <gtest/gtest.h>

#include "db/repo/settings.h"
#include "services/background.h"
#include "services/catch_up.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

class CatchUp : public ShopFixture {
protected:
    std::optional<std::string> mark() {
        auto conn = state->lock_db();
        return *repo::read_app_meta(*conn, "last_seen_utc");
    }
    Result<void> catch_up(Instant now) { return catch_up::catch_up_on_startup(*state, now, instant_text(now)); }
};

TEST_F(CatchUp, a_clock_set_back_writes_nothing) {
    const Instant start = clock.now();
    auto refused = catch_up(start - 600'000);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), ErrorKind::Clock);
    EXPECT_EQ(mark(), instant_text(start));
    // The lock was released: the next caller gets the connection.
    EXPECT_EQ(count("SELECT count(*) FROM app_meta WHERE key = 'last_seen_utc'"), 1);
}

TEST_F(CatchUp, a_trusted_clock_commits_and_moves_the_mark) {
    const Instant later = clock.now() + 3'600'000;
    auto caught = catch_up(later);
    ASSERT_TRUE(caught) << caught.error().display();
    EXPECT_EQ(mark(), instant_text(later));
}

TEST_F(CatchUp, periodic_backup_waits_its_interval_before_every_check) {
    std::vector<std::chrono::seconds> waits;
    background::periodic_backup_loop(*state, [&](std::chrono::seconds interval) {
        waits.push_back(interval);
        return waits.size() < 3;
    });
    EXPECT_EQ(waits, (std::vector<std::chrono::seconds>(3, std::chrono::seconds(600))));
    // The exit hook's backup never throws or blocks the exit.
    background::on_exit(*state);
}

}  // namespace
}  // namespace tdm::testing
