// The period summary's line figures and cash drawer, each read in one pass, checked against the
// slower forms they replace: a SQL sum with a filter per figure over every line, and the cash
// summary's fifteen statements, one per cash line.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "db/repo/ledger/cashbook_totals.h"
#include "services/reports/report_shop.h"

namespace tdm::testing {
namespace {

using repo::sql_concat;

// Checks the summary's nine line figures and its cash in and cash out against independent readings
// of the same rows. The first fixture supplies the reference SQL for the line figures; its test
// fills a few bills, then puts one filter after another through both sides. The second fixture
// builds on it, seeds the same set of cash rows on four dates, and reads the cash lines singly,
// together and through the summary. Both sides read the database behind `state`, so the rows must
// be in place before either runs. Totals worked out by hand anchor both comparisons.
class PeriodSummarySums : public ReportShop {
protected:
    // The setter is a plain function pointer, so the lambdas passed in must capture nothing; the
    // id travels as the second argument. The period is fixed at the two days that hold the counted
    // bills, so a restricted filter differs from the unrestricted one in one field.
    repo::ReportFilter restricted(void (*set)(repo::ReportFilter&, std::int64_t), std::int64_t id) {
        auto f = period("2026-03-01", "2026-03-02");
        set(f, id);
        return f;
    }

    // The nine line figures as one SQL statement computes them: a sum with a filter each.
    std::vector<std::int64_t> line_figures_in_sql(const repo::ReportFilter& filter) {
        // The itemised discount goes by the sale quantity where a line has one, while the cost
        // goes by `qty_milli`. A line with 500 and 1500 is thus discounted on 0.5 units and costed
        // on 1.5.
        const std::string sale_qty = "COALESCE(it.sale_qty_milli, it.qty_milli)";
        // The condition is glued on behind the product restriction, so it must be empty or begin
        // with " AND ".
        auto sum = [](const std::string& value, const std::string& condition) {
            return sql_concat("SUM(", value, ") FILTER (WHERE ", repo::line_product_filter_sql(), condition, ")");
        };
        // The columns are compared by position and must keep the order of `line_figures`. The
        // first one, the lines' own discount, is summed without the product restriction; the other
        // eight carry it. The IN subqueries only test membership, so a product with two part
        // numbers does not double its line as a join would.
        const std::string sql =
            sql_concat("SELECT SUM(it.line_discount_paisa), ", sum("it.line_total_paisa", ""), ", ",
                       sum(repo::rounded_product_sql(sale_qty, "it.unit_price_paisa") + " - " +
                               repo::rounded_product_sql(sale_qty, "it.charged_price_paisa"),
                           " AND it.unit_price_paisa <> it.charged_price_paisa"),
                       ", ",
                       sum(repo::rounded_product_sql("it.qty_milli", "it.cost_paisa"), " AND it.kind = 'product'"),
                       ", ", sum("it.line_total_paisa", " AND it.product_id IN (SELECT product_id FROM tyre_specs)"),
                       ", ", sum("it.line_total_paisa", " AND it.product_id IN (SELECT product_id FROM part_numbers)"),
                       ", ", sum("it.line_total_paisa", " AND it.kind = 'package'"), ", ",
                       sum("it.line_total_paisa", " AND it.kind = 'service' AND it.product_id IS NULL"), ", ",
                       sum("it.line_total_paisa",
                           " AND it.variant_id IN (SELECT id FROM product_variants WHERE is_default = 0)"),
                       " FROM invoice_items it JOIN invoices i ON i.id = it.invoice_id WHERE ", repo::kInvoiceFilter);
        auto conn = state->lock_db();
        auto row = repo::query_int_row(*conn, sql, filter);
        EXPECT_TRUE(row) << row.error().display();
        // A failed query has already been recorded as a test failure; the empty vector lets the
        // loop go on to the remaining filters.
        return row ? *row : std::vector<std::int64_t>{};
    }

    // A figure added here needs its SQL column at the same position, and the size of nine in the
    // test raised with it.
    static std::vector<std::int64_t> line_figures(const reports::Summary& s) {
        return {s.lineDiscountPaisa, s.lineSalesPaisa,    s.itemizedDiscountPaisa, s.cogsPaisa,        s.tyreSalesPaisa,
                s.partSalesPaisa,    s.packageSalesPaisa, s.labourPaisa,           s.variantSalesPaisa};
    }

