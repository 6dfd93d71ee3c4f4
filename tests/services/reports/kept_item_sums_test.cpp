// The item report and the bill list's line count read from the sums kept per year and day: a period
// is cut into runs of whole years less their days outside it and runs of days, and what those runs
// add up to makes the same report as the SQL grouping over every line of the period, and the same
// first rows and totals as the whole report built and cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "core/wire.h"
#include "db/repo/reports/sales_line_days.h"
#include "services/reports/engine.h"
#include "services/reports/grouped_rows.h"
#include "services/reports/kept_runs.h"
#include "services/reports/product_sales.h"
#include "services/reports/report_shop.h"

namespace tdm::testing {
namespace {

using KeptRunText = std::tuple<std::string, std::string, bool>;

TEST(KeptRuns, read_a_year_mostly_inside_the_period_from_its_rows_less_the_days_outside) {
    struct Case {
        std::string from, to;
        std::vector<KeptRunText> expected;
    };
    const std::vector<Case> cases = {
        {"2025-12-16",
         "2026-12-15",
         {{"2025-12-16", "2025-12-31", false},
          {"2026-01-01", "2026-12-31", false},
          {"2026-12-16", "2026-12-31", true}}},
        {"2025-03-10",
         "2026-02-20",
         {{"2025-01-01", "2025-12-31", false},
          {"2025-01-01", "2025-03-09", true},
          {"2026-01-01", "2026-02-20", false}}},
        // Whole years, and a leap year's half (its days) and half and a day (its rows less the rest).
        {"2024-01-01", "2025-12-31", {{"2024-01-01", "2024-12-31", false}, {"2025-01-01", "2025-12-31", false}}},
        {"2024-01-01", "2024-07-02", {{"2024-01-01", "2024-12-31", false}, {"2024-07-03", "2024-12-31", true}}},
        {"2024-01-01", "2024-07-01", {{"2024-01-01", "2024-07-01", false}}},
        {"2025-05-05", "2025-05-05", {{"2025-05-05", "2025-05-05", false}}},
        {"2025-3-1", "2025-12-31", {{"2025-3-1", "2025-12-31", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from + " .. " + c.to);
        repo::ReportFilter filter;
        filter.dateFrom = c.from;
        filter.dateTo = c.to;
        std::vector<KeptRunText> runs;
        for (const auto& run : reports::kept_runs(filter)) runs.emplace_back(run.from, run.to, run.takenAway);
        EXPECT_EQ(runs, c.expected);
    }
}

class KeptItemSums : public ReportShop {
protected:
    // Sales in two calendar years, inside the period and in each year's days outside it (on both
    // edges), tied sales, two products of one name and code (one row), a product sold only outside
    // the period, one sold only for nothing, a voided bill, one voided and brought back, bills moved
    // into and out of the period, an edited line and a credit note, and no line without a product.
    void SetUp() override {
        ReportShop::SetUp();
        tyres = category("Tyres");
        const auto tied_b = product("Tied B", "T", tyres), tied_a = product("Tied A", "T", tyres);
        const auto twin1 = product("Twin", "W"), twin2 = product("Twin", "W", tyres);
        const auto outside = product("Outside", "O", tyres), free = product("Free", "");
        const auto edited = product("Edited", "E");
        const std::vector<std::string> days = {"2025-01-01", "2025-03-09", "2025-03-10", "2025-07-01",
                                               "2025-12-31", "2026-01-01", "2026-02-20", "2026-02-21"};
        for (std::size_t n = 0; n < days.size(); ++n) {
            const auto bill = invoice(days[n], {.total = 100});
            const auto step = static_cast<std::int64_t>(n + 1);
            line(bill, {.product = tied_a, .qty = 1000, .lineTotal = 700, .cost = 300});
            line(bill, {.product = tied_b, .qty = 2000, .lineTotal = 700, .cost = 200});
            line(bill, {.product = n % 2 ? twin1 : twin2, .qty = 250 * step, .lineTotal = 40 * step, .cost = 9});
        }
        for (const auto& day : {"2025-02-01", "2025-03-09", "2026-02-21", "2026-06-01"}) {
            line(invoice(day, {.total = 5}), {.product = outside, .qty = 3000, .lineTotal = 5000, .cost = 10});
        }
        line(invoice("2025-08-08", {.total = 0}), {.product = free, .qty = 1000, .lineTotal = 0});
        const auto gone = invoice("2025-09-09", {.total = 9999});
        line(gone, {.product = tied_a, .lineTotal = 9999});
        exec("UPDATE invoices SET deleted_at = created_at WHERE id = " + std::to_string(gone));
        const auto back = invoice("2025-10-10", {.total = 11});
        line(back, {.product = free, .qty = 500, .lineTotal = 0});
        exec("UPDATE invoices SET deleted_at = created_at WHERE id = " + std::to_string(back));
        exec("UPDATE invoices SET deleted_at = NULL WHERE id = " + std::to_string(back));
        const auto moved_in = invoice("2025-02-02", {.total = 13});
        line(moved_in, {.product = outside, .qty = 1000, .lineTotal = 60, .cost = 1});
        exec("UPDATE invoices SET business_date = '2026-01-15' WHERE id = " + std::to_string(moved_in));
        const auto moved_out = invoice("2025-11-11", {.total = 17});
        line(moved_out, {.product = tied_b, .lineTotal = 88888});
        exec("UPDATE invoices SET business_date = '2026-03-01' WHERE id = " + std::to_string(moved_out));
        const auto edited_line = line(invoice("2025-05-05", {.total = 19}), {.product = edited, .lineTotal = 12});
        exec("UPDATE invoice_items SET qty_milli = 4000, line_total_paisa = 1400, cost_paisa = 77 WHERE id = " +
             std::to_string(edited_line));
        credit_note(back, "2025-10-11", 11, 0);
    }

    std::vector<repo::ReportFilter> filters() const {
        std::vector<repo::ReportFilter> all = {period("2025-03-10", "2026-02-20"), period("2025-03-10", "2026-02-20"),
                                               period("2025-01-01", "2025-12-31"), period("2024-06-01", "2026-02-20"),
                                               period("2025-03-09", "2025-03-10"), period("2026-06-01", "2026-12-31")};
        all[1].categoryId = tyres;
        return all;
    }

    std::int64_t tyres = 0;
};

TEST_F(KeptItemSums, make_the_sql_groupings_report_and_the_whole_reports_first_rows) {
    for (const auto& filter : filters()) {
        SCOPED_TRACE(filter.dateFrom + " .. " + filter.dateTo + (filter.categoryId ? ", tyres" : ""));
        {
            auto conn = state->lock_db();
            // Read from the kept sums, not from the lines.
            auto kept = repo::kept_sums_per_product(*conn, reports::kept_runs(filter));
            ASSERT_TRUE(kept);
            ASSERT_TRUE(kept->has_value());
            auto items = reports::product_sales_rows(*conn, filter);
            auto sql = reports::grouped_sales_rows(*conn, filter, repo::kLinesByProduct, "product");
            ASSERT_TRUE(items && sql);
            ASSERT_EQ(items->rows.size(), sql->rows.size());
            for (std::size_t n = 0; n < sql->rows.size(); ++n) {
                EXPECT_EQ(row_texts(items->rows[n]), row_texts(sql->rows[n])) << "row " << n;
            }
        }
        for (const auto id : {report_table::ReportId::products, report_table::ReportId::sales}) {
            const auto whole = build(id, filter);
            for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{2}, whole.rows.size()}) {
                SCOPED_TRACE(std::string(to_text(id)) + " rows " + std::to_string(count));
                auto conn = state->lock_db();
                auto first = reports::build_first_rows(*conn, id, filter, true, count);
                ASSERT_TRUE(first) << first.error().display();
                ASSERT_TRUE(first->has_value());
                auto expected = whole;
                expected.rows.resize(std::min(count, whole.rows.size()));
                EXPECT_EQ(wire::write(**first).dump(), wire::write(expected).dump());
            }
        }
    }
}

// The fixture is only worth its name when the period's report shows what it was made for: the
// ties, the twins as one row, the product sold for nothing, and not the product sold only outside.
TEST_F(KeptItemSums, the_shop_holds_ties_merges_and_sales_outside_the_period) {
    const auto items = build(report_table::ReportId::products, period("2025-03-10", "2026-02-20"));
    std::vector<std::vector<std::string>> rows;
    for (const auto& row : items.rows) rows.push_back(row_texts(row));
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"Tied A (T)", "5000", "3500", "1500", "2000", "5714"},
                                                           {"Tied B (T)", "10000", "3500", "2000", "1500", "4285"},
                                                           {"Edited (E)", "4000", "1400", "308", "1092", "7800"},
                                                           {"Twin (W)", "6250", "1000", "57", "943", "9430"},
                                                           {"Outside (O)", "1000", "60", "1", "59", "9833"},
                                                           {"Free", "1500", "0", "0", "0", "0"}}));
    const auto bills = build(report_table::ReportId::sales, period("2025-03-10", "2026-02-20"));
    EXPECT_EQ(bills.totals[3].value, 19);  // five bills of three lines and four of one
}

}  // namespace
}  // namespace tdm::testing
