// Dues and reminders: reminder_rules, save_reminder_rule.
#include "commands/due.h"

#include "commands/write.h"
#include "services/audit.h"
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
    auto conn = state.lock_db();
    return repo::load_reminder_rules(*conn);
}

Result<std::vector<repo::ReminderRule>> save_reminder_rule(AppState& state, const Caller& caller,
                                                           repo::ReminderRule rule) {
    if (!reminder_rule_valid(rule)) return AppError::validation("errors.reminderRule");
    return run_write(state, caller, [&](WriteScope& w) -> Result<std::vector<repo::ReminderRule>> {
        TRY(repo::update_reminder_rule(w.db, rule, w.at));
        TRY(reminders::rebuild_reminder_schedule(w.db, std::nullopt, w.at));
        TRY(w.audit({"update", "reminder_rule", 0, std::nullopt, wire::write(rule), {}}));
        return repo::load_reminder_rules(w.db);
    });
}

}  // namespace tdm::commands::due
