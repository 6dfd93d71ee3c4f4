#include "services/clock_guard.h"

namespace tdm::clock_guard {

// Pending: the shared-services work fills in the clock check, the mark and the day guard.
Result<ClockStatus> check_clock(db::Db&, Instant now) { return ClockStatus{ClockState::ok, instant_text(now), {}, 0, 0}; }
Result<ClockStatus> advance_clock_mark(db::Db& db, Instant now) { return check_clock(db, now); }
Result<void> require_trusted_clock(db::Db&, Instant) { return {}; }
Result<void> require_writable(db::Db& db, AppState&, Instant now) { return require_trusted_clock(db, now); }
Result<void> require_writable_module(db::Db& db, AppState& state, Instant now, Module module) {
    TRY(require_writable(db, state, now));
    return modules::require_module(db, module);
}
Result<void> ensure_day_open(db::Db&, const std::string&) { return {}; }

}  // namespace tdm::clock_guard
