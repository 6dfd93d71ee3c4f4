/*
 * Reads, shifts and writes calendar days, refusing bad input with an empty optional instead of
 * correcting it.
 */
#include "core/calendar.h"

#include <cstdio>

namespace tdm::calendar {

std::optional<Date> leading_date(std::string_view text) {
    // Guards the fixed indexes below, which reach up to 9; text after the tenth character is
    // ignored.
    if (text.size() < 10) return std::nullopt;
    // Accepts digits only, so a sign or a space fails.
    auto digits = [&](std::size_t from, std::size_t count, int& out) {
        out = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            out = out * 10 + (text[i] - '0');
        }
        return true;
    };
    int y = 0, m = 0, d = 0;
    if (!digits(0, 4, y) || text[4] != '-' || !digits(5, 2, m) || text[7] != '-' || !digits(8, 2, d)) {
        return std::nullopt;
    }
    date::year_month_day ymd{date::year{y}, date::month{static_cast<unsigned>(m)}, date::day{static_cast<unsigned>(d)}};
    // Well-formed text can still name no real day: 2023-02-29 stops here.
    if (!ymd.ok()) return std::nullopt;
    return Date{ymd};
}

std::optional<Date> add_days(Date from, std::int64_t days) {
    using Wide = __int128;
    static const Date kFirst{date::year_month_day{date::year{0}, date::January, date::day{1}}};
    static const Date kLast{date::year_month_day{date::year{9999}, date::December, date::day{31}}};
    // Summed in 128 bits because an extreme `days` would overflow 64; the range check must precede
    // the narrowing to int. 9999-12-31 plus 1 gives none.
    Wide count = static_cast<Wide>(from.time_since_epoch().count()) + days;
    if (count < kFirst.time_since_epoch().count() || count > kLast.time_since_epoch().count()) return std::nullopt;
    return Date{date::days{static_cast<int>(count)}};
}

std::string date_text(Date day) {
    date::year_month_day ymd{day};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return buf;
}

}  // namespace tdm::calendar
