#include "services/reports/trading_days.h"

#include <string_view>

namespace tdm::reports {

namespace {

using repo::kInvoiceFilter;
using repo::kReturnFilter;
using repo::sql_concat;

using Days = std::map<std::string, TradingFigures>;

// Each statement yields the date first and then the figures that fill(...) stores; the invoice
// statements walk the date index, so their grouping needs no sort.
const std::string kInvoices = sql_concat(
    "SELECT i.business_date, COUNT(*), SUM(i.total_paisa), SUM(i.tax_paisa) FROM invoices i WHERE ", kInvoiceFilter,
    " GROUP BY i.business_date");

// Cost of goods sold as the period summary reads it: stock-product lines at their stored cost.
const std::string kLineCost = sql_concat(
    "SELECT i.business_date, SUM(", repo::rounded_product_sql("it.qty_milli", "it.cost_paisa"),
    ") FILTER (WHERE it.kind = 'product') FROM invoice_items it JOIN invoices i ON i.id = it.invoice_id WHERE ",
    kInvoiceFilter, " AND ", repo::line_product_filter_sql(), " GROUP BY i.business_date");

const std::string kReturns = sql_concat(
    "SELECT r.business_date, COUNT(*), SUM(r.total_paisa), SUM(r.tax_paisa) FROM returns r WHERE ", kReturnFilter,
    " GROUP BY r.business_date");

const std::string kReturnCost = sql_concat(
    "SELECT r.business_date, SUM(", repo::rounded_product_sql("ri.qty_milli", "it.cost_paisa"),
    ") FROM return_items ri JOIN returns r ON r.id = ri.return_id JOIN invoice_items it ON it.id = ri.invoice_item_id "
    "WHERE ",
    kReturnFilter, " AND ri.restock = 1 AND it.kind = 'product' GROUP BY r.business_date");

constexpr std::string_view kExpenses =
    "SELECT business_date, SUM(amount_paisa) FROM expenses WHERE deleted_at IS NULL "
    "AND business_date BETWEEN :from AND :to GROUP BY business_date";

constexpr std::string_view kRevenues =
    "SELECT business_date, SUM(amount_paisa) FROM revenues WHERE deleted_at IS NULL "
    "AND business_date BETWEEN :from AND :to GROUP BY business_date";

// Runs one grouped statement and hands each date's figures (columns 1.., NULL read as 0) to `fill`.
template <typename Fill>
Result<void> read_days(db::Db& db, std::string_view sql, const repo::ReportFilter& filter, Days& days, Fill fill) {
    auto stmt = TRY(repo::prepare_report(db, sql, filter));
    while (TRY(stmt.step())) {
        auto value = [&](int col) { return stmt.is_null(col) ? std::int64_t{0} : stmt.get_int(col); };
        fill(days[stmt.get_text(0)], value);
    }
    return {};
}

}  // namespace

TradingFigures& TradingFigures::operator+=(const TradingFigures& other) {
    invoices += other.invoices;
    salesPaisa += other.salesPaisa;
    taxPaisa += other.taxPaisa;
    returns += other.returns;
    returnsPaisa += other.returnsPaisa;
    returnsTaxPaisa += other.returnsTaxPaisa;
    cogsPaisa += other.cogsPaisa;
    returnsCostPaisa += other.returnsCostPaisa;
    otherRevenuePaisa += other.otherRevenuePaisa;
    expensesPaisa += other.expensesPaisa;
    return *this;
}

Result<Days> trading_by_day(db::Db& db, const repo::ReportFilter& filter) {
    Days days;
    TRY(read_days(db, kInvoices, filter, days, [](TradingFigures& d, auto value) {
        d.invoices = value(1);
        d.salesPaisa = value(2);
        d.taxPaisa = value(3);
    }));
    TRY(read_days(db, kLineCost, filter, days, [](TradingFigures& d, auto value) { d.cogsPaisa = value(1); }));
    TRY(read_days(db, kReturns, filter, days, [](TradingFigures& d, auto value) {
        d.returns = value(1);
        d.returnsPaisa = value(2);
        d.returnsTaxPaisa = value(3);
    }));
    TRY(read_days(db, kReturnCost, filter, days,
                  [](TradingFigures& d, auto value) { d.returnsCostPaisa = value(1); }));
    TRY(read_days(db, kExpenses, filter, days, [](TradingFigures& d, auto value) { d.expensesPaisa = value(1); }));
    TRY(read_days(db, kRevenues, filter, days,
                  [](TradingFigures& d, auto value) { d.otherRevenuePaisa = value(1); }));
    return days;
}

TradingFigures trading_between(const Days& days, const std::string& from, const std::string& to) {
    TradingFigures sum;
    for (auto day = days.lower_bound(from); day != days.end() && day->first <= to; ++day) sum += day->second;
    return sum;
}

}  // namespace tdm::reports