    std::int64_t variant(std::int64_t product_id, int is_default) {
        return insert("INSERT INTO product_variants (uuid, product_id, is_default, created_at, updated_at) "
                      "VALUES (?1, ?2, ?3, ?4, ?4)",
                      uuid(), product_id, is_default, now_text());
    }
    void set_variant(std::int64_t line_id, std::int64_t variant_id) {
        exec("UPDATE invoice_items SET variant_id = " + std::to_string(variant_id) +
             " WHERE id = " + std::to_string(line_id));
    }
};

// Lines of every kind, with and without a product or a variant, a sale unit, prices charged below
// and above the catalogue, halves that round away from zero either way, module products and
// variants, on bills in and out of the period, one deleted; under each restriction.
TEST_F(PeriodSummarySums, line_figures_equal_a_filtered_sql_sum_per_figure) {
    // Wax goes into the child category, the tyre into the parent, the spanner into the unrelated
    // one and the pad into none, so each category filter has lines to keep and lines to drop.
    const auto parent = category("Car care");
    const auto child = category("Wax", parent);
    const auto other = category("Tools");
    const auto acme = brand("Acme");
    const auto supplier =
        insert("INSERT INTO suppliers (uuid, company_name, created_at, updated_at) VALUES (?1, 'Wax Co', ?2, ?2)",
               uuid(), now_text());
    const auto wax = product("Wax", "", child, acme);
    exec("UPDATE products SET preferred_supplier_id = " + std::to_string(supplier) +
         " WHERE id = " + std::to_string(wax));
    const auto spanner = product("Spanner", "", other);
    const auto tyre = product("Tyre", "", parent, acme);
    insert("INSERT INTO tyre_specs (product_id, width, profile, rim) VALUES (?1, 185, 60, 14)", tyre);
    const auto pad = product("Pad");
    // Two part numbers on one product: its lines must still count once, 2994 + 400 = 3394 per
    // bill.
    for (const char* number : {"P-1", "P-2"}) {
        insert("INSERT INTO part_numbers (product_id, kind, number, number_key, created_at) "
               "VALUES (?1, 'part', ?2, ?2, ?3)",
               pad, std::string(number), now_text());
    }
    // Only lines on the variant with `is_default` 0 make up the variant sales, so 445 per bill
    // counts and the default variant's 520 does not.
    const auto wax_default = variant(wax, 1);
    const auto wax_large = variant(wax, 0);
    const auto cashier = insert("INSERT INTO users (uuid, name, username, role, secret_hash, created_at, updated_at) "
                                "VALUES (?1, 'Sana', 'sana', 'cashier', 'x', ?2, ?2)",
                                uuid(), now_text());
    const auto mechanic = insert("INSERT INTO staff (uuid, name, created_at, updated_at) VALUES (?1, 'Rafiq', ?2, ?2)",
                                 uuid(), now_text());
    const auto buyer = customer("Hamid");

    // Puts the same twelve lines on a bill. Their totals add up to 20644, so the two counted bills
    // and the extra line of 7 give line sales of 2 * 20644 + 7 = 41295.
    auto fill = [&](std::int64_t bill) {
        // The sale quantity differs from the stock quantity, and both products end on a half: 0.5
        // * 333 = 166.5 becomes 167 and 0.5 * 301 = 150.5 becomes 151, a discount of 16. The cost
        // is 1.5 * 201 = 301.5, rounded to 302.
        auto large = line(bill, {.product = wax,
                                 .qty = 1500,
                                 .unit = 333,
                                 .charged = 301,
                                 .ownDiscount = 7,
                                 .lineTotal = 445,
                                 .cost = 201,
                                 .saleQty = 500});
        set_variant(large, wax_large);
        // Charged above the unit price, so the itemised discount goes down by 20 instead of
        // stopping at zero.
        auto plain =
            line(bill, {.product = wax, .qty = 1000, .unit = 500, .charged = 520, .lineTotal = 520, .cost = 333});
        set_variant(plain, wax_default);
        line(bill, {.product = spanner, .qty = 2500, .unit = 199, .charged = 150, .lineTotal = 375, .cost = 99});
        line(bill, {.product = tyre, .qty = 1000, .unit = 9000, .lineTotal = 9000, .cost = 7000});
        line(bill, {.product = pad,
                    .qty = 3000,
                    .unit = 1001,
                    .charged = 999,
                    .ownDiscount = 3,
                    .lineTotal = 2994,
                    .cost = 667});
        line(bill, {.kind = "service", .qty = 1000, .unit = 2500, .lineTotal = 2500});
        // A service that names a product adds 400 to the part sales but nothing to labour, which
        // needs a line without a product. Its cost of 50 stays out as well, since only lines of
        // kind 'product' are costed.
        line(bill, {.kind = "service", .product = pad, .qty = 1000, .unit = 400, .lineTotal = 400, .cost = 50});
        line(bill, {.kind = "package", .qty = 1000, .unit = 1200, .charged = 1000, .lineTotal = 1000});
        line(bill, {.kind = "membership", .qty = 1000, .unit = 5000, .lineTotal = 5000});
        line(bill, {.kind = "free_service", .qty = 1000, .unit = 800, .charged = 0, .lineTotal = 0});
        // The buy-back lowers line sales by 1500, and its cost is left out because of its kind.
        line(bill, {.kind = "buyback", .qty = -1000, .unit = 1500, .lineTotal = -1500, .cost = 1500});
        // Negative halves round away from zero too: -99.5 becomes -100 against -90 charged, which
        // is -10 of discount, and the cost of -49.5 becomes -50.
        line(bill, {.product = spanner, .qty = -500, .unit = 199, .charged = 180, .lineTotal = -90, .cost = 99});
    };
    // The customer and the mechanic belong to the first bill and the cashier to the second, so
    // those three filters each single out one bill.
    auto first = invoice("2026-03-01", {.total = 1}, buyer);
    fill(first);
    insert("INSERT INTO invoice_staff (invoice_id, staff_id, role) VALUES (?1, ?2, 'service_man')", first, mechanic);
    auto second = invoice("2026-03-02", {.total = 1});
    fill(second);
    exec("UPDATE invoices SET created_by = " + std::to_string(cashier) + " WHERE id = " + std::to_string(second));
    // This line makes the two bills differ, so a filter that picked the wrong one would show in
    // the figures.
    line(second, {.product = wax, .qty = 700, .unit = 10, .lineTotal = 7, .cost = 5});
    // Dated inside the period and filled like the others, so `deleted_at` is what keeps it out.
    auto gone = invoice("2026-03-01", {.total = 1});
    fill(gone);
    exec("UPDATE invoices SET deleted_at = '2026-03-03T00:00:00Z' WHERE id = " + std::to_string(gone));
    fill(invoice("2026-03-03", {.total = 1}));  // outside

    // The second period takes in the bill of 3 March that the first leaves out, and the third has
    // no bills at all.
    std::vector<repo::ReportFilter> filters{period("2026-03-01", "2026-03-02"), period("2026-03-02", "2026-03-03"),
                                            period("2026-03-04", "2026-03-31")};
    filters.push_back(restricted([](auto& f, auto id) { f.categoryId = id; }, parent));
    filters.push_back(restricted([](auto& f, auto id) { f.categoryId = id; }, child));
    filters.push_back(restricted([](auto& f, auto id) { f.categoryId = id; }, other));
    filters.push_back(restricted([](auto& f, auto id) { f.brandId = id; }, acme));
    filters.push_back(restricted([](auto& f, auto id) { f.supplierId = id; }, supplier));
    filters.push_back(restricted([](auto& f, auto id) { f.customerId = id; }, buyer));
    filters.push_back(restricted([](auto& f, auto id) { f.userId = id; }, cashier));
    filters.push_back(restricted([](auto& f, auto id) { f.staffId = id; }, mechanic));
    for (const auto& f : filters) {
        SCOPED_TRACE(f.dateFrom + ".." + f.dateTo + " " + to_sorted_text(repo::wire_write(f)));
        auto expected = line_figures_in_sql(f);
        // Pads a short or empty result with zeros, so that it is compared with the summary figure
        // by figure.
        expected.resize(9, 0);
        EXPECT_EQ(line_figures(summary(f)), expected);
    }
    // The figures themselves for the two days, so that both sides cannot be wrong alike: per bill,
    // itemised (167 - 151) - 20 + (498 - 375) + 6 + 200 + 800 + (-100 + 90) = 1115 and cost
    // 302 + 333 + 248 + 7000 + 2001 - 50 = 9834 (services, packages and buy-backs cost nothing);
    // the second bill's extra line costs round(3.5) = 4.
    EXPECT_EQ(line_figures(summary(period("2026-03-01", "2026-03-02"))),
              (std::vector<std::int64_t>{20, 41295, 2230, 19672, 18000, 6788, 2000, 5000, 890}));
}

// The cash lines of every source on the days around a period: rows that must not count (other
// payment types, deleted, voided, credit notes refunded to account, openings), rows of the day
// before and after, a day without any.
class PeriodSummaryCash : public PeriodSummarySums {
protected:
    void SetUp() override {
        PeriodSummarySums::SetUp();
        // 4 March gets no rows of its own, yet it is not empty: the tip on the bill of 3 March is
        // paid out that day, which leaves 15 going out and nothing coming in.
        for (const char* date : {"2026-03-01", "2026-03-02", "2026-03-03", "2026-03-05"}) day(date);
    }

