// The clock mark, the write gate and the closed-day guard.
//
// The program refuses to write while the computer's clock looks wrong: a clock 360 seconds or
// more behind the stored mark, or 31 days or more ahead of it, stops every gated write until the
// clock comes right or an admin confirms it. The gate comes right after "BEGIN IMMEDIATE".
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/instant.h"
#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"
#include "services/modules.h"

namespace tdm {
class AppState;
}

namespace tdm::access {

enum class ClockState { ok, behind, ahead };
TDM_ENUM(ClockState, ok, behind, ahead)

struct ClockStatus {
    ClockState state = ClockState::ok;
    std::string now;
    std::optional<std::string> lastSeen;
    std::int64_t minutesBehind = 0;
    std::int64_t daysAhead = 0;
};
TDM_RECORD(ClockStatus, state, now, lastSeen, minutesBehind, daysAhead)

Result<ClockStatus> check_clock(db::Db& db, Instant now);
// Moves the mark forward to `now` while the clock is trusted; answers the status before.
Result<ClockStatus> advance_clock_mark(db::Db& db, Instant now);
// An admin's word that the clock is right: the mark is set to `now` whichever way it moves, with
// a "clock_confirm" audit entry by `admin_id`; answers the status after.
Result<ClockStatus> confirm_clock_mark(db::Db& db, std::int64_t admin_id, Instant now);
// Clock ("errors.clockNeedsConfirm") unless the clock is trusted.
Result<void> require_trusted_clock(db::Db& db, Instant now);
// The write gate of the gated commands.
Result<void> require_writable(db::Db& db, AppState& state, Instant now);
Result<void> require_writable_module(db::Db& db, AppState& state, Instant now, Module module);
// "errors.dayClosed" when that business day is closed.
Result<void> ensure_day_open(db::Db& db, const std::string& business_date);

}  // namespace tdm::access
