/*
 * Builds and runs the SQL for the bill list and its sums, sales by customer, the tax register,
 * credit notes and bill discounts. Each statement is assembled once from shared fragments and a
 * common filter condition, kept in a function-local static, and run on the locked connection. The
 * lists go through read_report_cells, the sums through query_int_row, and the two discount reads
 * step their rows themselves. Values are matched by position throughout, so a SELECT list and
 * whatever reads it must change together.
 */
#include "db/repo/reports/sales_report_rows.h"

#include "db/contracts.h"
#include "db/repo/reports/report_cells.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

// COALESCE skips NULL only, so a customer whose stored name is '' shows '' and not the walk-in
// name. The statement using this must have invoices as i and customers as c, with c left-joined so
// that bills without a customer stay in.
constexpr const char* kCustomerName = "COALESCE(c.name, NULLIF(i.walkin_name, ''), '')";

// Adds in place and returns false on overflow. The builtin stores the wrapped result even then, so
// sum must not be used after a false.
bool add_checked(std::int64_t& sum, std::int64_t value) { return !__builtin_add_overflow(sum, value, &sum); }

// A subquery per bill keeps one row per bill. Joining invoice_items instead would repeat the
// bill's amounts in the sums: a bill of 500 with 3 lines would add 1500.
constexpr const char* kBillLineCount = "(SELECT COUNT(*) FROM invoice_items it WHERE it.invoice_id = i.id)";
// The terms carry no parentheses: this works as a result column or inside SUM(), but placed after
// a minus or beside a product it would bind wrongly. One NULL term makes the whole discount NULL.
constexpr const char* kBillDiscount =
    "i.line_discount_paisa + i.invoice_discount_paisa + i.coupon_discount_paisa + i.loyalty_discount_paisa";

// ORDER BY has to stay the last clause, because bill_list_first_rows appends its LIMIT to this
// text. The bill id settles the order within a date, so the limited read is a true prefix of the
// full list.
const std::string& bill_list_sql() {
    static const std::string sql =
        sql_concat("SELECT i.business_date, i.invoice_no, ", kCustomerName, ", ", kBillLineCount, ", ", kBillDiscount,
                   ", i.tax_paisa, i.total_paisa, i.paid_paisa, i.credit_paisa, COALESCE(u.name, '') "
                   "FROM invoices i LEFT JOIN customers c ON c.id = i.customer_id LEFT JOIN users u ON u.id = "
                   "i.created_by "
                   "WHERE ",
                   kInvoiceFilter, " ORDER BY i.business_date, i.id");
    return sql;
}

}  // namespace

Result<std::vector<report_table::Row>> bill_list_rows(db::Db& db, const ReportFilter& filter,
                                                      const std::vector<report_table::Column>& columns) {
    TDM_REQUIRES_LOCK(db);
    return read_report_cells(db, bill_list_sql(), filter, columns);
}

// The date index hands the bills over in the list's order, so the read stops after `limit` bills.
Result<std::vector<report_table::Row>> bill_list_first_rows(db::Db& db, const ReportFilter& filter,
                                                            const std::vector<report_table::Column>& columns,
                                                            std::int64_t limit) {
    TDM_REQUIRES_LOCK(db);
    // The limit is a bound parameter and not part of the text, so one static string serves every
    // limit.
    static const std::string sql = bill_list_sql() + " LIMIT :limit";
    return read_report_cells(db, sql, filter, columns, limit);
}

