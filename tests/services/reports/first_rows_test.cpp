// The first rows of a long report, read on their own, against the whole report built and cut: the
// same rows in the same order and the whole report's totals, under every restriction and with or
// without the purchase-price right, for every report that has such a reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/wire.h"
#include "services/reports/report_def.h"
#include "services/reports/report_shop.h"

namespace tdm::testing {
namespace {

class FirstRows : public ReportShop {
protected:
    // Products whose sales tie (ordered by name), two products of one name and code and a typed
    // line of that same text (one row together), a product with an empty code, lines without a
    // product, bills of a named customer and of walk-ins, a deleted bill, a bill without lines,
    // negative figures, and bills on each edge of the period and outside it.
    void SetUp() override {
        ReportShop::SetUp();
        parent = category("Tyres");
        child = category("Car tyres", parent);
        oil = category("Oil");
        make = brand("Maker");
        const auto tyre_b = product("Tyre B", "T", child, make), tyre_a = product("Tyre A", "T", parent);
        const auto twin1 = product("Twin", "W", oil), twin2 = product("Twin", "W", oil, make);
        const auto plain = product("Plain", "", oil);
        named = customer("Named");
        for (int day = 1; day <= 6; ++day) {
            const std::string date = "2026-03-0" + std::to_string(day);
            const auto bill = invoice(date,
                                      {.total = 1000 * day,
                                       .tax = day % 2 * 90,
                                       .paid = 900,
                                       .credit = 100 * day,
                                       .lineDiscount = day,
                                       .invoiceDiscount = 5,
                                       .coupon = day % 3,
                                       .loyalty = 7},
                                      day % 2 ? std::optional<std::int64_t>(named) : std::nullopt, "Walk " + date);
            line(bill, {.product = tyre_b, .qty = 1000, .lineTotal = 500, .cost = 300});
            line(bill, {.product = tyre_a, .qty = 1000, .lineTotal = 500, .cost = 301});
            line(bill, {.product = day % 2 ? twin1 : twin2, .qty = 250 * day, .lineTotal = 40 * day, .cost = 17});
            line(bill, {.product = plain, .qty = 1500, .lineTotal = -20, .cost = 3});
            line(bill, {.kind = "service", .lineTotal = 240, .description = "Twin (W)"});
            line(bill, {.kind = "service", .lineTotal = 999, .description = day % 2 ? "Labour" : ""});
        }
        invoice("2026-03-06", {.total = 5});  // no lines
        const auto gone = invoice("2026-03-03", {.total = 77777});
        line(gone, {.product = tyre_a, .lineTotal = 99999});
        exec("UPDATE invoices SET deleted_at = created_at WHERE id = " + std::to_string(gone));
        line(invoice("2026-02-28", {.total = 31}), {.product = plain, .lineTotal = 31});
        line(invoice("2026-03-31", {.total = 4}), {.product = plain, .lineTotal = 4, .cost = 1});
        // A bill written on another day and moved into the period, one voided and brought back, and
        // a credit note, which leaves its bill as written.
        const auto moved = invoice("2026-04-02", {.total = 8});
        line(moved, {.product = plain});
        line(moved, {.kind = "service", .description = "Labour"});
        exec("UPDATE invoices SET business_date = '2026-03-05' WHERE id = " + std::to_string(moved));
        const auto back = invoice("2026-03-04", {.total = 9});
        line(back, {.product = plain});
        exec("UPDATE invoices SET deleted_at = created_at WHERE id = " + std::to_string(back));
        exec("UPDATE invoices SET deleted_at = NULL WHERE id = " + std::to_string(back));
        credit_note(back, "2026-03-06", 9, 0);
    }

    std::vector<repo::ReportFilter> filters() const {
        std::vector<repo::ReportFilter> all(9, period("2026-03-01", "2026-03-31"));
        all[1].customerId = named;
        all[2].userId = admin;
        all[3].categoryId = parent;
        all[4].brandId = make;
        all[5] = period("2026-03-02", "2026-03-02");
        all[6] = period("2026-01-01", "2026-01-31");  // nothing sold
        // Long enough to be read in slices at once, some of them empty.
        all[7] = period("2025-11-01", "2026-03-31");
        all[8] = all[7];
        all[8].customerId = named;
        return all;
    }

