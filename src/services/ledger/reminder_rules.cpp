/*
 * Checks the bounds of a reminder rule and stores a checked rule, keeping the reminder schedule in
 * step with it. The two functions are separate steps: saving does not check, so the caller
 * validates first.
 */
#include "services/ledger/reminder_rules.h"

#include <cstdint>
#include <optional>

#include "core/wire.h"
#include "db/contracts.h"
#include "services/audit.h"
#include "services/ledger/reminders.h"

namespace tdm::ledger {

namespace {

// A missing value passes, since such a bound is simply not set; both ends of the range are
// allowed.
bool optional_within(const std::optional<std::int64_t>& value, std::int64_t low, std::int64_t high) {
    return !value || (*value >= low && *value <= high);
}

}  // namespace

Result<void> require_valid_reminder_rule(const repo::ReminderRule& r) {
    repo::ReminderKind kind{};
    const bool valid = from_text(r.kind, kind) && r.daysBefore >= 0 && r.daysBefore <= 60 &&
                       optional_within(r.intervalDays, 1, 3'650) && optional_within(r.intervalKm, 1, 100'000) &&
                       optional_within(r.thresholdPaisa, 1, 10'000'000'000) && optional_within(r.minAgeDays, 1, 3'650);
    if (!valid) return AppError::validation("errors.reminderRule");
    return {};
}

Result<void> save_reminder_rule(db::Db& db, const repo::ReminderRule& rule, const std::string& at,
                                std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    // Stored before the rebuild, because the rebuild reads its rules back from the database.
    TRY(repo::update_reminder_rule(db, rule, at));
    // No customer given means the whole shop.
    TRY(reminders::rebuild_reminder_schedule(db, std::nullopt, at));
    return audit::write_audit(db, at, user_id,
                              {"update", "reminder_rule", 0, std::nullopt, wire::write(rule), std::nullopt});
}

}  // namespace tdm::ledger
