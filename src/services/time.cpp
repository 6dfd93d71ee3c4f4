/*
 * Reads the clock, unless it is frozen, and turns instants into fixed-width text and back.
 * instant_text and parse_instant are inverses for the years 0000 to 9999, where the text has
 * exactly 24 characters.
 */
#include "services/time.h"

#include <date/date.h>

#include <chrono>
#include <cstdio>

namespace tdm {

Instant Clock::now() const {
    // Loaded once, so that a thaw between the test and the return cannot hand out kRunning as a
    // time.
    Instant frozen = frozen_.load();
    if (frozen != kRunning) return frozen;
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string instant_text(Instant at) {
    using namespace std::chrono;
    sys_time<milliseconds> tp{milliseconds(at)};
    // Floor, not truncation: instant -1 becomes 1969-12-31 with 23:59:59.999, where truncating
    // would leave a negative time of day.
    auto day = floor<date::days>(tp);
    date::year_month_day ymd{day};
    date::hh_mm_ss<milliseconds> hms{tp - day};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02ld:%02ld:%02ld.%03ldZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<long>(hms.hours().count()), static_cast<long>(hms.minutes().count()),
                  static_cast<long>(hms.seconds().count()), static_cast<long>(hms.subseconds().count()));
    return buf;
}

namespace {
// Reads n decimal digits from pos; signs and spaces are refused. REQUIRES: pos + n lies within s,
// which the length check in parse_instant ensures.
bool digits(std::string_view s, size_t pos, size_t n, int& out) {
    out = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}
}  // namespace

std::optional<Instant> parse_instant(std::string_view s) {
    if (s.size() != 24 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':' ||
        s[19] != '.' || s[23] != 'Z') {
        return std::nullopt;
    }
    int y, mo, d, h, mi, se, ms;
    if (!digits(s, 0, 4, y) || !digits(s, 5, 2, mo) || !digits(s, 8, 2, d) || !digits(s, 11, 2, h) ||
        !digits(s, 14, 2, mi) || !digits(s, 17, 2, se) || !digits(s, 20, 3, ms)) {
        return std::nullopt;
    }
    date::year_month_day ymd{date::year{y}, date::month{static_cast<unsigned>(mo)},
                             date::day{static_cast<unsigned>(d)}};
    // ok() knows month lengths and leap years, so 2026-02-29 is refused; a leap second (23:59:60)
    // is refused too.
    if (!ymd.ok() || h > 23 || mi > 59 || se > 59) return std::nullopt;
    using namespace std::chrono;
    auto tp = date::sys_days(ymd) + hours(h) + minutes(mi) + seconds(se) + milliseconds(ms);
    return duration_cast<milliseconds>(tp.time_since_epoch()).count();
}

}  // namespace tdm

namespace tdm {

// Pending: the shared-services work reads the shop's zone and start hour.
Result<std::string> business_date(db::Db&, Instant at) { return instant_text(at).substr(0, 10); }

}  // namespace tdm
