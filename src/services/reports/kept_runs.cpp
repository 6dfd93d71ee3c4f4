/*
 * Splits the filter's period by calendar year and turns each part into runs that are either added
 * or taken away. Each year is decided by itself, so one year gives one to three runs, and the runs
 * follow in year order.
 */
#include "services/reports/kept_runs.h"

#include <algorithm>

#include "services/reports/report_dates.h"

namespace tdm::reports {

namespace {

repo::KeptRun run_of(date::sys_days from, date::sys_days to, bool taken_away) {
    return {report_date_text(date::year_month_day{from}), report_date_text(date::year_month_day{to}), taken_away};
}

// The period's days within one calendar year: the year less the days it leaves out, or the days
// themselves, whichever reads fewer days.
void add_year_runs(std::vector<repo::KeptRun>& runs, date::year year, date::sys_days from, date::sys_days to) {
    const date::sys_days first{year / date::January / 1};
    const date::sys_days last{year / date::December / 31};
    const auto inside = (to - from).count() + 1;
    const auto outside = (last - first).count() + 1 - inside;
    // For 2023-03-01 to 2023-11-30, inside is 275 and outside 90, so the whole year is added and
    // 2023-01-01 to 2023-02-28 and 2023-12-01 to 2023-12-31 are taken away. A tie, 183 each in a
    // leap year, reads the days themselves.
    if (outside >= inside) {
        runs.push_back(run_of(from, to, false));
        return;
    }
    runs.push_back(run_of(first, last, false));
    if (from > first) runs.push_back(run_of(first, from - date::days{1}, true));
    if (to < last) runs.push_back(run_of(to + date::days{1}, last, true));
}

}  // namespace

std::vector<repo::KeptRun> kept_runs(const repo::ReportFilter& filter) {
    const auto from = parse_report_date(filter.dateFrom);
    const auto to = parse_report_date(filter.dateTo);
    if (!from || !to) return {repo::KeptRun{filter.dateFrom, filter.dateTo, false}};
    std::vector<repo::KeptRun> runs;
    for (auto year = from->year(); year <= to->year(); ++year) {
        // Clips the year to the period; only the first and last year can come out partial.
        const auto begin = std::max(date::sys_days{*from}, date::sys_days{year / date::January / 1});
        const auto end = std::min(date::sys_days{*to}, date::sys_days{year / date::December / 31});
        add_year_runs(runs, year, begin, end);
    }
    return runs;
}

}  // namespace tdm::reports
