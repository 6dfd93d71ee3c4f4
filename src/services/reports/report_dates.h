// The calendar dates of a report period.
#pragma once

#include <date/date.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "db/repo/reports/reports.h"

namespace tdm::reports {

// The date of exactly "YYYY-MM-DD" (zero-padded, a real calendar day); none otherwise.
std::optional<date::year_month_day> parse_report_date(std::string_view text);
// "YYYY-MM-DD", the year with at least four digits.
std::string report_date_text(date::year_month_day day);

// Every day from dateFrom to dateTo, both included, ascending, written "YYYY-MM-DD"; empty when
// dateTo is before dateFrom; "errors.dateFormat" when either is not a date.
Result<std::vector<std::string>> filter_days(const repo::ReportFilter& filter);
// The number of days from dateFrom to dateTo, both included (not above 0 when dateTo is before
// dateFrom); none when either is not a date.
std::optional<std::int64_t> period_day_count(const repo::ReportFilter& filter);

}  // namespace tdm::reports
