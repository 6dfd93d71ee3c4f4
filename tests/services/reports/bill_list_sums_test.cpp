// The bill list's totals read in slices of the period on side connections at once, against the
// one aggregate: the same count and sums, and the same failure on a sum past 64 bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "db/repo/reports/sales_report_rows.h"
#include "services/reports/bill_list_sums.h"
#include "services/reports/item_line_sums.h"
#include "services/reports/report_shop.h"

namespace tdm::testing {
namespace {

class BillListSums : public ReportShop {
protected:
    static repo::ReportFilter year() { return period("2025-01-01", "2025-12-31"); }

    static std::vector<std::int64_t> figures(const repo::BillListSums& s) {
        return {s.bills, s.items, s.discount, s.tax, s.total, s.paid, s.credit};
    }
};

// Bills on both sides of every slice's edge (the cut the year gets on four cores and more), with
// lines, and bills just outside the period.
TEST_F(BillListSums, slices_add_up_to_the_one_aggregate) {
    const auto item = product("Item", "I1");
    const std::vector<std::string> edges = {"2025-01-01", "2025-04-01", "2025-04-02", "2025-07-01",
                                            "2025-07-02", "2025-09-30", "2025-10-01", "2025-12-31"};
    std::int64_t n = 0;
    for (const auto& day : edges) {
        ++n;
        const auto bill = invoice(day, {.total = 1000 * n, .tax = 10 * n, .paid = 900 * n, .credit = 100 * n,
                                        .lineDiscount = n, .invoiceDiscount = 2 * n, .coupon = 3, .loyalty = n % 2});
        for (std::int64_t k = 0; k < n; ++k) line(bill, {.product = item, .lineTotal = 1});
    }
    invoice("2024-12-31", {.total = 77777});
    invoice("2026-01-01", {.total = 88888});
    ASSERT_EQ(reports::period_slices(year(), 4).size(), 4u);

    auto conn = state->lock_db();
    for (const auto& filter : {year(), period("2025-04-01", "2025-07-01"), period("2025-02-01", "2025-03-01")}) {
        SCOPED_TRACE(filter.dateFrom + " .. " + filter.dateTo);
        auto sliced = reports::bill_list_sums(*conn, filter);
        auto whole = repo::bill_list_sums(*conn, filter);
        ASSERT_TRUE(sliced && whole);
        EXPECT_EQ(figures(*sliced), figures(*whole));
    }
    auto sums = reports::bill_list_sums(*conn, year());
    ASSERT_TRUE(sums);
    EXPECT_EQ(figures(*sums), (std::vector<std::int64_t>{8, 36, 36 * 3 + 24 + 4, 360, 36000, 32400, 3600}));
}

// Totals past 64 bits fail whether the bills that overflow fall in one slice or in two.
TEST_F(BillListSums, a_sum_past_64_bits_fails_in_one_slice_or_across_slices) {
    const auto big = std::numeric_limits<std::int64_t>::max() / 2 + 1;
    invoice("2025-06-01", {.total = 3});
    for (const auto& days : std::vector<std::vector<std::string>>{{"2025-02-01", "2025-02-02"},
                                                                  {"2025-02-01", "2025-11-30"}}) {
        SCOPED_TRACE(days.front() + " and " + days.back());
        // The last case's bills leave the list (bills are never deleted).
        exec("UPDATE invoices SET deleted_at = '2025-12-31T00:00:00Z' WHERE total_paisa = " + std::to_string(big));
        for (const auto& day : days) invoice(day, {.total = big});
        auto conn = state->lock_db();
        auto sliced = reports::bill_list_sums(*conn, year());
        auto whole = repo::bill_list_sums(*conn, year());
        ASSERT_FALSE(sliced);
        ASSERT_FALSE(whole);
        EXPECT_EQ(sliced.error().kind(), whole.error().kind());
        EXPECT_NE(sliced.error().detail().find("integer overflow"), std::string::npos) << sliced.error().detail();
    }
}

}  // namespace
}  // namespace tdm::testing