    void day(const std::string& date) {
        // These are pieces of SQL, not values. They are joined into the statements, because a
        // bound parameter would be stored as text and not looked up.
        const std::string cash = "(SELECT id FROM payment_types WHERE code = 'cash')";
        const std::string card = "(SELECT id FROM payment_types WHERE code = 'card')";
        auto bill = invoice(date, {.total = 1000, .paid = 1000});
        paid(bill, cash, 600);
        paid(bill, card, 400);
        auto gone = invoice(date, {.total = 70, .paid = 70});
        paid(gone, cash, 70);
        tip(gone, 15, date);  // a tip counts whatever became of its bill
        exec("UPDATE invoices SET deleted_at = '2026-03-09T00:00:00Z' WHERE id = " + std::to_string(gone));
        tip(bill, 25, std::nullopt);
        // Only the live cash receipt of 200 and the refund of 40 may reach the cash lines; the
        // card receipt, the deleted receipt and the adjustment may not.
        for (const auto& [kind, type, amount, deleted] :
             {std::tuple{"receipt", cash, 200, false}, std::tuple{"receipt", card, 90, false},
              std::tuple{"receipt", cash, 11, true}, std::tuple{"refund", cash, 40, false},
              std::tuple{"adjustment", cash, 13, false}}) {
            insert("INSERT INTO customer_payments (uuid, customer_id, business_date, kind, amount_paisa, "
                   "payment_type_id, created_at, updated_at, deleted_at) VALUES (?1, ?2, ?3, ?4, ?5, " +
                       type + ", ?6, ?6, ?7)",
                   uuid(), customer("Payer"), date, std::string(kind), amount, now_text(), deleted_at(deleted));
        }
        money_row("revenues", date, 30);
        money_row("expenses", date, 20);
        money_row("expenses", date, 17);
        // Rows are picked by amount, whatever their date, so later calls mark the earlier days'
        // rows again to no effect. No expense that should count may therefore be 17.
        exec("UPDATE expenses SET deleted_at = '2026-03-09T00:00:00Z' WHERE amount_paisa = 17");
        // The opening of 900 and the voided 999 must stay out; the other four amounts each end up
        // in a cash line of their own.
        for (const auto& [kind, amount, voided] :
             {std::tuple{"opening", 900, false}, std::tuple{"from_owner", 100, false},
              std::tuple{"to_owner", 60, false}, std::tuple{"other_in", 5, false}, std::tuple{"other_in", 999, true},
              std::tuple{"other_out", 7, false}}) {
            insert("INSERT INTO cash_book (uuid, business_date, kind, amount_paisa, created_at, updated_at, "
                   "voided_at) VALUES (?1, ?2, ?3, ?4, ?5, ?5, ?6)",
                   uuid(), date, std::string(kind), amount, now_text(), deleted_at(voided));
        }
        auto refunded = credit_note(bill, date, 150, 0);
        exec("UPDATE returns SET payment_type_id = (SELECT id FROM payment_types WHERE code = 'cash') WHERE id = " +
             std::to_string(refunded));
        credit_note(bill, date, 45, 0, "account");
        // Has the cash payment type like the note of 150, so being deleted is what must exclude
        // it.
        auto deleted_note = credit_note(bill, date, 33, 0);
        exec("UPDATE returns SET payment_type_id = (SELECT id FROM payment_types WHERE code = 'cash'), "
             "deleted_at = '2026-03-09T00:00:00Z' WHERE id = " +
             std::to_string(deleted_note));
        // A refunded difference is stored as a negative number and shows up as a positive 25 in
        // the drawer's outgoings. The -8 hangs on the deleted credit note and must not be counted.
        exchange(bill, refunded, date, "refunded", -25);
        exchange(bill, deleted_note, date, "refunded", -8);
        exchange(bill, credit_note(bill, date, 0, 0, "exchange"), date, "collected", 35);
        const auto supplier = insert("INSERT INTO suppliers (uuid, company_name, created_at, updated_at) VALUES (?1, "
                                     "'Tyres Ltd', ?2, ?2)",
                                     uuid(), now_text());
        insert("INSERT INTO supplier_payments (uuid, supplier_id, business_date, amount_paisa, payment_type_id, "
               "created_at, updated_at) VALUES (?1, ?2, ?3, 300, " +
                   cash + ", ?4, ?4)",
               uuid(), supplier, date, now_text());
        // The order without a supplier counts as a cash purchase of 120, while the 500 for a named
        // supplier does not. The pair type is spelled out because the list needs one type for both
        // an empty and a filled id.
        for (auto [supplier_id, paid_paisa] : {std::pair<std::optional<std::int64_t>, int>{std::nullopt, 120},
                                               std::pair<std::optional<std::int64_t>, int>{supplier, 500}}) {
            insert("INSERT INTO purchase_orders (uuid, po_no, supplier_id, warehouse_id, status, order_date, "
                   "received_date, paid_paisa, created_at, updated_at) VALUES (?1, ?1, ?2, 1, 'received', ?3, ?3, "
                   "?4, ?5, ?5)",
                   uuid(), supplier_id, date, paid_paisa, now_text());
        }
    }

