// Sales reports: the bill list, sales by day, by category, item, brand and customer, the discount
// and tax registers and the credit-note list. Only live invoices and credit notes count, each as
// it was written (a credit note does not reduce its invoice here).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "db/repo/reports/sales_line_days.h"
#include "db/repo/reports/sales_report_rows.h"
#include "services/reports/grouped_rows.h"
#include "services/reports/kept_runs.h"
#include "services/reports/product_sales.h"
#include "services/reports/report_dates.h"
#include "services/reports/report_def.h"
#include "services/reports/sliced_read.h"
#include "services/reports/trading_days.h"

namespace tdm::reports {

using report_table::ColKind;
using report_table::Column;
using report_table::ReportId;

namespace {

std::vector<Column> bill_list_columns() {
    return {plain("date", ColKind::date),      plain("invoice", ColKind::text),      plain("customer", ColKind::text),
            totalled("items", ColKind::count), totalled("discount", ColKind::money), totalled("tax", ColKind::money),
            totalled("total", ColKind::money), totalled("paid", ColKind::money),     totalled("credit", ColKind::money),
            plain("by", ColKind::text)};
}

Result<Table> sales_rows(db::Db& db, const repo::ReportFilter& filter) {
    return read_table(db, filter, &repo::bill_list_rows, bill_list_columns());
}

Result<void> add_bill_list_sums(repo::BillListSums& sums, const repo::BillListSums& more) {
    if (!repo::add_within_range(sums, more)) return db::sqlite_error(SQLITE_ERROR, "integer overflow");
    return {};
}

// A year's bill list runs to over a hundred thousand rows: its first rows are read through the
// date index and its totals from one aggregate over the bills, a long period's in slices at once.
// Counting a year's lines bill by bill costs three times reading the bills, so they are counted
// from the lines kept per year and day (kept_runs.h) unless the filter restricts what those rows do
// not keep apart.
Result<TableTop> sales_first_rows(db::Db& db, const repo::ReportFilter& filter, std::size_t count) {
    TableTop top;
    top.table.columns = bill_list_columns();
    top.table.rows = TRY(repo::bill_list_first_rows(db, filter, top.table.columns, static_cast<std::int64_t>(count)));
    const bool counts_kept_lines = !(filter.customerId || filter.userId || filter.staffId);
    const auto read_sums = counts_kept_lines ? &repo::bill_list_sums_but_lines : &repo::bill_list_sums;
    auto sums =
        TRY(read_in_slices<repo::BillListSums>(db, TRY(reading_slices(db, filter)), read_sums, &add_bill_list_sums));
    if (counts_kept_lines) sums.items = TRY(repo::kept_line_count(db, kept_runs(filter)));
    top.rowCount = sums.bills;
    top.sums = {0, 0, 0, sums.items, sums.discount, sums.tax, sums.total, sums.paid, sums.credit, 0};
    return top;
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
    return grouped_sales_rows(db, filter, repo::kLinesByCategory, "category");
}

Result<Table> brands_rows(db::Db& db, const repo::ReportFilter& filter) {
    return grouped_sales_rows(db, filter, repo::kLinesByBrand, "brand");
}

Result<Table> customers_rows(db::Db& db, const repo::ReportFilter& filter) {
    return read_table(db, filter, &repo::customer_sales_rows,
                      {plain("customer", ColKind::text), plain("phone", ColKind::text),
                       totalled("invoices", ColKind::count), totalled("sales", ColKind::money),
                       totalled("paid", ColKind::money), totalled("credit", ColKind::money),
                       plain("lastVisit", ColKind::date)});
}

// The stored invoice line_discount_paisa already holds the itemised discounts, so the
// `lineDiscount` column shows only the lines' own discounts and each itemised discount is counted
// once in the total.
Result<Table> discounts_rows(db::Db& db, const repo::ReportFilter& filter) {
    auto by_bill = TRY(repo::line_discounts_per_bill(db, filter));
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
    for (auto& bill : TRY(repo::bill_discounts(db, filter))) {
        auto found = by_bill.find(bill.invoiceId);
        const repo::LineDiscounts lines = found == by_bill.end() ? repo::LineDiscounts{} : found->second;
        const std::int64_t invoice_discount = bill.invoiceDiscountPaisa;
        const std::int64_t other = bill.otherDiscountPaisa;
        table.rows.push_back(
            {text_cell(std::move(bill.date)), text_cell(std::move(bill.invoiceNo)), text_cell(std::move(bill.customer)),
             value_cell(lines.itemized), value_cell(lines.own), value_cell(invoice_discount), value_cell(other),
             value_cell(lines.itemized + lines.own + invoice_discount + other), text_cell(std::move(bill.by))});
    }
    table.rows = drop_zero_rows(std::move(table.rows));
    return table;
}

Result<Table> tax_rows(db::Db& db, const repo::ReportFilter& filter) {
    return read_table(db, filter, &repo::tax_register_rows,
                      {plain("date", ColKind::date), plain("invoice", ColKind::text), plain("gstNo", ColKind::text),
                       plain("customer", ColKind::text), plain("ntn", ColKind::text), plain("strn", ColKind::text),
                       totalled("taxable", ColKind::money), totalled("tax", ColKind::money),
                       totalled("total", ColKind::money)});
}

Result<Table> returns_rows(db::Db& db, const repo::ReportFilter& filter) {
    return read_table(db, filter, &repo::credit_note_rows,
                      {plain("date", ColKind::date), plain("creditNote", ColKind::text),
                       plain("invoice", ColKind::text), plain("customer", ColKind::text),
                       plain("refundMethod", ColKind::text), totalled("tax", ColKind::money),
                       totalled("total", ColKind::money)});
}

}  // namespace

void register_sales_reports(ReportRegistry& registry) {
    registry.add(ReportId::sales, &sales_rows);
    registry.add_first_rows(ReportId::sales, &sales_first_rows);
    registry.add(ReportId::daily, &daily_rows);
    registry.add(ReportId::categories, &categories_rows);
    registry.add(ReportId::products, &product_sales_rows);
    registry.add_first_rows(ReportId::products, &product_sales_first_rows);
    registry.add(ReportId::brands, &brands_rows);
    registry.add(ReportId::customers, &customers_rows);
    registry.add(ReportId::discounts, &discounts_rows);
    registry.add(ReportId::tax, &tax_rows);
    registry.add(ReportId::returns, &returns_rows);
}

}  // namespace tdm::reports
