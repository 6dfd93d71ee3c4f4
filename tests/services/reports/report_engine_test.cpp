// The report engine: per-row rounding in SQL, the filter's days, the access check's order and
// rules, and what build adds to every report (cost hiding, the totals row).
#include <gtest/gtest.h>

#include "services/reports/report_dates.h"
#include "services/reports/report_def.h"
#include "services/reports/report_shop.h"

namespace tdm::testing {
namespace {

using report_table::ReportId;

// Gives the tests direct ways to ask how the engine rounds and whether it grants access, each
// answering a plain value that fits a table of cases. The rounding helpers put one product through
// the engine's SQL and through floating-point SQL for comparison. The access helper turns each
// outcome into a short string. Tests on finished reports use build on a few invoices instead.
class ReportEngine : public ReportShop {
protected:
    // Writes both numbers into the SQL as literals and lets the database evaluate the expression
    // the engine generates.
    std::int64_t sql_round_milli(std::int64_t qty, std::int64_t price) {
        auto conn = state->lock_db();
        auto r =
            repo::query_int(*conn, "SELECT " + repo::rounded_product_sql(std::to_string(qty), std::to_string(price)),
                            period("2026-01-01", "2026-01-01"));
        EXPECT_TRUE(r) << r.error().display();
        // A failed query has already failed the test above; -1 merely gives the caller something
        // to compare, and is also a genuine result for -500 x 1.
        return r ? *r : -1;
    }
    // Dividing by 1000.0 forces the calculation into a double, which is the imprecise way the
    // exact expression is measured against.
    std::int64_t float_round(std::int64_t qty, std::int64_t price) {
        return number("SELECT CAST(round((?1) * (?2) / 1000.0) AS INTEGER)", qty, price);
    }
    // "" when the access check passes, else the error's kind or validation key.
    std::string access(ReportId id, const std::string& from, const std::string& to, bool may_see_cost) {
        auto conn = state->lock_db();
        auto r = reports::check_report_access(*conn, id, period(from, to), may_see_cost);
        if (r) return "";
        if (r.error().kind() == ErrorKind::ModuleOff) return "module_off";
        if (r.error().kind() == ErrorKind::Forbidden) return "forbidden";
        // Any other refusal answers its detail, such as "errors.dateRange", so the tables can tell
        // the date errors apart.
        return r.error().detail();
    }
};

// Each case runs through the C++ function and through the SQL expression, because the two must
// agree to the paisa. Changing the rounding in one place means changing it in the other.
TEST_F(ReportEngine, money_times_quantity_rounds_half_away_from_zero_per_row_exactly) {
    struct Case {
        std::int64_t qty, price, expected;
    };
    const Case cases[] = {
        {1500, 333, 500},    // 499.5: truncation would give 499
        {-1500, 333, -500},  // a buy-back rounds away from zero too
        {2500, 199, 498},    // 497.5
        {499, 1, 0},
        {500, 1, 1},
        {-500, 1, -1},
        {1000, 0, 0},
        // Beyond a double's 53 bits: a floating-point product would be off here.
        {3'037'000'499, 3'037'000'499, 9'223'372'030'926'249},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(repo::round_milli(c.qty, c.price), c.expected) << c.qty << " x " << c.price;
        EXPECT_EQ(sql_round_milli(c.qty, c.price), c.expected) << c.qty << " x " << c.price;
    }
    // The expected result is odd and above 2^53, where a double can hold only even whole numbers,
    // so the floating-point version cannot hit it. The product before division still fits in 64
    // bits, just under the limit.
    EXPECT_NE(float_round(3'037'000'499, 3'037'000'499), 9'223'372'030'926'249);
}

// Both ends are included, so equal dates give one day. A start after the end gives an empty list
// and not an error; refusing such a period is left to the access check.
TEST_F(ReportEngine, filter_days_lists_every_calendar_day_of_the_period) {
    struct Case {
        const char* from;
        const char* to;
        std::vector<std::string> days;
    };
    const Case cases[] = {
        {"2025-03-01", "2025-03-01", {"2025-03-01"}},
        {"2025-02-27", "2025-03-02", {"2025-02-27", "2025-02-28", "2025-03-01", "2025-03-02"}},
        {"2024-02-28", "2024-03-01", {"2024-02-28", "2024-02-29", "2024-03-01"}},
        {"2024-12-31", "2025-01-01", {"2024-12-31", "2025-01-01"}},
        {"2025-03-02", "2025-03-01", {}},
    };
    for (const auto& c : cases) {
        auto days = reports::filter_days(period(c.from, c.to));
        // The list may be read only after success, so a failure stops the test here.
        ASSERT_TRUE(days) << c.from;
        EXPECT_EQ(*days, c.days) << c.from << " .. " << c.to;
    }
    // Well formed but not a real day, and reported with the same key as a malformed date.
    auto bad = reports::filter_days(period("2025-02-30", "2025-03-01"));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().detail(), "errors.dateFormat");
}

// The first failing check decides the answer, so rows with several faults show the order:
// profit_loss without the cost right answers "forbidden" even though both its dates are bad.
TEST_F(ReportEngine, access_is_checked_module_then_cost_right_then_date_form_then_range) {
    set_module("serials", false);
    // Switched on so that the coupons row gets past the module check and reaches its bad date.
    set_module("coupons", true);
    struct Case {
        ReportId id;
        const char* from;
        const char* to;
        bool may_see_cost;
        const char* expected;
    };
    // The longest accepted period ends 3,660 days after its first day: 2020-01-01 to 2030-01-01 is
    // 3,653 days, counting three leap days, and seven more reach 2030-01-08. One day later is
    // refused.
    const Case cases[] = {
        {ReportId::serials, "2025-13-01", "bad", false, "module_off"},  // before the dates are looked at
        {ReportId::profit_loss, "2025-13-01", "bad", false, "forbidden"},
        {ReportId::stock_value, "2025-03-01", "2025-03-01", false, "forbidden"},
        {ReportId::wash_packages, "2025-03-01", "2025-03-01", false, "module_off"},
        {ReportId::coupons, "2025-13-01", "2025-03-01", false, "errors.dateFormat"},
        {ReportId::profit_loss, "2025-03-01", "2025-03-31", true, ""},
        {ReportId::daily, "2025-03-01", "2025-03-31", false, ""},
        {ReportId::daily, "2024-02-29", "2024-02-29", false, ""},
        {ReportId::daily, "2025-02-29", "2025-03-01", true, "errors.dateFormat"},
        {ReportId::daily, "2025-3-01", "2025-03-02", true, "errors.dateFormat"},  // not zero-padded
        {ReportId::daily, "2025-03-01", "2025-03-1", true, "errors.dateFormat"},
        {ReportId::daily, " 2025-03-01", "2025-03-02", true, "errors.dateFormat"},
        {ReportId::daily, "2025-03-01T00:00", "2025-03-02", true, "errors.dateFormat"},
        {ReportId::daily, "2025-03-01", "2025-02-28", true, "errors.dateRange"},
        {ReportId::daily, "bad", "2025-02-28", true, "errors.dateFormat"},  // form before order
        {ReportId::daily, "2020-01-01", "2030-01-08", true, ""},            // 3,660 days
        {ReportId::daily, "2020-01-01", "2030-01-09", true, "errors.dateRange"},
        {ReportId::liabilities, "2025-03-02", "2025-03-01", true, "errors.dateRange"},  // undated too
    };
    for (const auto& c : cases) {
        EXPECT_EQ(access(c.id, c.from, c.to, c.may_see_cost), c.expected)
            << to_text(c.id) << " " << c.from << " .. " << c.to;
    }
}

// Hiding must remove the same columns from the headings, the rows and the totals, or the cells
// would no longer line up with their headings. Here daily shrinks from ten columns to seven in all
// three.
TEST_F(ReportEngine, build_hides_cost_columns_without_the_purchase_price_right) {
    auto inv = invoice("2026-03-01", {.total = 1000});
    line(inv, {.product = product("Oil"), .qty = 1000, .unit = 1000, .lineTotal = 1000, .cost = 600});

    auto daily = build(ReportId::daily, period("2026-03-01", "2026-03-01"), false);
    EXPECT_TRUE(daily.costHidden);
    EXPECT_EQ(column_keys(daily),
              (std::vector<std::string>{"date", "invoices", "sales", "returns", "tax", "revenue", "expenses"}));
    ASSERT_EQ(daily.rows.size(), 1u);
    EXPECT_EQ(daily.rows[0].size(), 7u);
    EXPECT_EQ(daily.totals.size(), 7u);

    auto products = build(ReportId::products, period("2026-03-01", "2026-03-01"), false);
    EXPECT_EQ(column_keys(products), (std::vector<std::string>{"product", "qty", "sales"}));
    // The quantity is in thousandths, so the first 1000 is one unit and the second is the sales
    // amount in paisa.
    EXPECT_EQ(row_texts(products.rows.at(0)), (std::vector<std::string>{"Oil", "1000", "1000"}));

    auto sales = build(ReportId::sales, period("2026-03-01", "2026-03-01"), false);
    // The flag says that something was hidden, not that the right is missing: sales has no cost
    // columns, so it stays false and the report keeps its ten columns.
    EXPECT_FALSE(sales.costHidden);
    EXPECT_EQ(sales.columns.size(), 10u);

    auto full = build(ReportId::daily, period("2026-03-01", "2026-03-01"), true);
    EXPECT_FALSE(full.costHidden);
    EXPECT_EQ(full.columns.size(), 10u);
}

// Cells are read by position, so inserting a column into the sales report would shift the indexes
// used here.
TEST_F(ReportEngine, totals_row_counts_rows_and_sums_only_totalled_columns) {
    auto empty = build(ReportId::sales, period("2026-03-01", "2026-03-31"));
    EXPECT_TRUE(empty.rows.empty());
    EXPECT_EQ(empty.totals.at(0).text, "0");
    // The row count is carried as text and leaves the value unset, so it can't be mistaken for a
    // sum.
    EXPECT_FALSE(empty.totals.at(0).value);
    // A totalled column with no rows gives 0, while a column that isn't totalled has neither text
    // nor value.
    EXPECT_EQ(empty.totals.at(6).value, 0);  // total
    EXPECT_FALSE(empty.totals.at(1).text);   // invoice number: not totalled
    EXPECT_FALSE(empty.totals.at(1).value);

    // The negative invoice is added like the others: 1000 + 2500 - 300 = 3200, and the tax is 3 x
    // 10 = 30.
    for (std::int64_t total : {1000, 2500, -300}) invoice("2026-03-02", {.total = total, .tax = 10});
    auto three = build(ReportId::sales, period("2026-03-01", "2026-03-31"));
    EXPECT_EQ(three.totals.at(0).text, "3");
    EXPECT_EQ(three.totals.at(5).value, 30);
    EXPECT_EQ(three.totals.at(6).value, 3200);
    EXPECT_FALSE(three.totals.at(9).value);  // "by"
    EXPECT_EQ(three.dateFrom, "2026-03-01");
    EXPECT_FALSE(three.undated);
}

}  // namespace
}  // namespace tdm::testing