// The customer and creator joins of the list match at most one row each, so the bills alone count.
Result<BillListSums> bill_list_sums(db::Db& db, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    // Only alias i exists in this FROM, so kInvoiceFilter must not come to depend on the customers
    // or users join that the list has.
    static const std::string sql =
        sql_concat("SELECT COUNT(*), SUM(", kBillLineCount, "), SUM(", kBillDiscount,
                   "), SUM(i.tax_paisa), SUM(i.total_paisa), SUM(i.paid_paisa), SUM(i.credit_paisa) FROM invoices i "
                   "WHERE ",
                   kInvoiceFilter);
    const auto values = TRY(query_int_row(db, sql, filter));
    // There must be one value per result column, seven here; the check keeps the indexing below in
    // range. Adding a sum means changing the SELECT, this number and the initialiser together.
    if (values.size() != 7) return AppError::database("bill list sums: no row");
    // Aggregate initialisation follows the declaration order of BillListSums, which the SELECT
    // list mirrors: bills, items, discount, tax, total, paid, credit.
    return BillListSums{values[0], values[1], values[2], values[3], values[4], values[5], values[6]};
}

Result<BillListSums> bill_list_sums_but_lines(db::Db& db, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    static const std::string sql =
        sql_concat("SELECT COUNT(*), SUM(", kBillDiscount,
                   "), SUM(i.tax_paisa), SUM(i.total_paisa), SUM(i.paid_paisa), SUM(i.credit_paisa) FROM invoices i "
                   "WHERE ",
                   kInvoiceFilter);
    const auto values = TRY(query_int_row(db, sql, filter));
    if (values.size() != 6) return AppError::database("bill list sums: no row");
    // The literal 0 stands in for items, so the values shift by one against bill_list_sums:
    // values[1] is the discount here but the line count there.
    return BillListSums{values[0], 0, values[1], values[2], values[3], values[4], values[5]};
}

Result<std::vector<report_table::Row>> customer_sales_rows(db::Db& db, const ReportFilter& filter,
                                                           const std::vector<report_table::Column>& columns) {
    TDM_REQUIRES_LOCK(db);
    // GROUP BY treats all NULL customer ids as one group, which is how the walk-in bills end up in
    // a single row. Grouping by id and not by name keeps two customers with the same name apart.
    static const std::string sql =
        sql_concat("SELECT COALESCE(c.name, 'Walk-in'), COALESCE(c.phone, ''), COUNT(*), SUM(i.total_paisa), "
                   "SUM(i.paid_paisa), SUM(i.credit_paisa), MAX(i.business_date) "
                   "FROM invoices i LEFT JOIN customers c ON c.id = i.customer_id WHERE ",
                   kInvoiceFilter, " GROUP BY i.customer_id ORDER BY SUM(i.total_paisa) DESC");
    return read_report_cells(db, sql, filter, columns);
}

Result<std::vector<report_table::Row>> tax_register_rows(db::Db& db, const ReportFilter& filter,
                                                         const std::vector<report_table::Column>& columns) {
    TDM_REQUIRES_LOCK(db);
    // The taxable amount is derived as total less tax: a total of 11800 with tax of 1800 gives
    // 10000. The test is <> 0 and not > 0, so a bill with negative tax would be listed too.
    static const std::string sql =
        sql_concat("SELECT i.business_date, i.invoice_no, COALESCE(i.gst_invoice_no, ''), ", kCustomerName,
                   ", COALESCE(c.ntn, ''), COALESCE(c.gst_number, ''), i.total_paisa - i.tax_paisa, i.tax_paisa, "
                   "i.total_paisa "
                   "FROM invoices i LEFT JOIN customers c ON c.id = i.customer_id WHERE ",
                   kInvoiceFilter, " AND i.tax_paisa <> 0 ORDER BY i.business_date, i.id");
    return read_report_cells(db, sql, filter, columns);
}

Result<std::vector<report_table::Row>> credit_note_rows(db::Db& db, const ReportFilter& filter,
                                                        const std::vector<report_table::Column>& columns) {
    TDM_REQUIRES_LOCK(db);
    // Driven by returns, with the invoice and customer left-joined, so a credit note without
    // either still appears with ''. The customer is the one on the credit note, not the one on the
    // invoice.
    static const std::string sql =
        sql_concat("SELECT r.business_date, r.return_no, COALESCE(i.invoice_no, ''), COALESCE(c.name, ''), "
                   "r.refund_method, "
                   "r.tax_paisa, r.total_paisa FROM returns r LEFT JOIN invoices i ON i.id = r.invoice_id "
                   "LEFT JOIN customers c ON c.id = r.customer_id WHERE ",
                   kReturnFilter, " ORDER BY r.business_date, r.id");
    return read_report_cells(db, sql, filter, columns);
}

