/*
 * Reads the clock and converts instants between millisecond counts, their text and a shop's
 * business day. Both parsers work in the same order: separators at fixed places, then digits, then
 * calendar and time ranges, and only then the sum in milliseconds. parse_instant takes the one
 * form that instant_text writes, while parse_rfc3339 also takes offsets and fractions of other
 * lengths.
 */
#include "core/instant.h"

#include <date/date.h>
#include <date/tz.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "util/ulid.h"

namespace tdm {

Instant Clock::now() const {
    // Loaded once into a local, so the value tested is the value returned even if another thread
    // freezes the clock in between. Freezing at kRunning itself sets the clock running again.
    Instant frozen = frozen_.load();
    if (frozen != kRunning) return frozen;
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string instant_text(Instant at) {
    using namespace std::chrono;
    sys_time<milliseconds> tp{milliseconds(at)};
    // Rounds down, not toward zero, so instants before 1970 keep a time of day that is not
    // negative: -1 gives 1969-12-31T23:59:59.999Z.
    auto day = floor<date::days>(tp);
    date::year_month_day ymd{day};
    date::hh_mm_ss<milliseconds> hms{tp - day};
    char buf[128];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02ld:%02ld:%02ld.%03ldZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<long>(hms.hours().count()), static_cast<long>(hms.minutes().count()),
                  static_cast<long>(hms.seconds().count()), static_cast<long>(hms.subseconds().count()));
    return buf;
}

namespace {
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The caller must already know that pos + n lies within `s`. On failure `out` holds the digits
// read so far.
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
    if (s.size() != 24 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':' || s[19] != '.' ||
        s[23] != 'Z') {
        return std::nullopt;
    }
    int y, mo, d, h, mi, se, ms;
    if (!digits(s, 0, 4, y) || !digits(s, 5, 2, mo) || !digits(s, 8, 2, d) || !digits(s, 11, 2, h) ||
        !digits(s, 14, 2, mi) || !digits(s, 17, 2, se) || !digits(s, 20, 3, ms)) {
        return std::nullopt;
    }
    date::year_month_day ymd{date::year{y}, date::month{static_cast<unsigned>(mo)},
                             date::day{static_cast<unsigned>(d)}};
    // ok() refuses days the month lacks, such as 2026-02-30. Second 60 is refused here, though
    // parse_rfc3339 takes it.
    if (!ymd.ok() || h > 23 || mi > 59 || se > 59) return std::nullopt;
    using namespace std::chrono;
    auto tp = date::sys_days(ymd) + hours(h) + minutes(mi) + seconds(se) + milliseconds(ms);
    return duration_cast<milliseconds>(tp.time_since_epoch()).count();
}

std::optional<Instant> parse_rfc3339(std::string_view s) {
    // The shortest form is 19 characters up to the seconds plus a "Z", so with 20 the read of
    // s[19] below is in range.
    if (s.size() < 20 || s[4] != '-' || s[7] != '-' || (s[10] != 'T' && s[10] != 't') || s[13] != ':' || s[16] != ':') {
        return std::nullopt;
    }
    int y, mo, d, h, mi, se;
    if (!digits(s, 0, 4, y) || !digits(s, 5, 2, mo) || !digits(s, 8, 2, d) || !digits(s, 11, 2, h) ||
        !digits(s, 14, 2, mi) || !digits(s, 17, 2, se)) {
        return std::nullopt;
    }
    std::size_t pos = 19;
    int ms = 0;
    if (s[pos] == '.') {
        std::size_t start = ++pos;
        while (pos < s.size() && is_digit(s[pos])) {
            // Digits after the third are passed over, which truncates: ".123987" gives 123.
            if (pos - start < 3) ms = ms * 10 + (s[pos] - '0');
            ++pos;
        }
        if (pos == start) return std::nullopt;
        // Fills short fractions up to milliseconds: ".5" goes from 5 to 50 to 500.
        for (std::size_t n = pos - start; n < 3; ++n) ms *= 10;
    }
    if (pos >= s.size()) return std::nullopt;
    int offset_minutes = 0;
    if (s[pos] == 'Z' || s[pos] == 'z') {
        ++pos;
    } else if (s[pos] == '+' || s[pos] == '-') {
        int oh, om;
        // The exact length is tested first, so the reads after it stay inside the text and nothing
        // can follow the offset.
        if (s.size() != pos + 6 || s[pos + 3] != ':' || !digits(s, pos + 1, 2, oh) || !digits(s, pos + 4, 2, om) ||
            oh > 23 || om > 59) {
            return std::nullopt;
        }
        // The sign covers the minutes too: "-03:30" is -210.
        offset_minutes = (s[pos] == '-' ? -1 : 1) * (oh * 60 + om);
        pos += 6;
    } else {
        return std::nullopt;
    }
    if (pos != s.size()) return std::nullopt;
    date::year_month_day ymd{date::year{y}, date::month{static_cast<unsigned>(mo)},
                             date::day{static_cast<unsigned>(d)}};
    // A leap second (60) is read as the last second of its minute.
    if (!ymd.ok() || h > 23 || mi > 59 || se > 60) return std::nullopt;
    using namespace std::chrono;
    // The offset is taken away to reach UTC: 08:15 at +05:00 becomes 03:15Z.
    auto tp = date::sys_days(ymd) + hours(h) + minutes(mi) + seconds(std::min(se, 59)) + milliseconds(ms) -
              minutes(offset_minutes);
    return duration_cast<milliseconds>(tp.time_since_epoch()).count();
}

const date::time_zone* find_zone(std::string_view name) {
    if (!name.empty()) {
        try {
            return date::locate_zone(name);
        } catch (const std::exception&) {
            // An unknown name is read as UTC, silently.
        }
    }
    return date::locate_zone("UTC");
}

std::string business_date_in(const date::time_zone* zone, std::int64_t start_hour, Instant at) {
    using namespace std::chrono;
    start_hour = std::clamp<std::int64_t>(start_hour, 0, 23);
    // With a start hour of 4 in a zone at +05:00, 22:30Z on 8 October is 03:30 local on the 9th;
    // four hours less is 23:30 on the 8th, so the sale belongs to the 8th.
    sys_time<milliseconds> shifted{milliseconds(at - start_hour * 3'600'000)};
    auto local = zone->to_local(shifted);
    date::year_month_day ymd{date::floor<date::days>(local)};
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return buf;
}

// Goes through the strict parser, so a text with an offset such as "+05:00" counts as 0 too.
std::string new_ulid_at(std::string_view instant_text) { return new_ulid(parse_instant(instant_text).value_or(0)); }

}  // namespace tdm