    std::int64_t parent = 0, child = 0, oil = 0, make = 0, named = 0;
};

TEST_F(FirstRows, are_the_whole_reports_first_rows_under_its_totals) {
    int readers = 0;
    for (int n = 0; n < report_table::kReportCount; ++n) {
        const auto id = static_cast<report_table::ReportId>(n);
        if (!reports::report_registry().find_first_rows(id)) continue;
        ++readers;
        for (const auto& filter : filters()) {
            for (bool may_see_cost : {true, false}) {
                const auto whole = build(id, filter, may_see_cost);
                for (std::size_t count :
                     {std::size_t{0}, std::size_t{1}, std::size_t{2}, whole.rows.size(), whole.rows.size() + 3}) {
                    SCOPED_TRACE(std::string(to_text(id)) + " from " + filter.dateFrom + " rows " +
                                 std::to_string(count) + (may_see_cost ? " with cost" : " without cost"));
                    auto conn = state->lock_db();
                    auto first = reports::build_first_rows(*conn, id, filter, may_see_cost, count);
                    ASSERT_TRUE(first) << first.error().display();
                    ASSERT_TRUE(first->has_value());
                    auto expected = whole;
                    expected.rows.resize(std::min(count, whole.rows.size()));
                    EXPECT_EQ(wire::write(**first).dump(), wire::write(expected).dump());
                }
            }
        }
    }
    EXPECT_EQ(readers, 2);  // the bill list and item sales
}

// The data above is only worth its name when the reports see what it was made for.
TEST_F(FirstRows, the_shop_holds_ties_merges_and_bills_without_lines) {
    const auto items = build(report_table::ReportId::products, period("2026-03-01", "2026-03-31"));
    std::vector<std::string> names;
    for (const auto& row : items.rows) names.push_back(*row[0].text);
    EXPECT_EQ(names, (std::vector<std::string>{"Tyre A (T)", "Tyre B (T)", "\u2014", "Labour", "Twin (W)", "Plain"}));
    // Two ties, broken by the name; the twins and the typed line of their text are one row.
    EXPECT_EQ(items.rows[0][2].value, items.rows[1][2].value);
    EXPECT_EQ(items.rows[2][2].value, items.rows[3][2].value);
    EXPECT_EQ(items.rows[4][2].value, 840 + 1440);
    const auto bills = build(report_table::ReportId::sales, period("2026-03-01", "2026-03-31"));
    EXPECT_EQ(bills.rows.size(), 10u);
    EXPECT_EQ(bills.totals[3].value, 40);  // six bills of six lines, one of two and two of one
}

// The bill list's totals past 64 bits fail its first rows whether the bills that overflow fall in one
// slice of the period or in two, as the one aggregate over the period fails.
TEST_F(FirstRows, bill_totals_past_64_bits_fail_in_one_slice_or_across_slices) {
    const auto big = std::numeric_limits<std::int64_t>::max() / 2 + 1;
    const auto year = period("2025-04-01", "2026-03-31");
    for (const auto& days :
         {std::vector<std::string>{"2025-05-01", "2025-05-02"}, std::vector<std::string>{"2025-05-01", "2026-03-20"}}) {
        SCOPED_TRACE(days.back());
        exec("UPDATE invoices SET deleted_at = created_at WHERE total_paisa = " + std::to_string(big));
        for (const auto& day : days) invoice(day, {.total = big});
        auto conn = state->lock_db();
        auto first = reports::build_first_rows(*conn, report_table::ReportId::sales, year, true, 10);
        ASSERT_FALSE(first);
        EXPECT_NE(first.error().detail().find("integer overflow"), std::string::npos) << first.error().detail();
    }
}

}  // namespace
}  // namespace tdm::testing