    void paid(std::int64_t bill, const std::string& type, std::int64_t amount) {
        insert("INSERT INTO invoice_payments (uuid, invoice_id, payment_type_id, amount_paisa, created_at) "
               "VALUES (?1, ?2, " +
                   type + ", ?3, ?4)",
               uuid(), bill, amount, now_text());
    }
    // Paid out the day after `bill_date`, or not yet without one.
    void tip(std::int64_t bill, std::int64_t amount, const std::optional<std::string>& bill_date) {
        // Zero means that no staff row exists yet; the first tip creates one and all later tips
        // share it.
        if (!staff) {
            staff = insert("INSERT INTO staff (uuid, name, created_at, updated_at) VALUES (?1, 'Ali', ?2, ?2)", uuid(),
                           now_text());
        }
        // With no date given, `date(NULL, '+1 day')` is NULL, which leaves the tip unpaid. A bill
        // of 2 March has its tip paid out on 3 March.
        insert("INSERT INTO tips (uuid, invoice_id, staff_id, amount_paisa, paid_out_date, created_at) "
               "VALUES (?1, ?2, ?3, ?4, date(?5, '+1 day'), ?6)",
               uuid(), bill, staff, amount, bill_date, now_text());
    }
    void exchange(std::int64_t bill, std::int64_t credit, const std::string& date, const std::string& settlement,
                  std::int64_t difference) {
        insert("INSERT INTO exchanges (uuid, original_invoice_id, return_id, difference_paisa, settlement, "
               "business_date, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7)",
               uuid(), bill, credit, difference, settlement, date, now_text());
    }
    // Also fills `voided_at` for the cash book rows; an empty value is stored as NULL and leaves
    // the row live.
    std::optional<std::string> deleted_at(bool deleted) {
        return deleted ? std::optional<std::string>("2026-03-09T00:00:00Z") : std::nullopt;
    }

