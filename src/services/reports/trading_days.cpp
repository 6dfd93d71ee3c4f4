/*
 * Merges the results of six per-day queries into one map keyed by date, and adds up runs of those
 * days. A date that none of the queries returned has no entry, so callers must allow for missing
 * days.
 */
#include "services/reports/trading_days.h"

#include "db/contracts.h"
#include "db/repo/reports/trading_day_sums.h"

namespace tdm::reports {

namespace {

using Days = std::map<std::string, TradingFigures>;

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
    TDM_REQUIRES_LOCK(db);
    Days days;
    for (const auto& day : TRY(repo::invoice_sums_by_day(db, filter))) {
        // Indexing creates the day on first use, so a day with only returns or expenses still gets
        // an entry.
        auto& d = days[day.date];
        d.invoices = day.count;
        d.salesPaisa = day.totalPaisa;
        d.taxPaisa = day.taxPaisa;
    }
    // Assigns instead of adding, so the query must give one row per date.
    for (const auto& day : TRY(repo::line_cost_by_day(db, filter))) days[day.date].cogsPaisa = day.value;
    for (const auto& day : TRY(repo::return_sums_by_day(db, filter))) {
        auto& d = days[day.date];
        d.returns = day.count;
        d.returnsPaisa = day.totalPaisa;
        d.returnsTaxPaisa = day.taxPaisa;
    }
    for (const auto& day : TRY(repo::return_cost_by_day(db, filter))) days[day.date].returnsCostPaisa = day.value;
    for (const auto& day : TRY(repo::expenses_by_day(db, filter))) days[day.date].expensesPaisa = day.value;
    for (const auto& day : TRY(repo::other_revenue_by_day(db, filter))) days[day.date].otherRevenuePaisa = day.value;
    return days;
}

// Both ends count. Dates are compared as text, so their text order must be date order, as with
// 2024-01-31 before 2024-02-01; a start after the end adds no days.
TradingFigures trading_between(const Days& days, const std::string& from, const std::string& to) {
    TradingFigures sum;
    for (auto day = days.lower_bound(from); day != days.end() && day->first <= to; ++day) sum += day->second;
    return sum;
}

}  // namespace tdm::reports
