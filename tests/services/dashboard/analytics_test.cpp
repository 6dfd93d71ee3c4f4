// The analytics of a range: its month slices, new and returning customers, the best customers,
// the repeat rate and the range checks.
#include <gtest/gtest.h>

#include "services/dashboard/analytics.h"
#include "services/reports/report_shop.h"

namespace tdm::testing {
namespace {

// Enters bills in a test shop and checks the analytics read back for a date range. The bills go in
// first; read then passes through run_range to dashboard::read_analytics while holding the
// database connection, and fails the test on an error. run_range hands the result back unopened,
// so refused ranges can be examined too. Expected figures are worked out by hand, and several
// bills exist just to be left out.
class AnalyticsRead : public ReportShop {
protected:
    Result<dashboard::Analytics> run_range(const std::string& from, const std::string& to, bool cost = true) {
        auto conn = state->lock_db();
        return dashboard::read_analytics(*conn, {from, to}, cost);
    }
    // A failed read is reported without stopping the test: the caller gets an empty Analytics, and
    // the size asserts in the tests then stop before an empty list is indexed.
    dashboard::Analytics read(const std::string& from, const std::string& to, bool cost = true) {
        auto r = run_range(from, to, cost);
        EXPECT_TRUE(r) << r.error().display();
        return r ? *r : dashboard::Analytics{};
    }
    // Marks the bill deleted but keeps its row, so the figures show whether the queries skip
    // deleted bills.
    void drop(std::int64_t bill) {
        exec("UPDATE invoices SET deleted_at = '2026-01-20T00:00:00.000Z' WHERE id = " + std::to_string(bill));
    }
};

TEST_F(AnalyticsRead, months_start_at_the_first_day_end_at_the_last_and_are_whole_between) {
    // The totals differ in magnitude so that a wrongly counted bill shows in the sum: 1 and 7 lie
    // a day outside the range, 10 and 5000 on its first and last day.
    const std::vector<std::pair<std::string, std::int64_t>> bills = {
        {"2025-12-14", 1},  // before the range
        {"2025-12-15", 10},  {"2025-12-31", 20},   {"2026-01-01", 300},
        {"2026-01-31", 400}, {"2026-02-10", 5000}, {"2026-02-11", 7},  // after the range
    };
    for (const auto& [date, total] : bills) invoice(date, {.total = total});

    auto a = read("2025-12-15", "2026-02-10");
    struct Expected {
        std::string month;
        std::int64_t invoices;
        std::int64_t sales;
        std::int64_t average;
    };
    const std::vector<Expected> expected = {{"2025-12", 2, 30, 15},
                                            {"2026-01", 2, 700, 350},
                                            {"2026-02", 1, 5000, 5000}};
    ASSERT_EQ(a.months.size(), expected.size());
    for (std::size_t n = 0; n < expected.size(); ++n) {
        SCOPED_TRACE(expected[n].month);
        EXPECT_EQ(a.months[n].month, expected[n].month);
        EXPECT_EQ(a.months[n].invoices, expected[n].invoices);
        EXPECT_EQ(a.months[n].salesPaisa, expected[n].sales);
        EXPECT_EQ(a.months[n].averagePaisa, expected[n].average);
    }
    EXPECT_EQ(a.salesPaisa, 5730);
    // 5730 over 5 bills is 1146; the mean of the three month averages would be about 1788, so the
    // two ways of averaging cannot be confused.
    EXPECT_EQ(a.averagePaisa, 1146);
    EXPECT_EQ(a.dateFrom, "2025-12-15");
    EXPECT_EQ(a.dateTo, "2026-02-10");

    // The 300 of 1 January is in the same month but outside the range, so the slice holds 400, not
    // 700.
    auto one_day = read("2026-01-31", "2026-01-31");
    ASSERT_EQ(one_day.months.size(), 1u);
    EXPECT_EQ(one_day.months[0].month, "2026-01");
    EXPECT_EQ(one_day.months[0].salesPaisa, 400);

    // A range without bills still gives its month, filled with zeros, and the averages and repeat
    // rate are 0 although there is nothing to divide by.
    auto empty = read("2026-03-01", "2026-03-31");
    ASSERT_EQ(empty.months.size(), 1u);
    const auto& quiet = empty.months[0];
    EXPECT_EQ(std::vector<std::int64_t>(
                  {quiet.invoices, quiet.salesPaisa, quiet.averagePaisa, quiet.customers, quiet.newCustomers}),
              std::vector<std::int64_t>(5, 0));
    EXPECT_EQ(empty.repeatRateBp, 0);
    EXPECT_EQ(empty.averagePaisa, 0);
}

TEST_F(AnalyticsRead, a_customer_is_new_only_in_the_month_of_their_first_live_bill) {
    auto old_hand = customer("Old hand");
    auto newcomer = customer("Newcomer");
    auto revived = customer("Revived");  // only a deleted bill before the range
    invoice("2025-11-02", {.total = 1}, old_hand);
    drop(invoice("2025-11-03", {.total = 1}, revived));
    invoice("2025-12-20", {.total = 100}, old_hand);
    invoice("2025-12-21", {.total = 100}, newcomer);
    invoice("2025-12-22", {.total = 100}, revived);
    invoice("2026-01-05", {.total = 100}, newcomer);
    invoice("2026-01-06", {.total = 100});  // walk-in

    auto a = read("2025-12-15", "2026-01-31");
    ASSERT_EQ(a.months.size(), 2u);
    // All three named customers bought in December, but Old hand's live November bill makes that
    // customer a returning one, which leaves two new.
    EXPECT_EQ(a.months[0].customers, 3);
    EXPECT_EQ(a.months[0].newCustomers, 2);
    EXPECT_EQ(a.months[1].customers, 1);
    EXPECT_EQ(a.months[1].newCustomers, 0);
    EXPECT_EQ(a.months[1].invoices, 2);  // the walk-in bill counts as a bill, not as a customer
}

TEST_F(AnalyticsRead, best_customers_and_the_repeat_rate_count_named_customers_only) {
    auto ali = customer("Ali");
    auto sara = customer("Sara");
    auto omar = customer("Omar");
    invoice("2026-03-02", {.total = 300}, ali);
    invoice("2026-03-20", {.total = 400}, ali);
    invoice("2026-03-05", {.total = 900}, sara);
    invoice("2026-03-06", {.total = 50}, omar);
    invoice("2026-03-07", {.total = 99999});  // walk-in
    // Omar is left with one counted bill of 50. Counting this one or the April one would put him
    // first with 5050 and make him a repeat customer.
    drop(invoice("2026-03-08", {.total = 5000}, omar));
    invoice("2026-04-01", {.total = 5000}, omar);  // after the range

    auto a = read("2026-03-01", "2026-03-31");
    ASSERT_EQ(a.topCustomers.size(), 3u);
    // The order follows sales, not the number of bills: Sara's single 900 beats Ali's 300 + 400 =
    // 700.
    EXPECT_EQ(a.topCustomers[0].name, "Sara");
    EXPECT_EQ(a.topCustomers[1].customerId, ali);
    EXPECT_EQ(a.topCustomers[1].invoices, 2);
    EXPECT_EQ(a.topCustomers[1].salesPaisa, 700);
    EXPECT_EQ(a.topCustomers[1].lastVisit, "2026-03-20");
    EXPECT_EQ(a.topCustomers[2].salesPaisa, 50);
    EXPECT_EQ(a.customers, 3);
    // In hundredths of a percent: 10000 / 3 is 3333.3, kept as 3333.
    EXPECT_EQ(a.repeatRateBp, 3333);  // one of three came back
}

TEST_F(AnalyticsRead, best_customers_stop_at_ten) {
    // Totals run from 1 for C1 to 11 for C11 without ties, so the order is certain and C1 is the
    // one cut off.
    for (int n = 1; n <= 11; ++n) invoice("2026-03-02", {.total = n}, customer("C" + std::to_string(n)));
    auto top = read("2026-03-01", "2026-03-31").topCustomers;
    ASSERT_EQ(top.size(), 10u);
    EXPECT_EQ(top.front().name, "C11");
    EXPECT_EQ(top.back().name, "C2");
}

TEST_F(AnalyticsRead, gross_profit_and_brand_costs_need_the_purchase_price_right) {
    auto bill = invoice("2026-03-05", {.total = 2000});
    line(bill, {.product = product("Tyre", "", std::nullopt, brand("Apex")), .lineTotal = 2000, .cost = 1500});
    auto with = read("2026-03-01", "2026-03-31", true);
    EXPECT_EQ(with.months[0].grossProfitPaisa, 500);
    EXPECT_FALSE(with.brands.costHidden);
    EXPECT_EQ(with.brands.rows.size(), 1u);
    auto without = read("2026-03-01", "2026-03-31", false);
    EXPECT_FALSE(without.months[0].grossProfitPaisa);
    EXPECT_TRUE(without.brands.costHidden);
}

TEST_F(AnalyticsRead, range_dates_are_checked_before_anything_is_read) {
    struct Case {
        std::string from;
        std::string to;
        std::string key;  // "" = accepted
    };
    // The first date has the right shape but names a day that does not exist; the third case lacks
    // the leading zero of its month.
    const std::vector<Case> cases = {
        {"2026-02-30", "2026-03-01", "errors.dateFormat"},
        {"15/01/2026", "2026-03-01", "errors.dateFormat"},
        {"2026-01-15", "2026-1-16", "errors.dateFormat"},
        {"2026-03-02", "2026-03-01", "errors.dateRange"},
        {"2016-01-01", "2026-01-08", ""},  // 3,660 days apart
        {"2016-01-01", "2026-01-09", "errors.dateRange"},
    };
    for (const auto& c : cases) {
        auto r = run_range(c.from, c.to);
        if (c.key.empty()) {
            EXPECT_TRUE(r) << c.from << ".." << c.to;
            if (r) {
                // January 2016 to December 2025 makes 120 months, and the first days of January
                // 2026 add one more slice.
                EXPECT_EQ(r->months.size(), 121u);
            }
        } else {
            ASSERT_FALSE(r) << c.from << ".." << c.to;
            EXPECT_EQ(r.error().detail(), c.key) << c.from << ".." << c.to;
        }
    }
}

}  // namespace
}  // namespace tdm::testing
