// The copies of recurring expenses: which dates fall due for each recurrence (month ends, leap
// days, the ten-year window), each made once, closed days passed over until reopened, and a copy
// carrying its parent's values.
#include <gtest/gtest.h>

#include <vector>

#include "commands/cashbook_shop.h"
#include "services/catch_up.h"
#include "services/ledger/recurring_expenses.h"

namespace tdm::testing {
namespace {

// Checks the copying of recurring expenses against a shop database, going by the dates that end up
// stored. A test inserts a parent expense, runs the copying for a chosen run date in a write
// transaction of its own, then reads back the dates of the rows that point to that parent. Each
// helper takes the database connection itself and gives it up on return, so the tests call them
// one after another without holding it. Running again for the same date shows what earlier runs
// left undone.
class RecurringExpenses : public CashShop {
protected:
    std::int64_t parent(const std::string& date, const std::string& every) {
        auto id = money_row("expenses", date, 2500);
        insert("UPDATE expenses SET recurring_interval = ?2, reference = 'RENT', staff_id = ?3 WHERE id = ?1", id,
               every, add_staff("Bilal"));
        return id;
    }
    std::int64_t run(const std::string& run_date) {
        auto conn = state->lock_db();
        auto tx = db::WriteTx::begin(*conn);
        EXPECT_TRUE(tx);
        // The result counts the copies made for all parents in the table, not for one.
        auto made = recurring_expenses::run_recurring_expenses(*conn, run_date, now_text());
        EXPECT_TRUE(made) << made.error().display();
        EXPECT_TRUE(tx->commit());
        // A failed run gives -1, which no expected count equals, so the caller's comparison fails
        // too.
        return made ? *made : -1;
    }
    std::vector<std::string> copy_dates(std::int64_t parent_id) {
        std::vector<std::string> out;
        auto conn = state->lock_db();
        // Deleted copies are not filtered out. ISO dates sort as text in calendar order, so the
        // first and last elements are the earliest and latest copies.
        auto stmt = conn->prepare("SELECT business_date FROM expenses WHERE parent_id = ?1 ORDER BY business_date");
        EXPECT_TRUE(stmt);
        stmt->bind(1, parent_id);
        while (*stmt->step()) out.push_back(stmt->get_text(0));
        return out;
    }
};

TEST_F(RecurringExpenses, each_recurrence_falls_due_on_its_own_dates_within_the_window) {
    using Dates = std::vector<std::string>;
    // The parent's own date is never due, while the run date is: weekly from Monday 2026-10-12
    // starts on the 19th, and weekly up to the 26th includes it.
    const struct {
        const char* date;
        const char* every;
        const char* run_date;
        Dates due;
    } cases[] = {
        {"2026-10-07", "weekly", "2026-10-26", {"2026-10-12", "2026-10-19", "2026-10-26"}},  // a Wednesday
        {"2026-10-12", "weekly", "2026-10-25", {"2026-10-19"}},                              // a Monday
        {"2026-01-31", "monthly", "2026-04-15", {"2026-02-01", "2026-03-01", "2026-04-01"}},
        {"2026-02-15", "quarterly", "2027-01-01", {"2026-04-01", "2026-07-01", "2026-10-01", "2027-01-01"}},
        {"2025-01-01", "yearly", "2026-12-31", {"2026-01-01"}},
        {"2028-02-28", "daily", "2028-03-01", {"2028-02-29", "2028-03-01"}},
        {"2026-10-09", "daily", "2026-10-09", {}},
        {"2026-10-09", "monthly", "2026-10-01", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.every) + " from " + c.date + " to " + c.run_date);
        // Rows of the last case must go, or its parent would add copies to this case's count.
        exec("DELETE FROM expenses");
        auto id = parent(c.date, c.every);
        EXPECT_EQ(run(c.run_date), static_cast<std::int64_t>(c.due.size()));
        EXPECT_EQ(copy_dates(id), c.due);
        EXPECT_EQ(run(c.run_date), 0);  // each copy once
    }
}

TEST_F(RecurringExpenses, a_parent_is_copied_for_at_most_3660_days_after_its_date) {
    auto id = parent("2010-01-10", "monthly");
    // 3660 days after 2010-01-10 is 2020-01-18, so the firsts of February 2010 to January 2020
    // fall due: 120 months.
    EXPECT_EQ(run("2026-10-09"), 120);
    auto dates = copy_dates(id);
    EXPECT_EQ(dates.front(), "2010-02-01");
    EXPECT_EQ(dates.back(), "2020-01-01");
}

TEST_F(RecurringExpenses, a_copy_takes_its_parents_values_and_skipped_days_are_made_once_reopened) {
    auto id = parent("2026-01-15", "monthly");
    close_day("2026-02-01");
    EXPECT_EQ(run("2026-03-10"), 1);
    EXPECT_EQ(copy_dates(id), std::vector<std::string>{"2026-03-01"});
    // The copy's interval is 'none', so it does not recur itself.
    EXPECT_EQ(text("SELECT reference || ' ' || amount_paisa || ' ' || recurring_interval || ' ' || "
                   "(staff_id IS NOT NULL) || ' ' || (created_by = ?1) || ' ' || created_at "
                   "FROM expenses WHERE parent_id = ?2",
                   admin, id),
              "RENT 2500 none 1 1 " + now_text());

    exec("UPDATE day_closes SET status = 'reopened'");
    EXPECT_EQ(run("2026-03-10"), 1);
    // A deleted copy keeps its date: it is not made again. A deleted parent makes no more.
    delete_row("expenses", *number("SELECT id FROM expenses WHERE business_date = '2026-02-01'"));
    EXPECT_EQ(run("2026-03-10"), 0);
    delete_row("expenses", id);
    // Without the deletion, April, May and June 1 would be due.
    EXPECT_EQ(run("2026-06-10"), 0);
    // The deleted February copy still counts beside March's.
    EXPECT_EQ(copy_dates(id).size(), 2u);
}

TEST_F(RecurringExpenses, the_start_up_catch_up_makes_the_copies_due_today) {
    auto id = parent(kYesterday, "daily");
    ASSERT_TRUE(catch_up::catch_up_on_startup(*state, clock.now(), now_text()));
    EXPECT_EQ(copy_dates(id), std::vector<std::string>{kToday});
}

}  // namespace
}  // namespace tdm::testing
