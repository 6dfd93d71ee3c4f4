// Calendar days: the "YYYY-MM-DD" text the database stores, read and written, and day arithmetic
// that never leaves the years 0 to 9999 a date text can hold.
#pragma once

#include <date/date.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tdm::calendar {

using Date = date::sys_days;

// The calendar date of a text's first ten characters "YYYY-MM-DD"; none when shorter or invalid.
std::optional<Date> leading_date(std::string_view text);
// The date plus `days`, none when it would leave the years 0 to 9999.
std::optional<Date> add_days(Date date, std::int64_t days);
std::string date_text(Date date);

}  // namespace tdm::calendar
