/*
 * Judges the clock by its distance from a time stored in app meta. check_clock only reads,
 * advance_clock_mark moves the mark while the state is ok, and confirm_clock_mark overwrites it in
 * any state. The write gates are built on advance_clock_mark, so passing one also records the
 * current time as seen.
 */
#include "services/access/clock_guard.h"

#include "db/contracts.h"
#include "db/repo/ledger/cashbook.h"
#include "db/repo/settings.h"
#include "services/audit.h"

namespace tdm::access {

namespace {

constexpr std::string_view kMarkKey = "last_seen_utc";

// The clock is "behind" below this many whole seconds before the mark, "ahead" from this many after.
constexpr std::int64_t kBehindSeconds = -359;
// 31 * 86,400 = 2,678,400 seconds.
constexpr std::int64_t kAheadSeconds = 31 * 86'400;

Result<std::optional<Instant>> read_mark(db::Db& db) {
    auto text = TRY(repo::read_app_meta(db, kMarkKey));
    if (!text) return std::optional<Instant>();
    return parse_rfc3339(*text);
}

}  // namespace

Result<ClockStatus> check_clock(db::Db& db, Instant now) {
    TDM_REQUIRES_LOCK(db);
    ClockStatus status;
    status.now = instant_text(now);
    auto mark = TRY(read_mark(db));
    // With no mark yet the state stays ok and lastSeen stays empty, so the first gated write
    // passes and stores the first mark.
    if (!mark) return status;
    status.lastSeen = instant_text(*mark);
    // Whole seconds, truncated toward zero: 359.9 s behind still counts as 359.
    std::int64_t d = (now - *mark) / 1000;
    // At d = -359 the clock is still ok. At d = -360 it is behind, and minutesBehind is 360 / 60 =
    // 6; a partial minute is dropped, so 400 s also gives 6.
    if (d < kBehindSeconds) {
        status.state = ClockState::behind;
        status.minutesBehind = -d / 60;
    } else if (d >= kAheadSeconds) {
        status.state = ClockState::ahead;
        status.daysAhead = d / 86'400;
    }
    return status;
}

Result<ClockStatus> advance_clock_mark(db::Db& db, Instant now) {
    TDM_REQUIRES_LOCK(db);
    auto status = TRY(check_clock(db, now));
    // A doubtful clock leaves the mark untouched. Moving it here would make the next check pass
    // without an admin's confirmation.
    if (status.state != ClockState::ok) return status;
    // The mark is read again because the status carries it only as text, while the comparison
    // needs an Instant.
    auto mark = TRY(read_mark(db));
    // A mark up to 359 s ahead of now stays: the mark never moves backwards here.
    if (!mark || *mark < now) TRY(repo::write_app_meta(db, kMarkKey, instant_text(now)));
    return status;
}

Result<ClockStatus> confirm_clock_mark(db::Db& db, std::int64_t admin_id, Instant now) {
    TDM_REQUIRES_LOCK(db);
    const std::string at = instant_text(now);
    // Taken before the mark is overwritten, so the audit entry keeps the state and the old mark
    // that the admin overruled.
    auto before = TRY(check_clock(db, now));
    TRY(repo::write_app_meta(db, kMarkKey, at));
    TRY(audit::append_audit(db, audit::AuditRecord{at, admin_id, "clock_confirm", "system", std::nullopt,
                                                   wire::write(before), Json{{"now", at}}, std::nullopt}));
    return check_clock(db, now);
}

Result<void> require_trusted_clock(db::Db& db, Instant now) {
    TDM_REQUIRES_LOCK(db);
    auto status = TRY(advance_clock_mark(db, now));
    // Behind and ahead give the same error; a caller that needs to tell them apart uses
    // check_clock.
    if (status.state != ClockState::ok) return AppError(ErrorKind::Clock);
    return {};
}

Result<void> require_writable(db::Db& db, AppState&, Instant now) {
    TDM_REQUIRES_LOCK(db);
    return require_trusted_clock(db, now);
}

Result<void> require_writable_module(db::Db& db, AppState& state, Instant now, Module module) {
    TDM_REQUIRES_LOCK(db);
    // The clock comes before the module, so a wrong clock is reported even when the module would
    // be refused too. The mark may already have moved when the module refuses.
    TRY(require_writable(db, state, now));
    return modules::require_module(db, module);
}

Result<void> ensure_day_open(db::Db& db, const std::string& business_date) {
    TDM_REQUIRES_LOCK(db);
    if (TRY(repo::day_is_closed(db, business_date))) return AppError::validation("errors.dayClosed");
    return {};
}

}  // namespace tdm::access