Result<std::vector<BillDiscounts>> bill_discounts(db::Db& db, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    // The sixth column merges two discounts: a coupon of 500 and loyalty of 200 read as 700. Line
    // discounts are not selected; they come from line_discounts_per_bill, and the invoice id
    // selected first is the key that pairs the two reads.
    static const std::string sql = sql_concat(
        "SELECT i.id, i.business_date, i.invoice_no, ", kCustomerName,
        ", i.invoice_discount_paisa, i.coupon_discount_paisa + i.loyalty_discount_paisa, COALESCE(u.name, '') "
        "FROM invoices i LEFT JOIN customers c ON c.id = i.customer_id LEFT JOIN users u ON u.id = i.created_by "
        "WHERE ",
        kInvoiceFilter, " ORDER BY i.business_date, i.id");
    auto stmt = TRY(prepare_report(db, sql, filter));
    std::vector<BillDiscounts> bills;
    while (TRY(stmt.step())) {
        // The reader hands out columns from left to right, so these assignments must keep the
        // order of the SELECT list. Swapping two reads of the same type would swap their values
        // without a type error.
        db::RowReader r(stmt);
        BillDiscounts bill;
        bill.invoiceId = r.integer();
        bill.date = r.text();
        bill.invoiceNo = r.text();
        bill.customer = r.text();
        bill.invoiceDiscountPaisa = r.integer();
        bill.otherDiscountPaisa = r.integer();
        bill.by = r.text();
        TRY(r.done("bill discounts"));
        bills.push_back(std::move(bill));
    }
    return bills;
}

// A line charged at its catalogue price adds 0 of itemised discount, so its two rounded products
// are not computed.
Result<std::unordered_map<std::int64_t, LineDiscounts>> line_discounts_per_bill(db::Db& db,
                                                                                const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    // Falls back to qty_milli only where sale_qty_milli is NULL; a stored 0 is kept.
    static const std::string q = "COALESCE(it.sale_qty_milli, it.qty_milli)";
    // Each product is rounded before the subtraction, so the result can differ from rounding the
    // difference: with rounding to nearest, 10.4 and 9.6 both become 10 and give 0, while their
    // difference of 0.8 would give 1. A charged price above the unit price gives a negative
    // amount, and a NULL price makes the comparison NULL, which falls to ELSE 0.
    static const std::string sql = sql_concat(
        "SELECT it.invoice_id, CASE WHEN it.unit_price_paisa <> it.charged_price_paisa THEN ",
        rounded_product_sql(q, "it.unit_price_paisa"), " - ", rounded_product_sql(q, "it.charged_price_paisa"),
        " ELSE 0 END, it.line_discount_paisa FROM invoice_items it JOIN invoices i ON i.id = it.invoice_id WHERE ",
        kInvoiceFilter);
    auto stmt = TRY(prepare_report(db, sql, filter));
    std::unordered_map<std::int64_t, LineDiscounts> by_bill;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        const auto invoice_id = r.integer();
        const auto itemized = r.integer();
        const auto own = r.integer();
        TRY(r.done("line discounts"));
        // operator[] creates a zeroed entry at a bill's first line and finds it again for later
        // ones, so the rows need no order and the statement sets none.
        auto& sums = by_bill[invoice_id];
        // The first sum to overflow ends the whole read with an error, so a partly added or
        // wrapped entry never reaches the caller.
        if (!add_checked(sums.itemized, itemized) || !add_checked(sums.own, own)) {
            return AppError::database("report: integer overflow");
        }
    }
    return by_bill;
}

}  // namespace tdm::repo
