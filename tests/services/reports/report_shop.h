// A shop for the report tests: categories, brands, products, invoices with their lines, credit
// notes and expenses written straight in with the figures each test needs, and the engine run on
// the locked connection.
#pragma once

#include <optional>
#include <string>

#include "db/repo/reports/reports.h"
#include "services/reports/engine.h"
#include "services/reports/period_summary.h"
#include "support/shop_fixture.h"

namespace tdm::testing {

// The amounts of one invoice row; everything not given is 0.
struct InvoiceFigures {
    // Amounts are in paisa and go to the invoice row as given. Nothing checks that they agree with
    // each other or with the lines added later, so a test must supply figures that fit together.
    std::int64_t total = 0;
    std::int64_t tax = 0;
    std::int64_t paid = 0;
    std::int64_t credit = 0;
    std::int64_t lineDiscount = 0;  // as stored: the itemised discounts plus the lines' own
    std::int64_t invoiceDiscount = 0;
    std::int64_t coupon = 0;
    std::int64_t loyalty = 0;
    std::int64_t charges = 0;
    std::int64_t roundOff = 0;
};

// One invoice line; `charged` defaults to `unit`.
struct LineFigures {
    std::string kind = "product";
    std::optional<std::int64_t> product{};
    // Quantities are stored in thousandths: 1000 is one unit, 1500 is one and a half.
    std::int64_t qty = 1000;
    std::int64_t unit = 0;
    std::optional<std::int64_t> charged{};
    std::int64_t ownDiscount = 0;
    std::int64_t lineTotal = 0;
    // Cost of one unit, not of the whole line: with qty 2000 and cost 200 the reports show a cost
    // of 400.
    std::int64_t cost = 0;
    // Set when the line was sold in a sale unit such as a box. The itemised discount is then
    // worked out on this quantity instead of `qty`; left empty, the column is NULL and `qty`
    // applies.
    std::optional<std::int64_t> saleQty{};
    std::string description = "Typed line";
};

// The helpers write rows directly with SQL, bypassing the shop's commands, so no totals, stock or
// balances are derived for the test. Each insert helper that returns a value gives back the new
// row's id, which later helpers take as their link: an invoice id for line() and credit_note(), a
// line id for returned().
class ReportShop : public ShopFixture {
protected:
    // The base fixture has to be set up first, because signing in and every later insert work on
    // the shop it creates. The signed-in admin's id becomes `created_by` on invoices, credit notes
    // and money rows.
    void SetUp() override {
        ShopFixture::SetUp();
        admin = sign_in_as(Role::admin);
    }

