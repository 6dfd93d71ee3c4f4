// The item report's lines read in slices of the period on side connections at once, against one
// pass: how a period is cut, and that the slices add up to the one pass's sums and fail alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "services/reports/grouped_rows.h"
#include "services/reports/item_line_sums.h"
#include "services/reports/product_sales.h"
#include "services/reports/report_shop.h"
#include "services/reports/sliced_read.h"

namespace tdm::testing {
namespace {

using Runs = std::vector<std::pair<std::string, std::string>>;

Runs runs(const std::vector<repo::ReportFilter>& slices) {
    Runs out;
    for (const auto& slice : slices) out.emplace_back(slice.dateFrom, slice.dateTo);
    return out;
}

TEST(PeriodSlices, cut_the_period_into_runs_of_whole_days_that_meet) {
    struct Case {
        std::string from, to;
        unsigned most;
        Runs expected;
    };
    const std::vector<Case> cases = {
        {"2025-01-01",
         "2025-12-31",
         4,
         {{"2025-01-01", "2025-04-01"},
          {"2025-04-02", "2025-07-01"},
          {"2025-07-02", "2025-09-30"},
          {"2025-10-01", "2025-12-31"}}},
        // Across a year's end, and fewer slices than asked when the period is short.
        {"2024-12-15", "2025-02-20", 4, {{"2024-12-15", "2025-01-17"}, {"2025-01-18", "2025-02-20"}}},
        {"2024-02-01", "2024-03-28", 8, {{"2024-02-01", "2024-02-28"}, {"2024-02-29", "2024-03-28"}}},
        {"2025-03-01", "2025-03-31", 4, {{"2025-03-01", "2025-03-31"}}},
        {"2025-01-01", "2025-12-31", 1, {{"2025-01-01", "2025-12-31"}}},
        {"2025-01-01", "2025-12-31", 0, {{"2025-01-01", "2025-12-31"}}},
        {"2025-03-02", "2025-03-01", 4, {{"2025-03-02", "2025-03-01"}}},
        {"2025-3-1", "2025-12-31", 4, {{"2025-3-1", "2025-12-31"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from + " .. " + c.to + " in " + std::to_string(c.most));
        repo::ReportFilter filter;
        filter.dateFrom = c.from;
        filter.dateTo = c.to;
        filter.customerId = 7;
        filter.categoryId = 3;
        const auto slices = reports::period_slices(filter, c.most);
        EXPECT_EQ(runs(slices), c.expected);
        for (const auto& slice : slices) {
            EXPECT_EQ(slice.customerId, filter.customerId);
            EXPECT_EQ(slice.categoryId, filter.categoryId);
        }
    }
}

class ItemLineSums : public ReportShop {
protected:
    static repo::ReportFilter year() { return period("2025-01-01", "2025-12-31"); }

    // Twice as many bills before the year as in it, so that the year walks its bills by date (the
    // walk that is read in slices).
    void bills_before_the_year(std::int64_t product_id, int count) {
        for (int n = 0; n < count; ++n) line(invoice("2024-06-01", {}), {.product = product_id, .lineTotal = 1});
    }

    std::vector<std::vector<std::string>> texts(const reports::Table& table) {
        std::vector<std::vector<std::string>> out;
        for (const auto& row : table.rows) out.push_back(row_texts(row));
        return out;
    }
};

// Bills on both sides of every slice's edge (the cut the year gets on four cores and more), the same
// products and descriptions in several slices, two products and a typed line of one text in one
// row, and tied sales: the sliced sums make the report the SQL grouping makes in one statement.
TEST_F(ItemLineSums, slices_add_up_to_the_sql_grouping) {
    const auto often = product("Often", "O1"), twice = product("Twice", ""), once = product("Once", "X");
    const auto twin1 = product("Twin", ""), twin2 = product("Twin", "");
    const std::vector<std::string> edges = {"2025-01-01", "2025-04-01", "2025-04-02", "2025-07-01",
                                            "2025-07-02", "2025-09-30", "2025-10-01", "2025-12-31"};
    int n = 0;
    for (const auto& day : edges) {
        ++n;
        const auto bill = invoice(day, {});
        line(bill, {.product = often, .qty = 1000 * n, .lineTotal = 100 * n, .cost = 7});
        line(bill, {.product = n % 2 ? twin1 : twin2, .qty = 500, .lineTotal = 30, .cost = 1});
        line(bill, {.kind = "service", .lineTotal = 11 * n, .description = n % 2 ? "Labour" : "Twin"});
        if (n == 2 || n == 7) line(bill, {.product = twice, .qty = 1000, .lineTotal = 120, .cost = 50});
        if (n == 5) line(bill, {.product = once, .qty = 1000, .lineTotal = 240, .cost = 200});
    }
    line(invoice("2026-01-01", {}), {.product = once, .lineTotal = 99999});
    bills_before_the_year(often, 2 * n + 2);
    EXPECT_EQ(reports::period_slices(year(), 4).size(), 4u);

    auto conn = state->lock_db();
    for (auto filter : {year(), period("2025-04-01", "2025-07-01")}) {
        SCOPED_TRACE(filter.dateFrom + " .. " + filter.dateTo);
        auto sliced = reports::product_sales_rows(*conn, filter);
        auto sql = reports::grouped_sales_rows(*conn, filter, repo::kLinesByProduct, "product");
        ASSERT_TRUE(sliced && sql);
        EXPECT_EQ(texts(*sliced), texts(*sql));
    }
    auto whole = reports::product_sales_rows(*conn, year());
    ASSERT_TRUE(whole);
    EXPECT_EQ(texts(*whole),
              (std::vector<std::vector<std::string>>{{"Often (O1)", "36000", "3600", "252", "3348", "9300"},
                                                     {"Twin", "8000", "460", "8", "452", "9826"},
                                                     {"Once (X)", "1000", "240", "200", "40", "1666"},
                                                     {"Twice", "2000", "240", "100", "140", "5833"},
                                                     {"Labour", "4000", "176", "0", "176", "10000"}}));
}

// A sum past 64 bits fails the report whether the lines that overflow fall in one slice or in
// several, as SQL's SUM fails in one pass.
TEST_F(ItemLineSums, overflow_in_a_slice_or_across_slices_fails_as_sql_does) {
    const auto big = std::numeric_limits<std::int64_t>::max() / 2 + 1;
    const auto product_id = product("Big", "");
    bills_before_the_year(product_id, 8);
    struct Case {
        const char* what;
        std::vector<std::string> days;
    };
    for (const auto& c :
         {Case{"one slice", {"2025-02-01", "2025-02-02"}}, Case{"two slices", {"2025-02-01", "2025-11-30"}}}) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM invoice_items WHERE line_total_paisa = " + std::to_string(big));
        for (const auto& day : c.days) line(invoice(day, {}), {.product = product_id, .lineTotal = big});
        line(invoice("2025-06-01", {}), {.product = product_id, .lineTotal = 3});
        auto conn = state->lock_db();
        auto sliced = reports::product_sales_rows(*conn, year());
        auto sql = reports::grouped_sales_rows(*conn, year(), repo::kLinesByProduct, "product");
        ASSERT_FALSE(sliced);
        ASSERT_FALSE(sql);
        EXPECT_EQ(sliced.error().kind(), sql.error().kind());
        EXPECT_NE(sliced.error().detail().find("integer overflow"), std::string::npos) << sliced.error().detail();
    }
}

}  // namespace
}  // namespace tdm::testing
