// The start-up catch-up runs behind the clock gate in one transaction, or in short ones with the
// caller's turn between them; the periodic-backup loop waits its interval before every check.
#include <gtest/gtest.h>

#include "db/repo/settings.h"
#include "db/shop_connection.h"
#include "services/app_state.h"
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

// Between two of its transactions a writer waiting for the shop's write lock (a sign-in) gets it
// at once, and the schedule is written one piece per transaction.
TEST_F(CatchUp, in_pieces_it_holds_no_transaction_between_them_and_writes_a_piece_in_each) {
    exec("UPDATE reminder_rules SET is_enabled = 1, interval_days = 60 WHERE kind = 'dormant'");
    for (const char* name : {"Asad", "Bilal", "Chand"}) {
        insert("INSERT INTO customers (uuid, name, last_visit_date, created_at, updated_at) "
               "VALUES (?1, ?2, '2026-09-01', ?3, ?3)",
               uuid(), std::string(name), now_text());
    }
    auto own = db::Db::open(state->data_dir() / kDatabaseFileName);
    ASSERT_TRUE(own);
    ASSERT_TRUE(db::configure_shop_connection(**own));
    std::vector<std::int64_t> rows_seen;
    auto between_pieces = [&] {
        rows_seen.push_back(count("SELECT count(*) FROM reminder_schedule"));
        auto conn = state->lock_db();
        auto tx = db::WriteTx::begin(*conn);
        ASSERT_TRUE(tx) << tx.error().display();
        ASSERT_TRUE(conn->run("UPDATE app_meta SET value = value WHERE key = 'shop_id'"));
        ASSERT_TRUE(tx->commit());
    };
    const Instant now = clock.now();
    auto caught = catch_up::catch_up_in_pieces(**own, now, instant_text(now), between_pieces, 1);
    ASSERT_TRUE(caught) << caught.error().display();
    EXPECT_EQ(rows_seen, (std::vector<std::int64_t>{0, 1, 2}));
    EXPECT_EQ(count("SELECT count(*) FROM reminder_schedule WHERE status = 'open'"), 3);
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
