// Grouped sales rows are summed and ordered outside SQL; they must group and order as
// "GROUP BY key ORDER BY SUM(sales) DESC, key" would, and fail as SQL's SUM fails on overflow.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "services/reports/grouped_rows.h"
#include "services/reports/report_shop.h"

namespace tdm::testing {
namespace {

using Texts = std::vector<std::string>;

// The line's description is its key, except "none", which gives a NULL key.
constexpr const char* kKey = "CASE WHEN it.description = 'none' THEN NULL ELSE it.description END";

class GroupedRows : public ReportShop {
protected:
    Result<reports::Table> grouped(const repo::ReportFilter& filter) {
        auto conn = state->lock_db();
        return reports::grouped_sales_rows(*conn, filter, repo::LineGrouping{kKey, "", ""}, "name");
    }
    const repo::ReportFilter march = period("2026-03-01", "2026-03-31");
};

TEST_F(GroupedRows, groups_sum_per_key_with_ties_in_key_order_and_no_key_apart_from_an_empty_one) {
    auto bill = invoice("2026-03-04", {.total = 1});
    struct Line {
        const char* key;
        std::int64_t qty, sales, cost;
    };
    const std::vector<Line> lines = {{"b", 1000, 500, 100},    {"a", 2000, 500, 200},   {"", 1000, 500, 300},
                                     {"none", 1000, 500, 400}, {"big", 1000, 900, 100}, {"big", 500, 100, 50},
                                     {"B", 1000, 500, 0}};
    for (const auto& l : lines) {
        line(bill, {.qty = l.qty, .lineTotal = l.sales, .cost = l.cost, .description = l.key});
    }
    line(invoice("2026-04-01", {.total = 1}), {.lineTotal = 99999, .description = "a"});  // outside the period

    auto table = grouped(march);
    ASSERT_TRUE(table) << table.error().display();
    std::vector<Texts> got;
    for (const auto& row : table->rows) got.push_back(row_texts(row));
    // name, qty, sales, cost (stored cost per unit times quantity), profit, margin.
    const std::vector<Texts> expected = {
        {"big", "1500", "1000", "125", "875", "8750"},    // cost 100 + 0.5 x 50
        {"\u2014", "1000", "500", "400", "100", "2000"},  // NULL key first among equal sales
        {"\u2014", "1000", "500", "300", "200", "4000"},  // then the empty text, a group of its own
        {"B", "1000", "500", "0", "500", "10000"},        // bytewise: capitals before small letters
        {"a", "2000", "500", "400", "100", "2000"},      {"b", "1000", "500", "100", "400", "8000"},
    };
    EXPECT_EQ(got, expected);
}

TEST_F(GroupedRows, a_sum_beyond_64_bits_fails_the_report) {
    auto bill = invoice("2026-03-04", {.total = 1});
    const auto huge = std::numeric_limits<std::int64_t>::max() - 10;
    line(bill, {.lineTotal = huge, .description = "x"});
    line(bill, {.lineTotal = huge, .description = "x"});
    auto table = grouped(march);
    ASSERT_FALSE(table);
}

TEST_F(GroupedRows, a_profit_beyond_64_bits_fails_the_report_though_each_sum_fits) {
    auto bill = invoice("2026-03-04", {.total = 1});
    const auto huge = std::numeric_limits<std::int64_t>::max() - 10;
    line(bill, {.qty = 1000, .lineTotal = huge, .cost = -huge, .description = "x"});
    auto table = grouped(march);
    ASSERT_FALSE(table);
    EXPECT_EQ(table.error().detail(), "errors.amountTooLarge");
}

}  // namespace
}  // namespace tdm::testing
