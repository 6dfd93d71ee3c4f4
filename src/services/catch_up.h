// The start-up catch-up of a set-up shop: due recurring expenses, loyalty-point expiry and the
// reminder schedule, behind the clock gate: in one transaction, or in pieces beside the first
// answers (catch_up_in_pieces).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "core/instant.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm {
class AppState;
}

namespace tdm::catch_up {

// Behind the clock gate: a clock that is not trusted writes nothing and answers Clock.
// Takes the connection lock itself: call it without holding the lock.
Result<void> catch_up_on_startup(AppState& state, Instant now, const std::string& now_text);

// The same on a connection of the caller's (a start that runs it beside the first answer).
// REQUIRES: no transaction open.
Result<void> catch_up_on_startup(db::Db& conn, Instant now, const std::string& now_text);

// Schedule rows written per transaction of catch_up_in_pieces: a short write.
inline constexpr std::size_t kScheduleRowsPerPiece = 2000;

// The same in short write transactions, so that a writer waiting for the shop's write lock (a
// sign-in's audit entry) never waits long: the due expenses and points in one, then the reminders
// marked for a rebuild: a few customers in one more, the whole shop read under a read snapshot,
// which holds no write lock, and written at most `schedule_rows` rows per transaction. `between_pieces` runs before
// each write transaction but the first, none open: what it lets run goes first. A failure leaves the earlier pieces
// written; the schedule is derived from the shop, and the next rebuild makes it whole. REQUIRES: no transaction
// open; until it ends, nothing writes what the reminder rebuild reads (reminders::SchedulePlan).
Result<void> catch_up_in_pieces(db::Db& conn, Instant now, const std::string& now_text,
                                const std::function<void()>& between_pieces,
                                std::size_t schedule_rows = kScheduleRowsPerPiece);

}  // namespace tdm::catch_up
