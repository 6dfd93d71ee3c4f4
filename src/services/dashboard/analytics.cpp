/*
 * Builds the analytics of a date range by cutting it at month ends, running the same summary reads
 * on each piece, then reading the customers, totals and brands for the whole range. read_analytics
 * checks the raw date strings first; what follows works on parsed days and turns them back into
 * text for the queries. Any read that fails ends the call through TRY, so no partly filled result
 * comes back.
 */
#include "services/dashboard/analytics.h"

#include <algorithm>
#include <cstdio>

#include "db/contracts.h"
#include "services/reports/engine.h"
#include "services/reports/period_summary.h"
#include "services/reports/report_dates.h"

namespace tdm::dashboard {

namespace {

using Day = date::sys_days;

repo::ReportFilter period(std::string from, std::string to) {
    repo::ReportFilter filter;
    filter.dateFrom = std::move(from);
    filter.dateTo = std::move(to);
    return filter;
}

std::string text_of(Day day) { return reports::report_date_text(date::year_month_day{day}); }

std::string month_label(Day day) {
    const date::year_month_day ymd{day};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()));
    return text;
}

// The first day of the month after the one holding `day`.
Day next_month(Day day) {
    const date::year_month_day ymd{day};
    // Adding a month carries into the next year, so 2024-12-15 gives 2025-01-01.
    return Day{(ymd.year() / ymd.month() + date::months{1}) / 1};
}

std::int64_t average(std::int64_t sales, std::int64_t invoices) { return invoices == 0 ? 0 : sales / invoices; }

Result<MonthTrend> read_month(db::Db& db, Day start, Day end, bool may_see_cost) {
    const auto filter = period(text_of(start), text_of(end));
    const auto summary = TRY(reports::period_summary(db, filter));
    const auto counts = TRY(repo::customer_counts(db, filter));
    MonthTrend month;
    month.month = month_label(start);
    month.invoices = summary.invoices;
    month.salesPaisa = summary.salesPaisa;
    month.averagePaisa = average(summary.salesPaisa, summary.invoices);
    // Left empty rather than 0, so a hidden profit can't pass for a month without profit.
    if (may_see_cost) month.grossProfitPaisa = summary.grossProfitPaisa;
    month.customers = counts.customers;
    month.newCustomers = counts.subset;
    return month;
}

// From 2024-01-20 to 2024-03-05 the pieces are 20 to 31 January, all of February and 1 to 5 March.
// They never overlap, so no bill date falls in two months.
Result<std::vector<MonthTrend>> read_months(db::Db& db, Day from, Day to, bool may_see_cost) {
    std::vector<MonthTrend> months;
    for (auto start = from; start <= to;) {
        const auto next = next_month(start);
        const auto end = std::min(to, next - date::days{1});
        months.push_back(TRY(read_month(db, start, end, may_see_cost)));
        start = next;
    }
    return months;
}

}  // namespace

Result<Analytics> read_analytics(db::Db& db, const AnalyticsFilter& filter, bool may_see_cost) {
    TDM_REQUIRES_LOCK(db);
    // The range must be one a report accepts; the brands report needs no module and no right, so
    // only its dates are checked.
    TRY(reports::check_report_access(db, report_table::ReportId::brands, period(filter.dateFrom, filter.dateTo), true));
    // The optionals are dereferenced untested, which relies on the check above having refused
    // unreadable dates. Keep that check first.
    const Day from{*reports::parse_report_date(filter.dateFrom)};
    const Day to{*reports::parse_report_date(filter.dateTo)};
    const auto range = period(text_of(from), text_of(to));

    Analytics analytics;
    analytics.dateFrom = range.dateFrom;
    analytics.dateTo = range.dateTo;
    analytics.months = TRY(read_months(db, from, to, may_see_cost));
    analytics.topCustomers = TRY(repo::top_customers(db, range));
    const auto repeat = TRY(repo::repeat_customers(db, range));
    analytics.customers = repeat.customers;
    // Multiplying before dividing keeps the fraction: 3 of 8 customers gives 30000 / 8 = 3750, or
    // 37.50%.
    analytics.repeatRateBp = repeat.customers == 0 ? 0 : repeat.subset * 10000 / repeat.customers;
    const auto summary = TRY(reports::period_summary(db, range));
    analytics.salesPaisa = summary.salesPaisa;
    analytics.averagePaisa = average(summary.salesPaisa, summary.invoices);
    analytics.brands = TRY(reports::build(db, report_table::ReportId::brands, range, may_see_cost));
    return analytics;
}

}  // namespace tdm::dashboard
