// The clock mark and the write gate: writes stop while the clock is far behind or far ahead of the
// latest trusted instant, and the mark only moves inside a transaction that commits.
#include <gtest/gtest.h>

#include "db/repo/settings.h"
#include "services/access/clock_guard.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

using namespace access;

class ClockGuard : public ShopFixture {
protected:
    const Instant mark = *parse_instant("2026-10-09T08:15:00.000Z");

    void store_mark(std::string_view text) {
        auto conn = state->lock_db();
        db::UncheckedWrites fixture_rows(*conn);
        ASSERT_TRUE(repo::write_app_meta(*conn, "last_seen_utc", text));
    }
    std::optional<std::string> stored_mark() {
        auto conn = state->lock_db();
        return *repo::read_app_meta(*conn, "last_seen_utc");
    }
    ClockStatus check(Instant now) {
        auto conn = state->lock_db();
        auto status = check_clock(*conn, now);
        EXPECT_TRUE(status) << status.error().display();
        return status ? *status : ClockStatus{};
    }
    // One gated write at `now` that commits when the gate lets it through.
    Result<void> gated_write(Instant now) {
        auto conn = state->lock_db();
        auto tx = TRY(db::WriteTx::begin(*conn));
        TRY(require_writable(*conn, *state, now));
        return tx.commit();
    }
};

TEST_F(ClockGuard, start_up_stores_the_first_mark) { EXPECT_EQ(stored_mark(), kStartInstant); }

TEST_F(ClockGuard, thresholds_behind_and_ahead) {
    store_mark(instant_text(mark));
    // Legend: now - mark in milliseconds, expected state, minutes behind, days ahead.
    struct Case {
        Instant offset_ms;
        ClockState state;
        std::int64_t minutes_behind;
        std::int64_t days_ahead;
    } cases[] = {
        {-359'000, ClockState::ok, 0, 0},
        {-359'900, ClockState::ok, 0, 0},
        {-360'000, ClockState::behind, 6, 0},
        {-3'600'000, ClockState::behind, 60, 0},
        {2'678'399'000, ClockState::ok, 0, 0},
        {2'678'400'000, ClockState::ahead, 0, 31},
        {40 * 86'400'000LL, ClockState::ahead, 0, 40},
    };
    for (const auto& c : cases) {
        auto status = check(mark + c.offset_ms);
        EXPECT_EQ(status.state, c.state) << c.offset_ms;
        EXPECT_EQ(status.minutesBehind, c.minutes_behind) << c.offset_ms;
        EXPECT_EQ(status.daysAhead, c.days_ahead) << c.offset_ms;
        EXPECT_EQ(status.lastSeen, instant_text(mark));
        EXPECT_EQ(status.now, instant_text(mark + c.offset_ms));
    }
}

TEST_F(ClockGuard, gate_refuses_an_untrusted_clock_and_moves_a_trusted_mark) {
    store_mark(instant_text(mark));
    auto behind = gated_write(mark - 360'000);
    ASSERT_FALSE(behind);
    EXPECT_EQ(to_api_error(behind.error()).messageKey, "errors.clockNeedsConfirm");
    EXPECT_EQ(stored_mark(), instant_text(mark));

    // Slightly behind passes and leaves the mark where it is: it never moves back.
    ASSERT_TRUE(gated_write(mark - 359'000));
    EXPECT_EQ(stored_mark(), instant_text(mark));

    ASSERT_TRUE(gated_write(mark + 2'678'399'000));
    EXPECT_EQ(stored_mark(), instant_text(mark + 2'678'399'000));

    ASSERT_FALSE(gated_write(mark + 2 * 2'678'400'000LL));
}

TEST_F(ClockGuard, the_mark_rolls_back_with_its_transaction) {
    store_mark(instant_text(mark));
    {
        auto conn = state->lock_db();
        auto tx = db::WriteTx::begin(*conn);
        ASSERT_TRUE(tx);
        ASSERT_TRUE(require_writable(*conn, *state, mark + 60'000));
        // The command's own checks fail here; its transaction is abandoned.
    }
    EXPECT_EQ(stored_mark(), instant_text(mark));
}

TEST_F(ClockGuard, a_missing_or_unreadable_mark_is_trusted_and_replaced) {
    for (const char* stored : {"not a time", "2026-10-09 08:15"}) {
        store_mark(stored);
        auto status = check(mark - 86'400'000);
        EXPECT_EQ(status.state, ClockState::ok);
        EXPECT_FALSE(status.lastSeen);
        ASSERT_TRUE(gated_write(mark - 86'400'000));
        EXPECT_EQ(stored_mark(), instant_text(mark - 86'400'000));
    }
    // A mark written with an offset is read in UTC.
    store_mark("2026-10-09T13:15:00+05:00");
    EXPECT_EQ(check(mark).lastSeen, instant_text(mark));
    EXPECT_EQ(check(mark - 360'000).state, ClockState::behind);
}

TEST_F(ClockGuard, the_module_gate_follows_the_clock_gate) {
    exec("INSERT OR REPLACE INTO business_modules (module, enabled, updated_at) VALUES ('job_cards', 0, 'x')");
    auto conn = state->lock_db();
    auto tx = db::WriteTx::begin(*conn);
    auto off = require_writable_module(*conn, *state, mark + 1000, Module::job_cards);
    ASSERT_FALSE(off);
    EXPECT_EQ(off.error().kind(), ErrorKind::ModuleOff);
    ASSERT_TRUE(conn->exec("UPDATE business_modules SET enabled = 1 WHERE module = 'job_cards'"));
    EXPECT_TRUE(require_writable_module(*conn, *state, mark + 1000, Module::job_cards));
    // An untrusted clock answers Clock before the module is looked at.
    ASSERT_TRUE(conn->exec("UPDATE business_modules SET enabled = 0 WHERE module = 'job_cards'"));
    auto clock = require_writable_module(*conn, *state, mark - 3'600'000, Module::job_cards);
    ASSERT_FALSE(clock);
    EXPECT_EQ(clock.error().kind(), ErrorKind::Clock);
}

TEST_F(ClockGuard, only_a_closed_day_refuses) {
    exec("INSERT INTO day_closes (uuid, business_date, status, expected_cash_paisa, counted_cash_paisa, "
         "difference_paisa, summary_json, closed_at) VALUES "
         "('a', '2026-10-08', 'closed', 0, 0, 0, '{}', 'x'), ('b', '2026-10-07', 'reopened', 0, 0, 0, '{}', 'x')");
    auto conn = state->lock_db();
    auto closed = ensure_day_open(*conn, "2026-10-08");
    ASSERT_FALSE(closed);
    EXPECT_EQ(to_api_error(closed.error()).messageKey, "errors.dayClosed");
    EXPECT_TRUE(ensure_day_open(*conn, "2026-10-07"));
    EXPECT_TRUE(ensure_day_open(*conn, "2026-10-09"));
}

}  // namespace
}  // namespace tdm::testing
