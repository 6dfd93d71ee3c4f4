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

#include "result.h"

namespace tdm {

using Instant = std::int64_t;

class Clock {
public:
    Instant now() const;
    // Holds the clock at `at` until the next freeze or thaw.
    void freeze(Instant at) { frozen_.store(at); }
    void thaw() { frozen_.store(kRunning); }

private:
    static constexpr Instant kRunning = INT64_MIN;
    std::atomic<Instant> frozen_{kRunning};
};

std::string instant_text(Instant at);
// Accepts exactly the 24-character form above.
std::optional<Instant> parse_instant(std::string_view text);

}  // namespace tdm

namespace tdm::db {
class Db;
}

namespace tdm {

// The shop's business day "YYYY-MM-DD" of an instant: the shop's time zone, honouring the
// business-day start hour. REQUIRES: connection locked.
Result<std::string> business_date(db::Db& db, Instant at);

}  // namespace tdm
