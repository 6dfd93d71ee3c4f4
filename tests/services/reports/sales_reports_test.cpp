// The sales reports on small shops: which documents count, the discount register's itemised
// discounts (rounded per line, counted once), the grouped rows and the day-by-day report.
#include <gtest/gtest.h>

#include "services/reports/report_shop.h"

namespace tdm::testing {
namespace {

using report_table::ReportId;
using Texts = std::vector<std::string>;

// Each test inserts a few documents, builds one report and compares whole rows as text. Besides
// the figures, this pins the row order and the columns, so a new or moved column shows up in these
// expectations.
class SalesReports : public ReportShop {
protected:
    std::vector<Texts> rows(ReportId id, const repo::ReportFilter& filter) {
        std::vector<Texts> out;
        for (const auto& row : build(id, filter).rows) out.push_back(row_texts(row));
        return out;
    }
    std::int64_t staff(const std::string& name) {
        return insert("INSERT INTO staff (uuid, name, created_at, updated_at) VALUES (?1, ?2, ?3, ?3)", uuid(), name,
                      now_text());
    }
    void works_on(std::int64_t invoice_id, std::int64_t staff_id, const std::string& role) {
        insert("INSERT INTO invoice_staff (invoice_id, staff_id, role) VALUES (?1, ?2, ?3)", invoice_id, staff_id,
               role);
    }
    // Marks the row as deleted and leaves it in the table, so the reports have to filter it out
    // themselves. The fixed timestamp has no meaning beyond not being NULL.
    void delete_row(const std::string& table, std::int64_t id) {
        exec("UPDATE " + table + " SET deleted_at = '2026-03-05T00:00:00Z' WHERE id = " + std::to_string(id));
    }
    std::string admin_name() { return text("SELECT name FROM users WHERE id = ?1", admin).value_or(""); }
    // Constant, so tests that need a further restriction copy it and set the extra field on the
    // copy.
    const repo::ReportFilter march = period("2026-03-01", "2026-03-31");
};

// Besides the two bills that count, there is a deleted one inside March and a live one on 1 April.
// The bills are entered out of date order, so the expected rows also show the sorting by date.
TEST_F(SalesReports, bill_list_counts_live_invoices_and_names_walk_in_customers) {
    auto ali = customer("Ali Traders", "0300");
    // The register shows one discount figure, the sum of all four kinds: 40 + 10 + 5 + 1 = 56.
    auto first = invoice("2026-03-02",
                         {.total = 5000,
                          .tax = 500,
                          .paid = 3000,
                          .credit = 2000,
                          .lineDiscount = 40,
                          .invoiceDiscount = 10,
                          .coupon = 5,
                          .loyalty = 1},
                         ali);
    // Two lines, one of them a service, give the "2" in the expected row; the walk-in bill without
    // lines shows 0.
    line(first, {.lineTotal = 2500});
    line(first, {.kind = "service", .lineTotal = 2500});
    auto walk_in = invoice("2026-03-01", {.total = 700, .paid = 700}, std::nullopt, "Bilal");
    delete_row("invoices", invoice("2026-03-02", {.total = 900}));
    invoice("2026-04-01", {.total = 800});

    const auto by = admin_name();
    EXPECT_EQ(rows(ReportId::sales, march),
              (std::vector<Texts>{{"2026-03-01", "INV-2", "Bilal", "0", "0", "0", "700", "700", "0", by},
                                  {"2026-03-02", "INV-1", "Ali Traders", "2", "56", "500", "5000", "3000", "2000",
                                   by}}));

    auto rafiq = staff("Rafiq");
    works_on(walk_in, rafiq, "service_man");
    auto his = march;
    his.staffId = rafiq;
    // ASSERT, because the next line indexes the first row and must not run on an empty result.
    ASSERT_EQ(rows(ReportId::sales, his).size(), 1u);
    EXPECT_EQ(rows(ReportId::sales, his)[0][1], "INV-2");

    // One "Walk-in" row for every invoice without a customer, largest sales first.
    invoice("2026-03-03", {.total = 300}, std::nullopt, "Someone else");
    // Bilal's 700 and the other walk-in's 300 add up to 1000 on one row, dated by the later bill.
    // The deleted bill of 900, which has no customer either, stays out.
    EXPECT_EQ(rows(ReportId::customers, march),
              (std::vector<Texts>{{"Ali Traders", "0300", "1", "5000", "3000", "2000", "2026-03-02"},
                                  {"Walk-in", "", "2", "1000", "700", "0", "2026-03-03"}}));
}

TEST_F(SalesReports, discount_register_rounds_each_line_and_counts_itemised_discounts_once) {
    // 1.5 units at 333 charged 300: round(499.5) - round(450) = 50 (truncation would give 49);
    // 2.5 units at 1000 charged 950: 2500 - 2375 = 125. Own line discount 20. The stored invoice
    // line discount holds 175 itemised + 20 own.
    auto mixed = invoice("2026-03-01", {.total = 5000, .lineDiscount = 195, .invoiceDiscount = 100, .coupon = 30});
    line(mixed, {.qty = 1500, .unit = 333, .charged = 300, .lineTotal = 450});
    line(mixed, {.qty = 2500, .unit = 1000, .charged = 950, .ownDiscount = 20, .lineTotal = 2355});
    // Sold in a sale unit: the sale quantity 0.5 (of a box) at 1001 charged 1000: round(500.5) - 500 = 1.
    auto boxed = invoice("2026-03-02", {.total = 1000, .lineDiscount = 1});
    // The sale quantity decides, not the stock quantity: 6 units at a difference of 1 would give 6
    // instead of the expected 1.
    line(boxed, {.qty = 6000, .unit = 1001, .charged = 1000, .lineTotal = 500, .saleQty = 500});
    auto coupon_only = invoice("2026-03-03", {.total = 900, .coupon = 100});
    line(coupon_only, {.qty = 1000, .unit = 1000, .lineTotal = 1000});
    // A bill without any discount; it must not appear in the register.
    auto plain_sale = invoice("2026-03-04", {.total = 800});
    line(plain_sale, {.qty = 1000, .unit = 800, .lineTotal = 800});

    auto report = build(ReportId::discounts, march);
    const auto by = admin_name();
    std::vector<Texts> got;
    for (const auto& row : report.rows) got.push_back(row_texts(row));
    EXPECT_EQ(got, (std::vector<Texts>{{"2026-03-01", "INV-1", "", "175", "20", "100", "30", "325", by},
                                       {"2026-03-02", "INV-2", "", "1", "0", "0", "0", "1", by},
                                       {"2026-03-03", "INV-3", "", "0", "0", "0", "100", "100", by}}));
    // Column 7 is the total discount: 325 + 1 + 100 = 426.
    EXPECT_EQ(report.totals.at(7).value, 426);
}

// The lines' discounts are read in a pass of their own and matched to their bills by id.
TEST_F(SalesReports, discount_register_matches_each_bill_with_its_own_lines_only) {
    // Entered first but dated last, so the order of ids differs from the order of dates. Matching
    // lines to bills by position instead of id would give wrong rows here.
    auto later = invoice("2026-03-06", {.total = 700, .lineDiscount = 10});
    line(later, {.qty = 1000, .unit = 700, .ownDiscount = 10, .lineTotal = 690});
    invoice("2026-03-05", {.total = 500, .invoiceDiscount = 50});  // no lines at all
    // This deleted bill and the April one take the numbers INV-3 and INV-4, which is why the last
    // bill below is INV-5. Their 40 of discount must not turn up on any row.
    auto gone = invoice("2026-03-05", {.total = 900, .lineDiscount = 40});
    line(gone, {.qty = 1000, .unit = 1000, .charged = 960, .lineTotal = 960});
    delete_row("invoices", gone);
    auto april = invoice("2026-04-01", {.total = 900, .lineDiscount = 40});
    line(april, {.qty = 1000, .unit = 1000, .charged = 960, .lineTotal = 960});
    // Shares its date with INV-2, which has no lines. Its 5 must stay on INV-5 and INV-2 must show
    // 0.
    auto same_day = invoice("2026-03-05", {.total = 400, .lineDiscount = 5});
    line(same_day, {.qty = 2000, .unit = 200, .ownDiscount = 5, .lineTotal = 395});

    const auto by = admin_name();
    std::vector<Texts> got;
    for (const auto& row : build(ReportId::discounts, march).rows) got.push_back(row_texts(row));
    EXPECT_EQ(got, (std::vector<Texts>{{"2026-03-05", "INV-2", "", "0", "0", "50", "0", "50", by},
                                       {"2026-03-05", "INV-5", "", "0", "5", "0", "0", "5", by},
                                       {"2026-03-06", "INV-1", "", "0", "10", "0", "0", "10", by}}));
}

TEST_F(SalesReports, tax_register_and_credit_note_list) {
    auto ali = customer("Ali");
    exec("UPDATE customers SET ntn = 'N-1', gst_number = 'S-9' WHERE id = " + std::to_string(ali));
    // The taxable value is the total less the tax: 1180 - 180 = 1000.
    auto taxed = invoice("2026-03-01", {.total = 1180, .tax = 180}, ali);
    exec("UPDATE invoices SET gst_invoice_no = 'GST-1' WHERE id = " + std::to_string(taxed));
    invoice("2026-03-01", {.total = 500});  // no tax: left out
    EXPECT_EQ(rows(ReportId::tax, march),
              (std::vector<Texts>{{"2026-03-01", "INV-1", "GST-1", "Ali", "N-1", "S-9", "1000", "180", "1180"}}));

    // Only the note's own figures are shown, 90 tax and 590 total, not those of the bill it
    // belongs to. The customer's name comes from the invoice through credit_note().
    credit_note(taxed, "2026-03-04", 590, 90, "account");
    delete_row("returns", credit_note(taxed, "2026-03-05", 100, 0));
    EXPECT_EQ(rows(ReportId::returns, march),
              (std::vector<Texts>{{"2026-03-04", "CN-1", "INV-1", "Ali", "account", "90", "590"}}));
}

// The same four lines are grouped three ways. Margins are profit over sales in hundredths of a
// percent, cut off towards zero.
TEST_F(SalesReports, grouped_rows_by_category_product_and_brand) {
    auto parts = category("Parts");
    // Pads belong to this sub-category, yet the report shows them under the parent: rows are kept
    // per top category.
    auto brakes = category("Brakes", parts);
    auto lubes = category("Lubes");
    auto acme = brand("Acme");
    auto pads = product("Pads", "A12", brakes, acme);
    auto oil = product("Oil", "", lubes);
    auto inv = invoice("2026-03-01", {.total = 5000});
    // Profit 999 - 500 = 499, and 499 x 10000 / 999 = 4994.99, shown as 4994.
    line(inv, {.product = pads, .qty = 1000, .lineTotal = 999, .cost = 500});  // 4994 bp
    line(inv, {.product = oil, .qty = 2000, .lineTotal = 300, .cost = 200});   // cost 400: -3333 bp
    line(inv, {.kind = "service", .qty = 1000, .lineTotal = 300, .description = "Labour"});
    // A line with no sales must give a margin of 0 rather than a division by zero.
    line(inv, {.kind = "free_service", .qty = 1000, .lineTotal = 0, .description = "Free wash"});

    EXPECT_EQ(rows(ReportId::categories, march),
              (std::vector<Texts>{{"Parts", "1000", "999", "500", "499", "4994"},
                                  {"\u2014", "1000", "300", "0", "300", "10000"},  // equal sales: NULL key first
                                  {"Lubes", "2000", "300", "400", "-100", "-3333"},
                                  {"Free services", "1000", "0", "0", "0", "0"}}));
    // Lines without a product are grouped by their typed description. The code appears in brackets
    // when there is one, so Oil has none. The rows run from the largest sales down, with Labour
    // before Oil at 300 each.
    EXPECT_EQ(rows(ReportId::products, march), (std::vector<Texts>{{"Pads (A12)", "1000", "999", "500", "499", "4994"},
                                                                   {"Labour", "1000", "300", "0", "300", "10000"},
                                                                   {"Oil", "2000", "300", "400", "-100", "-3333"},
                                                                   {"Free wash", "1000", "0", "0", "0", "0"}}));
    auto acme_only = march;
    acme_only.brandId = acme;
    EXPECT_EQ(rows(ReportId::brands, acme_only), (std::vector<Texts>{{"Acme", "1000", "999", "500", "499", "4994"}}));
    auto parts_only = march;
    parts_only.categoryId = parts;  // its sub-category counts; lines without a product drop out
    EXPECT_EQ(rows(ReportId::categories, parts_only),
              (std::vector<Texts>{{"Parts", "1000", "999", "500", "499", "4994"}}));
}

TEST_F(SalesReports, day_by_day_shows_days_with_business_only) {
    auto first = invoice("2026-03-02", {.total = 1180, .tax = 180});
    line(first, {.product = product("Oil"), .qty = 1000, .lineTotal = 1000, .cost = 600});
    // Has no lines, so its cost is 0 and the full 500 counts as profit.
    invoice("2026-03-04", {.total = 500});
    // A day with an expense and no bill still gets a row, with a net result of -200.
    money_row("expenses", "2026-03-06", 200);

    // Seven days are asked for and three rows come back: days without bills or expenses are
    // dropped, not shown as zeros.
    auto report = build(ReportId::daily, period("2026-03-01", "2026-03-07"));
    std::vector<Texts> got;
    for (const auto& row : report.rows) got.push_back(row_texts(row));
    EXPECT_EQ(got, (std::vector<Texts>{{"2026-03-02", "1", "1180", "0", "180", "1000", "600", "400", "0", "400"},
                                       {"2026-03-04", "1", "500", "0", "0", "500", "0", "500", "0", "500"},
                                       {"2026-03-06", "0", "0", "0", "0", "0", "0", "0", "200", "-200"}}));
    // Column 9 is the result after expenses: 400 + 500 - 200 = 700.
    EXPECT_EQ(report.totals.at(9).value, 700);
}

}  // namespace
}  // namespace tdm::testing
