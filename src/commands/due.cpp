// Dues and reminders: reminder_rules, save_reminder_rule, due_list, record_outcome, export_due.
#include "commands/due.h"

#include "commands/write.h"
#include "services/audit.h"
#include "core/instant.h"
#include "core/text_checks.h"
#include "db/repo/settings.h"
#include "export/csv.h"
#include "services/ledger/customer_due_export.h"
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

Result<ledger::DueList> due_list(AppState& state, const Caller& caller, ledger::DueFilter filter) {
    return ledger::load_due_list(state, filter, caller.now);
}

Result<wire::Unit> record_outcome(AppState& state, const Caller& caller, std::int64_t scheduleId,
                                  repo::Outcome outcome, std::string note) {
    return run_write(state, caller, [&](WriteScope& w) -> Result<wire::Unit> {
        const bool dismiss = outcome == repo::Outcome::not_interested;
        if (!TRY(repo::touch_reminder(w.db, scheduleId, dismiss, w.at))) return AppError::not_found();
        const std::string uuid = new_ulid_at(w.at);
        std::string trimmed = TRY(require_max_len(note, text_limits::kDueOutcomeNote));
        TRY(repo::insert_outcome(w.db, {.uuid = uuid,
                                        .scheduleId = scheduleId,
                                        .outcome = outcome,
                                        .note = std::move(trimmed),
                                        .at = w.at,
                                        .userId = w.user_id}));
        return wire::Unit{};
    });
}

Result<std::int64_t> export_due(AppState& state, const Caller& caller, ledger::DueFilter filter,
                                std::vector<std::string> headers, std::string path) {
    const auto list = TRY(ledger::load_due_list(state, filter, caller.now));
    std::string date_format;
    {
        auto conn = state.lock_db();
        date_format = TRY(repo::load_regional_settings(*conn)).dateFormat;
    }
    if (headers.size() != ledger::kDueExportColumns) return AppError::validation("errors.exportFailed");
    std::vector<exports::CsvRecord> records;
    records.reserve(list.rows.size());
    for (const auto& row : list.rows) records.push_back(ledger::due_export_record(row, date_format));
    return exports::write_csv_file(path, headers, records);
}

}  // namespace tdm::commands::due