    // The reference reading: slot n holds the line of `kCashLines[n]`, the same order in which the
    // joint reading must answer. A line that fails to read is reported and stays at zero.
    std::array<repo::LineTotal, 15> one_by_one(const std::string& from, const std::string& to) {
        auto conn = state->lock_db();
        std::array<repo::LineTotal, 15> totals{};
        for (std::size_t n = 0; n < totals.size(); ++n) {
            auto total = repo::cash_line_total(*conn, repo::kCashLines[n].kind, from, to);
            EXPECT_TRUE(total) << total.error().display();
            if (total) totals[n] = *total;
        }
        return totals;
    }
    // `whole_tables` chooses how the rows are read and must not change the result, so the tests
    // ask for both ways.
    std::array<repo::LineTotal, 15> together(const std::string& from, const std::string& to, bool whole_tables) {
        auto conn = state->lock_db();
        auto totals = repo::cash_line_totals(*conn, from, to, whole_tables);
        EXPECT_TRUE(totals) << totals.error().display();
        return totals ? *totals : std::array<repo::LineTotal, 15>{};
    }

    std::int64_t staff = 0;
};

// Line n ends up at positions 2n (amount) and 2n + 1 (count); the tips in, fourth in order, are at
// 6 and 7.
std::vector<std::int64_t> flat(const std::array<repo::LineTotal, 15>& totals) {
    std::vector<std::int64_t> out;
    for (const auto& total : totals) {
        out.push_back(total.amountPaisa);
        out.push_back(total.count);
    }
    return out;
}

TEST_F(PeriodSummaryCash, lines_read_together_equal_each_line_read_alone) {
    // The ranges cover two neighbouring days, the whole span, the day that has only a paid-out
    // tip, and a single full day.
    for (const auto& [from, to] : {std::pair{"2026-03-02", "2026-03-03"}, std::pair{"2026-03-01", "2026-03-05"},
                                   std::pair{"2026-03-04", "2026-03-04"}, std::pair{"2026-03-03", "2026-03-03"}}) {
        SCOPED_TRACE(std::string(from) + ".." + to);
        const auto expected = flat(one_by_one(from, to));
        EXPECT_EQ(flat(together(from, to, false)), expected);
        EXPECT_EQ(flat(together(from, to, true)), expected);
    }
    // One day by hand: sales 600, receipts 200, revenue 30, tips in 15 + 25, from owner 100, other
    // in 5 | returns 150, exchange refunds 25, refunds 40, expenses 20, supplier payments 300, cash
    // purchases 120, tips out (the day before's paid-out tip) 15, to owner 60, other out 7.
    const auto day = flat(together("2026-03-03", "2026-03-03", true));
    // The counts show that no excluded row slipped in with a zero amount. Tips in has two rows
    // because the deleted bill's tip counts along with the live one.
    EXPECT_EQ(day, (std::vector<std::int64_t>{600, 1,  200, 1,  30, 1,   40, 2,   100, 1,  5, 1,  150, 1, 25,
                                              1,   40, 1,   20, 1,  300, 1,  120, 1,   15, 1, 60, 1,   7, 1}));
}

// The summary takes the drawer from the lines read together, whichever way it reads them: a
// period holding most bills reads whole tables, a short one walks the bills by date.
TEST_F(PeriodSummaryCash, summary_cash_is_the_lines_by_direction) {
    // Over the whole span the incoming cash is 4 * 975 = 3900. The outgoing is 4 * 722 plus three
    // tips of 15, 2933 in all, as the tip on the bill of 5 March is paid out on the 6th.
    for (const auto& [from, to] : {std::pair{"2026-03-01", "2026-03-05"}, std::pair{"2026-03-03", "2026-03-03"},
                                   std::pair{"2026-03-04", "2026-03-04"}}) {
        SCOPED_TRACE(std::string(from) + ".." + to);
        std::int64_t in = 0;
        std::int64_t out = 0;
        const auto lines = one_by_one(from, to);
        for (std::size_t n = 0; n < lines.size(); ++n)
            (repo::kCashLines[n].into_drawer ? in : out) += lines[n].amountPaisa;
        const auto s = summary(period(from, to));
        EXPECT_EQ(s.cashInPaisa, in);
        EXPECT_EQ(s.cashOutPaisa, out);
    }
    const auto s = summary(period("2026-03-03", "2026-03-03"));
    // In: 600 + 200 + 30 + 40 + 100 + 5. Out: 150 + 25 + 40 + 20 + 300 + 120 + 15 + 60 + 7.
    EXPECT_EQ(s.cashInPaisa, 975);
    EXPECT_EQ(s.cashOutPaisa, 737);
}

}  // namespace
}  // namespace tdm::testing