    std::int64_t category(const std::string& name, std::optional<std::int64_t> parent = std::nullopt) {
        return insert("INSERT INTO categories (uuid, parent_id, name, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, "
                      "?4)",
                      uuid(), parent, name, now_text());
    }
    std::int64_t brand(const std::string& name) {
        return insert("INSERT INTO brands (uuid, name, created_at, updated_at) VALUES (?1, ?2, ?3, ?3)", uuid(), name,
                      now_text());
    }
    std::int64_t product(const std::string& name, const std::string& code = "",
                         std::optional<std::int64_t> category_id = std::nullopt,
                         std::optional<std::int64_t> brand_id = std::nullopt) {
        return insert("INSERT INTO products (uuid, name, code, category_id, brand_id, created_at, updated_at) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6)",
                      uuid(), name, code, category_id, brand_id, now_text());
    }
    std::int64_t customer(const std::string& name, const std::string& phone = "") {
        return insert("INSERT INTO customers (uuid, name, phone, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?4)",
                      uuid(), name, phone, now_text());
    }
    std::int64_t invoice(const std::string& date, const InvoiceFigures& f,
                         std::optional<std::int64_t> customer_id = std::nullopt, const std::string& walkin = "") {
        // Numbers run on from the highest one stored, soft-deleted invoices included, so a deleted
        // bill still uses up its number. Tests rely on this when they expect INV-1, INV-2 and so
        // on in order of insertion.
        auto seq = number("SELECT COALESCE(MAX(seq), 0) + 1 FROM invoices");
        if (seq < 1) seq = 1;
        // The arguments must stay in the order of the placeholders ?1 to ?18. The warehouse is a
        // subquery and takes no argument, and ?17 fills both timestamps.
        return insert(
            "INSERT INTO invoices (uuid, invoice_no, seq, business_date, customer_id, walkin_name, warehouse_id, "
            "total_paisa, tax_paisa, paid_paisa, credit_paisa, line_discount_paisa, invoice_discount_paisa, "
            "coupon_discount_paisa, loyalty_discount_paisa, service_charges_paisa, round_off_paisa, created_at, "
            "updated_at, created_by) VALUES (?1, ?2, ?3, ?4, ?5, ?6, (SELECT MIN(id) FROM warehouses), ?7, ?8, ?9, "
            "?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?17, ?18)",
            uuid(), "INV-" + std::to_string(seq), seq, date, customer_id, walkin, f.total, f.tax, f.paid, f.credit,
            f.lineDiscount, f.invoiceDiscount, f.coupon, f.loyalty, f.charges, f.roundOff, now_text(), admin);
    }
    std::int64_t line(std::int64_t invoice_id, const LineFigures& l) {
        // Lines are numbered from 1 within their invoice by counting those already there. The
        // invoice's own totals are not touched.
        auto line_no = number("SELECT COUNT(*) + 1 FROM invoice_items WHERE invoice_id = ?1", invoice_id);
        return insert("INSERT INTO invoice_items (uuid, invoice_id, line_no, kind, product_id, description, qty_milli, "
                      "unit_price_paisa, charged_price_paisa, line_discount_paisa, line_total_paisa, cost_paisa, "
                      "sale_qty_milli) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)",
                      uuid(), invoice_id, line_no, l.kind, l.product, l.description, l.qty, l.unit,
                      l.charged.value_or(l.unit), l.ownDiscount, l.lineTotal, l.cost, l.saleQty);
    }
    // The customer is copied from the invoice by the subquery, so a note on a walk-in bill has
    // none either. Note that `total` comes before `tax` here, while the statement binds tax first.
    std::int64_t credit_note(std::int64_t invoice_id, const std::string& date, std::int64_t total, std::int64_t tax,
                             const std::string& method = "cash") {
        auto seq = number("SELECT COALESCE(MAX(seq), 0) + 1 FROM returns");
        if (seq < 1) seq = 1;
        return insert("INSERT INTO returns (uuid, return_no, seq, invoice_id, customer_id, business_date, "
                      "refund_method, tax_paisa, total_paisa, created_at, updated_at, created_by) VALUES (?1, ?2, ?3, "
                      "?4, (SELECT customer_id FROM invoices WHERE id = ?4), ?5, ?6, ?7, ?8, ?9, ?9, ?10)",
                      uuid(), "CN-" + std::to_string(seq), seq, invoice_id, date, method, tax, total, now_text(),
                      admin);
    }
    void returned(std::int64_t return_id, std::int64_t invoice_item, std::int64_t qty, bool restock) {
        insert("INSERT INTO return_items (return_id, invoice_item_id, qty_milli, restock) VALUES (?1, ?2, ?3, ?4)",
               return_id, invoice_item, qty, restock);
    }
    void money_row(const std::string& table, const std::string& date, std::int64_t amount) {
        // Decides which kind of category the row is filed under: "expenses" takes the first
        // expense category, any other table name the first income category.
        const std::string kind = table == "expenses" ? "expense" : "income";
        // Test-only: the table name comes from the tests' own literals.
        insert("INSERT INTO " + table +
                   " (uuid, business_date, category_id, amount_paisa, payment_type_id, created_at, updated_at, "
                   "created_by) VALUES (?1, ?2, (SELECT MIN(id) FROM expense_categories WHERE kind = ?3), ?4, "
                   "(SELECT id FROM payment_types WHERE code = 'cash'), ?5, ?5, ?6)",
               uuid(), date, kind, amount, now_text(), admin);
    }

    // Both ends belong to the period, so the same date twice means that single day.
    static repo::ReportFilter period(const std::string& from, const std::string& to) {
        repo::ReportFilter f;
        f.dateFrom = from;
        f.dateTo = to;
        return f;
    }
    // Runs the engine without the access check. A failure is recorded with EXPECT, which does not
    // stop the test, and an empty report is returned so the caller's comparisons can still run.
    report_table::Report build(report_table::ReportId id, const repo::ReportFilter& filter, bool may_see_cost = true) {
        auto conn = state->lock_db();
        auto r = reports::build(*conn, id, filter, may_see_cost);
        EXPECT_TRUE(r) << r.error().display();
        return r ? *r : report_table::Report{};
    }
    reports::Summary summary(const repo::ReportFilter& filter) {
        auto conn = state->lock_db();
        auto r = reports::period_summary(*conn, filter);
        EXPECT_TRUE(r) << r.error().display();
        return r ? *r : reports::Summary{};
    }

    std::int64_t admin = 0;
};

// The texts of a row: a cell's text, else its value in digits, else "".
inline std::vector<std::string> row_texts(const report_table::Row& row) {
    std::vector<std::string> out;
    for (const auto& cell : row) {
        // A value wins over a text here, the reverse of shown() in the report family header, and a
        // cell with neither gives "" rather than "-".
        out.push_back(cell.value ? std::to_string(*cell.value) : cell.text.value_or(""));
    }
    return out;
}

inline std::vector<std::string> column_keys(const report_table::Report& report) {
    std::vector<std::string> keys;
    for (const auto& column : report.columns) keys.push_back(column.key);
    return keys;
}

}  // namespace tdm::testing
