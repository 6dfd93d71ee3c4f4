/*
 * Turns a filter's text dates into calendar values and back. Both period functions parse the two
 * ends first and then work on serial days, so month ends and leap years need no handling of their
 * own; for a bad date one answers an error, the other no value.
 */
#include "services/reports/report_dates.h"

#include <cstdio>

namespace tdm::reports {

namespace {

// True for empty text too; the caller passes slices of fixed length.
bool digits(std::string_view text) {
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Needs text already checked by digits(); with at most four digits the int cannot overflow.
int number(std::string_view text) {
    int n = 0;
    for (char c : text) n = n * 10 + (c - '0');
    return n;
}

}  // namespace

std::optional<date::year_month_day> parse_report_date(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    auto y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
    if (!digits(y) || !digits(m) || !digits(d)) return std::nullopt;
    date::year_month_day day{date::year{number(y)}, date::month{static_cast<unsigned>(number(m))},
                             date::day{static_cast<unsigned>(number(d))}};
    // Month 13 or 2023-02-29 passes the digit checks and is turned away only here.
    if (!day.ok()) return std::nullopt;
    return day;
}

std::string report_date_text(date::year_month_day day) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                  static_cast<unsigned>(day.day()));
    return text;
}

Result<std::vector<std::string>> filter_days(const repo::ReportFilter& filter) {
    auto from = parse_report_date(filter.dateFrom);
    auto to = parse_report_date(filter.dateTo);
    if (!from || !to) return AppError::validation("errors.dateFormat");
    std::vector<std::string> days;
    for (date::sys_days day{*from}; day <= date::sys_days{*to}; day += date::days{1}) {
        days.push_back(report_date_text(date::year_month_day{day}));
    }
    return days;
}

std::optional<std::int64_t> period_day_count(const repo::ReportFilter& filter) {
    const auto from = parse_report_date(filter.dateFrom);
    const auto to = parse_report_date(filter.dateTo);
    if (!from || !to) return std::nullopt;
    // From 2024-02-28 to 2024-03-01 the difference is 2, so the answer is 3.
    return (date::sys_days{*to} - date::sys_days{*from}).count() + 1;
}

}  // namespace tdm::reports
