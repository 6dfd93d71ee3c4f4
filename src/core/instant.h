// Shop time: the one injectable clock and the instant text of the wire and the database.
//
// An instant is whole milliseconds since the Unix epoch, UTC. Its text is 24 characters of
// RFC 3339 with milliseconds and "Z" ("2026-10-09T08:15:00.000Z"), which sorts as text in time
// order. Every command takes "now" once from the clock; tests and the command runner freeze it.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/instant.h"

namespace date {
class time_zone;
}

namespace tdm {

using Instant = std::int64_t;

class Clock {
public:
    Instant now() const;
    // Holds the clock at `at` until the next freeze.
    void freeze(Instant at) { frozen_.store(at); }

private:
    static constexpr Instant kRunning = INT64_MIN;
    std::atomic<Instant> frozen_{kRunning};
};

std::string instant_text(Instant at);
// Accepts exactly the 24-character form above.
std::optional<Instant> parse_instant(std::string_view text);

// RFC 3339 with any offset ("Z", "+05:00", "-03:30") and any number of fraction digits
// (truncated to milliseconds), converted to UTC. Used where a stored instant may have been
// written by something other than instant_text.
std::optional<Instant> parse_rfc3339(std::string_view text);

// The IANA zone of that exact name (letter case counts; links included); the zone "UTC" for an
// empty or unknown name, never an error.
const date::time_zone* find_zone(std::string_view name);

// The business day "YYYY-MM-DD" of an instant in `zone` for a day that starts at `start_hour`
// local time (clamped into 0..23): the hours are taken off the instant as elapsed time and the
// result read as a local calendar date, so on a day the clocks change the boundary follows
// elapsed time, not the wall clock.
std::string business_date_in(const date::time_zone* zone, std::int64_t start_hour, Instant at);

// A new ULID timed by an instant text ("2026-10-09T08:15:00.000Z"); unreadable text counts as 0.
std::string new_ulid_at(std::string_view instant_text);

}  // namespace tdm
