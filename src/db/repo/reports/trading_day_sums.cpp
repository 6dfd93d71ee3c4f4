/*
 * Sums invoices, line costs, credit notes, returned cost, expenses and other revenue per business
 * date. Each public function checks the lock and hands its own statement to one of two shared
 * readers: one for a count with total and tax, one for a single value. Both readers take columns
 * by position, so a statement has to select the date first and then the figures in the order its
 * reader expects. The document statements are put together from shared filter fragments, while the
 * expense and revenue statements carry only the date range.
 */
#include "db/repo/reports/trading_day_sums.h"

#include <string_view>

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

// Each statement yields the date first and then its figures; the invoice statements walk the date
// index, so their grouping needs no sort.
const std::string kInvoices =
    sql_concat("SELECT i.business_date, COUNT(*), SUM(i.total_paisa), SUM(i.tax_paisa) FROM invoices i WHERE ",
               kInvoiceFilter, " GROUP BY i.business_date");

// Cost of goods sold as the period summary reads it: stock-product lines at their stored cost.
const std::string kLineCost =
    sql_concat("SELECT i.business_date, SUM(", rounded_product_sql("it.qty_milli", "it.cost_paisa"),
               ") FILTER (WHERE it.kind = 'product') FROM invoice_items it JOIN invoices i ON i.id = it.invoice_id "
               "WHERE ",
               kInvoiceFilter, " AND ", line_product_filter_sql(), " GROUP BY i.business_date");

// Must select the same four columns in the same order as kInvoices, since read_document_days reads
// both.
const std::string kReturns =
    sql_concat("SELECT r.business_date, COUNT(*), SUM(r.total_paisa), SUM(r.tax_paisa) FROM returns r WHERE ",
               kReturnFilter, " GROUP BY r.business_date");

// The quantity comes from the return line, but cost and kind come from the invoice line it points
// to; the inner join leaves out return lines without one. Kind is tested in WHERE here, so a date
// with no restocked product lines yields no row, whereas the FILTER in kLineCost keeps such a date
// with a NULL sum.
const std::string kReturnCost =
    sql_concat("SELECT r.business_date, SUM(", rounded_product_sql("ri.qty_milli", "it.cost_paisa"),
               ") FROM return_items ri JOIN returns r ON r.id = ri.return_id JOIN invoice_items it ON it.id = "
               "ri.invoice_item_id "
               "WHERE ",
               kReturnFilter, " AND ri.restock = 1 AND it.kind = 'product' GROUP BY r.business_date");

// Names only :from and :to, so no customer, user or staff restriction narrows the sum.
constexpr std::string_view kExpenses = "SELECT business_date, SUM(amount_paisa) FROM expenses WHERE deleted_at IS NULL "
                                       "AND business_date BETWEEN :from AND :to GROUP BY business_date";

constexpr std::string_view kRevenues = "SELECT business_date, SUM(amount_paisa) FROM revenues WHERE deleted_at IS NULL "
                                       "AND business_date BETWEEN :from AND :to GROUP BY business_date";

// Columns are read in the order date, count, total, tax. A row that done() rejects ends the call
// with its error, so a partial list is never returned.
Result<std::vector<DayDocumentSums>> read_document_days(db::Db& db, std::string_view sql, const ReportFilter& filter) {
    auto stmt = TRY(prepare_report(db, sql, filter));
    std::vector<DayDocumentSums> days;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        DayDocumentSums day;
        day.date = r.text();
        day.count = r.opt_integer().value_or(0);
        day.totalPaisa = r.opt_integer().value_or(0);
        day.taxPaisa = r.opt_integer().value_or(0);
        TRY(r.done("documents per day"));
        days.push_back(std::move(day));
    }
    return days;
}

Result<std::vector<DayValue>> read_value_days(db::Db& db, std::string_view sql, const ReportFilter& filter) {
    auto stmt = TRY(prepare_report(db, sql, filter));
    std::vector<DayValue> days;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        DayValue day;
        day.date = r.text();
        // SUM is NULL when no row of the group passes, as on a date whose invoices hold only
        // non-product lines; it reads as 0.
        day.value = r.opt_integer().value_or(0);
        TRY(r.done("sums per day"));
        days.push_back(std::move(day));
    }
    return days;
}

}  // namespace

Result<std::vector<DayDocumentSums>> invoice_sums_by_day(db::Db& db, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    return read_document_days(db, kInvoices, filter);
}

Result<std::vector<DayValue>> line_cost_by_day(db::Db& db, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    return read_value_days(db, kLineCost, filter);
}

Result<std::vector<DayDocumentSums>> return_sums_by_day(db::Db& db, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    return read_document_days(db, kReturns, filter);
}

Result<std::vector<DayValue>> return_cost_by_day(db::Db& db, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    return read_value_days(db, kReturnCost, filter);
}

Result<std::vector<DayValue>> expenses_by_day(db::Db& db, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    return read_value_days(db, kExpenses, filter);
}

Result<std::vector<DayValue>> other_revenue_by_day(db::Db& db, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    return read_value_days(db, kRevenues, filter);
}

}  // namespace tdm::repo
