// Dues and reminders: reminder_rules, save_reminder_rule.
#include "commands/due.h"

#include "services/audit.h"
#include "services/access/auth.h"
#include "services/access/clock_guard.h"
#include "services/reminders.h"

namespace tdm::commands::due {

namespace {

bool optional_within(const std::optional<std::int64_t>& value, std::int64_t low, std::int64_t high) {
    return !value || (*value >= low && *value <= high);
}

bool reminder_rule_valid(const repo::ReminderRule& r) {
    repo::ReminderKind kind{};
    return from_text(r.kind, kind) && r.daysBefore >= 0 && r.daysBefore <= 60 &&
           optional_within(r.intervalDays, 1, 3'650) && optional_within(r.intervalKm, 1, 100'000) &&
           optional_within(r.thresholdPaisa, 1, 10'000'000'000) && optional_within(r.minAgeDays, 1, 3'650);
}

}  // namespace

Result<std::vector<repo::ReminderRule>> reminder_rules(AppState& state) {
    TRY(auth::require_session(state, state.now()));
    auto conn = state.lock_db();
    return repo::load_reminder_rules(*conn);
}

Result<std::vector<repo::ReminderRule>> save_reminder_rule(AppState& state, repo::ReminderRule rule) {
    Instant now = state.now();
    auto user = TRY(auth::require_admin(state, now));
    std::string now_text = instant_text(now);
    if (!reminder_rule_valid(rule)) return AppError::validation("errors.reminderRule");

    auto conn = state.lock_db();
    auto tx = TRY(db::WriteTx::begin(*conn));
    TRY(clock_guard::require_writable(*conn, state, now));
    TRY(repo::update_reminder_rule(*conn, rule, now_text));
    TRY(reminders::rebuild_reminder_schedule(*conn, std::nullopt, now_text));
    TRY(audit::write_audit(*conn, now_text, user.id,
                           {"update", "reminder_rule", 0, std::nullopt, wire::write(rule), {}}));
    auto rules = TRY(repo::load_reminder_rules(*conn));
    TRY(tx.commit());
    return rules;
}

}  // namespace tdm::commands::due
