/*
 * Decides how a long period is divided for read_in_slices: reading_slices settles whether to split
 * and into how many at most, and period_slices does the date arithmetic.
 */
#include "services/reports/sliced_read.h"

#include <algorithm>

#include "db/contracts.h"
#include "services/reports/report_dates.h"
#include "util/thread_priority.h"

namespace tdm::reports {

std::vector<repo::ReportFilter> period_slices(const repo::ReportFilter& filter, unsigned most) {
    const auto days = period_day_count(filter);
    if (!days) return {filter};
    const auto first = date::sys_days{*parse_report_date(filter.dateFrom)};
    // With most at 4, 100 days give 100 / 28 = 3 slices; under 56 days give one.
    const auto count = std::clamp<std::int64_t>(*days / kLeastDaysPerSlice, 1, std::max(most, 1u));
    std::vector<repo::ReportFilter> slices;
    for (std::int64_t n = 0; n < count; ++n) {
        auto slice = filter;
        // Multiplying before dividing spreads the remainder: 100 days in 3 slices cover offsets 0
        // to 32, 33 to 65 and 66 to 99.
        slice.dateFrom = report_date_text(date::year_month_day{first + date::days{*days * n / count}});
        slice.dateTo = report_date_text(date::year_month_day{first + date::days{*days * (n + 1) / count - 1}});
        slices.push_back(std::move(slice));
    }
    return slices;
}

Result<std::vector<repo::ReportFilter>> reading_slices(db::Db& db, const repo::ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    if (!TRY(repo::side_connection(db))) return std::vector<repo::ReportFilter>{filter};
    return period_slices(filter, std::clamp(util::usable_cores(), 1u, kMostSlices));
}

}  // namespace tdm::reports
