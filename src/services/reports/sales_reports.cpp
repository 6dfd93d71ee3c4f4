// Sales reports: the bill list, sales by day, by category, item, brand and customer, the discount
// and tax registers and the credit-note list. Only live invoices and credit notes count, each as
// it was written (a credit note does not reduce its invoice here).
#include <cstdint>
#include <string>
#include <unordered_map>

#include "services/reports/grouped_rows.h"
#include "services/reports/report_dates.h"
#include "services/reports/report_def.h"
#include "services/reports/trading_days.h"

namespace tdm::reports {

namespace {

using repo::kInvoiceFilter;
using repo::kReturnFilter;

using repo::sql_concat;

constexpr const char* kCustomerName = "COALESCE(c.name, NULLIF(i.walkin_name, ''), '')";

Result<Table> sales_rows(db::Db& db, const repo::ReportFilter& filter) {
    static const std::string sql = sql_concat(
        "SELECT i.business_date, i.invoice_no, ", kCustomerName,
        ", (SELECT COUNT(*) FROM invoice_items it WHERE it.invoice_id = i.id), "
        "i.line_discount_paisa + i.invoice_discount_paisa + i.coupon_discount_paisa + i.loyalty_discount_paisa, "
        "i.tax_paisa, i.total_paisa, i.paid_paisa, i.credit_paisa, COALESCE(u.name, '') "
        "FROM invoices i LEFT JOIN customers c ON c.id = i.customer_id LEFT JOIN users u ON u.id = i.created_by "
        "WHERE ",
        kInvoiceFilter, " ORDER BY i.business_date, i.id");
    return query_table(db, sql, filter,
                       {plain("date", ColKind::date), plain("invoice", ColKind::text),
                        plain("customer", ColKind::text), totalled("items", ColKind::count),
                        totalled("discount", ColKind::money), totalled("tax", ColKind::money),
                        totalled("total", ColKind::money), totalled("paid", ColKind::money),
                        totalled("credit", ColKind::money), plain("by", ColKind::text)});
}

// One grouped statement per figure instead of one period summary per day: the same figures, the
// days read from the filter so that only well-formed dates of the period are shown.
Result<Table> daily_rows(db::Db& db, const repo::ReportFilter& filter) {
    Table table;
    table.columns = {plain("date", ColKind::date),         totalled("invoices", ColKind::count),
                     totalled("sales", ColKind::money),    totalled("returns", ColKind::money),
                     totalled("tax", ColKind::money),      totalled("revenue", ColKind::money),
                     totalled("cost", ColKind::money),     totalled("grossProfit", ColKind::money),
                     totalled("expenses", ColKind::money), totalled("netProfit", ColKind::money)};
    auto figures = TRY(trading_by_day(db, filter));
    for (auto& day : TRY(filter_days(filter))) {
        auto found = figures.find(day);
        if (found == figures.end() || !found->second.had_business()) continue;
        const auto& d = found->second;
        table.rows.push_back({text_cell(std::move(day)), value_cell(d.invoices), value_cell(d.salesPaisa),
                              value_cell(d.returnsPaisa), value_cell(d.taxPaisa), value_cell(d.revenue()),
                              value_cell(d.cost()), value_cell(d.gross_profit()), value_cell(d.expensesPaisa),
                              value_cell(d.net_profit())});
    }
    return table;
}

Result<Table> categories_rows(db::Db& db, const repo::ReportFilter& filter) {
    return grouped_sales_rows(db, filter,
                              "COALESCE(pc.name, cat.name, CASE WHEN it.kind = 'free_service' THEN 'Free services' END)",
                              "LEFT JOIN categories cat ON cat.id = p.category_id "
                              "LEFT JOIN categories pc ON pc.id = cat.parent_id",
                              "", "category");
}

Result<Table> products_rows(db::Db& db, const repo::ReportFilter& filter) {
    return grouped_sales_rows(
        db, filter,
        "COALESCE(p.name || CASE WHEN p.code <> '' THEN ' (' || p.code || ')' ELSE '' END, it.description)", "", "",
        "product");
}

Result<Table> brands_rows(db::Db& db, const repo::ReportFilter& filter) {
    return grouped_sales_rows(db, filter, "b.name", "LEFT JOIN brands b ON b.id = p.brand_id", "", "brand");
}

Result<Table> customers_rows(db::Db& db, const repo::ReportFilter& filter) {
    static const std::string sql = sql_concat(
        "SELECT COALESCE(c.name, 'Walk-in'), COALESCE(c.phone, ''), COUNT(*), SUM(i.total_paisa), "
        "SUM(i.paid_paisa), SUM(i.credit_paisa), MAX(i.business_date) "
        "FROM invoices i LEFT JOIN customers c ON c.id = i.customer_id WHERE ",
        kInvoiceFilter, " GROUP BY i.customer_id ORDER BY SUM(i.total_paisa) DESC");
    return query_table(db, sql, filter,
                       {plain("customer", ColKind::text), plain("phone", ColKind::text),
                        totalled("invoices", ColKind::count), totalled("sales", ColKind::money),
                        totalled("paid", ColKind::money), totalled("credit", ColKind::money),
                        plain("lastVisit", ColKind::date)});
}

struct LineDiscounts {
    std::int64_t itemized = 0;
    std::int64_t own = 0;
};

// Each invoice's itemised discount and its lines' own discounts, by invoice id, from one pass over
// the period's lines (a look-up per invoice costs more). A line charged at its catalogue price
// adds 0 of itemised discount, so its two rounded products are not computed.
Result<std::unordered_map<std::int64_t, LineDiscounts>> line_discounts(db::Db& db, const repo::ReportFilter& filter) {
    static const std::string q = "COALESCE(it.sale_qty_milli, it.qty_milli)";
    static const std::string sql = sql_concat(
        "SELECT it.invoice_id, CASE WHEN it.unit_price_paisa <> it.charged_price_paisa THEN ",
        repo::rounded_product_sql(q, "it.unit_price_paisa"), " - ",
        repo::rounded_product_sql(q, "it.charged_price_paisa"), " ELSE 0 END, it.line_discount_paisa FROM invoice_items it JOIN invoices i ON i.id = it.invoice_id WHERE ",
        kInvoiceFilter);
    auto stmt = TRY(repo::prepare_report(db, sql, filter));
    std::unordered_map<std::int64_t, LineDiscounts> by_invoice;
    while (TRY(stmt.step())) {
        auto& sums = by_invoice[stmt.get_int(0)];
        if (!add_checked(sums.itemized, stmt.get_int(1)) || !add_checked(sums.own, stmt.get_int(2))) {
            return AppError::database("report: integer overflow");
        }
    }
    return by_invoice;
}

// The stored invoice line_discount_paisa already holds the itemised discounts, so the
// `lineDiscount` column shows only the lines' own discounts and each itemised discount is counted
// once in the total.
Result<Table> discounts_rows(db::Db& db, const repo::ReportFilter& filter) {
    static const std::string sql = sql_concat(
        "SELECT i.id, i.business_date, i.invoice_no, ", kCustomerName,
        ", i.invoice_discount_paisa, i.coupon_discount_paisa + i.loyalty_discount_paisa, COALESCE(u.name, '') "
        "FROM invoices i LEFT JOIN customers c ON c.id = i.customer_id LEFT JOIN users u ON u.id = i.created_by "
        "WHERE ",
        kInvoiceFilter, " ORDER BY i.business_date, i.id");
    auto by_invoice = TRY(line_discounts(db, filter));
    Table table;
    table.columns = {plain("date", ColKind::date),
                     plain("invoice", ColKind::text),
                     plain("customer", ColKind::text),
                     totalled("itemized", ColKind::money),
                     totalled("lineDiscount", ColKind::money),
                     totalled("invoiceDiscount", ColKind::money),
                     totalled("otherDiscount", ColKind::money),
                     totalled("discount", ColKind::money),
                     plain("by", ColKind::text)};
    auto stmt = TRY(repo::prepare_report(db, sql, filter));
    while (TRY(stmt.step())) {
        auto found = by_invoice.find(stmt.get_int(0));
        const LineDiscounts lines = found == by_invoice.end() ? LineDiscounts{} : found->second;
        const std::int64_t invoice_discount = stmt.get_int(4);
        const std::int64_t other = stmt.get_int(5);
        table.rows.push_back({text_cell(stmt.get_text(1)), text_cell(stmt.get_text(2)), text_cell(stmt.get_text(3)),
                              value_cell(lines.itemized), value_cell(lines.own), value_cell(invoice_discount),
                              value_cell(other), value_cell(lines.itemized + lines.own + invoice_discount + other),
                              text_cell(stmt.get_text(6))});
    }
    table.rows = drop_zero_rows(std::move(table.rows));
    return table;
}

Result<Table> tax_rows(db::Db& db, const repo::ReportFilter& filter) {
    static const std::string sql = sql_concat(
        "SELECT i.business_date, i.invoice_no, COALESCE(i.gst_invoice_no, ''), ", kCustomerName,
        ", COALESCE(c.ntn, ''), COALESCE(c.gst_number, ''), i.total_paisa - i.tax_paisa, i.tax_paisa, i.total_paisa "
        "FROM invoices i LEFT JOIN customers c ON c.id = i.customer_id WHERE ",
        kInvoiceFilter, " AND i.tax_paisa <> 0 ORDER BY i.business_date, i.id");
    return query_table(db, sql, filter,
                       {plain("date", ColKind::date), plain("invoice", ColKind::text), plain("gstNo", ColKind::text),
                        plain("customer", ColKind::text), plain("ntn", ColKind::text), plain("strn", ColKind::text),
                        totalled("taxable", ColKind::money), totalled("tax", ColKind::money),
                        totalled("total", ColKind::money)});
}

Result<Table> returns_rows(db::Db& db, const repo::ReportFilter& filter) {
    static const std::string sql = sql_concat(
        "SELECT r.business_date, r.return_no, COALESCE(i.invoice_no, ''), COALESCE(c.name, ''), r.refund_method, "
        "r.tax_paisa, r.total_paisa FROM returns r LEFT JOIN invoices i ON i.id = r.invoice_id "
        "LEFT JOIN customers c ON c.id = r.customer_id WHERE ",
        kReturnFilter, " ORDER BY r.business_date, r.id");
    return query_table(db, sql, filter,
                       {plain("date", ColKind::date), plain("creditNote", ColKind::text),
                        plain("invoice", ColKind::text), plain("customer", ColKind::text),
                        plain("refundMethod", ColKind::text), totalled("tax", ColKind::money),
                        totalled("total", ColKind::money)});
}

}  // namespace

void register_sales_reports(ReportRegistry& registry) {
    registry.add(ReportId::sales, &sales_rows);
    registry.add(ReportId::daily, &daily_rows);
    registry.add(ReportId::categories, &categories_rows);
    registry.add(ReportId::products, &products_rows);
    registry.add(ReportId::brands, &brands_rows);
    registry.add(ReportId::customers, &customers_rows);
    registry.add(ReportId::discounts, &discounts_rows);
    registry.add(ReportId::tax, &tax_rows);
    registry.add(ReportId::returns, &returns_rows);
}

}  // namespace tdm::reports
