// Dues and reminders: reminder_rules, save_reminder_rule, due_list, record_outcome, export_due.
#include "commands/due.h"

#include "commands/command.h"
#include "commands/write.h"
#include "core/text_checks.h"
#include "db/repo/settings.h"
#include "export/csv.h"
#include "services/backup/shop_file_guard.h"
#include "services/ledger/call_outcomes.h"
#include "services/ledger/customer_due_export.h"
#include "services/ledger/reminder_rules.h"

namespace tdm::commands::due_commands {

// Takes no Caller: nothing in the answer depends on who asks or when, so the session guard in the
// table is the only use made of the user.
Result<std::vector<repo::ReminderRule>> reminder_rules(AppState& state) {
    auto conn = state.lock_db();
    return repo::list_reminder_rules(*conn);
}

Result<std::vector<repo::ReminderRule>> save_reminder_rule(AppState& state, const Caller& caller,
                                                           repo::ReminderRule rule) {
    // Checked before run_write, so an invalid rule is refused without a write being started for
    // it.
    TRY(ledger::require_valid_reminder_rule(rule));
    return run_write(state, caller, [&](WriteScope& w) -> Result<std::vector<repo::ReminderRule>> {
        // The list is read through the same w.db after the save, so the answer already holds the
        // new rule; a failed save returns here and no list is read.
        TRY(ledger::save_reminder_rule(w.db, rule, w.at, caller.user.id));
        return repo::list_reminder_rules(w.db);
    });
}

Result<ledger::DueList> due_list(AppState& state, const Caller& caller, ledger::DueFilter filter) {
    TRY(require_search_text(filter.q));
    // Takes the state rather than a connection, so no lock is held here when it is called.
    // caller.now is the instant the guard ran at, which keeps the list and the access check on one
    // clock reading.
    return ledger::load_due_list(state, filter, caller.now);
}

Result<wire::Unit> record_outcome(AppState& state, const Caller& caller, std::int64_t scheduleId, repo::Outcome outcome,
                                  std::string note) {
    return run_write(state, caller, [&](WriteScope& w) -> Result<wire::Unit> {
        // Unlike save_reminder_rule, which passes caller.user.id, the user here comes from the
        // write scope.
        TRY(ledger::record_call_outcome(w.db, scheduleId, outcome, note, w.at, w.user_id));
        return wire::Unit{};
    });
}

Result<std::int64_t> export_due(AppState& state, const Caller& caller, ledger::DueFilter filter,
                                std::vector<std::string> headers, std::string path) {
    TRY(require_search_text(filter.q));
    // Both refusals come before the list is loaded, so a bad search or a refused path does not set
    // off the schedule refresh.
    TRY(backup::refuse_shop_file(state.data_dir(), path));
    const auto list = TRY(ledger::load_due_list(state, filter, caller.now));
    std::string date_format;
    {
        // conn lives only in this block: the lock is taken after the list has been loaded and let
        // go before the file is written, so a slow disk does not hold up other commands.
        auto conn = state.lock_db();
        date_format = TRY(repo::load_regional_settings(*conn)).dateFormat;
    }
    // Must stay ahead of write_csv_file: with seven titles for the eight columns the command ends
    // here and the target file is not touched.
    if (headers.size() != ledger::kDueExportColumns) return AppError::validation("errors.exportFailed");
    std::vector<exports::CsvRecord> records;
    records.reserve(list.rows.size());
    for (const auto& row : list.rows) records.push_back(ledger::due_export_record(row, date_format));
    return exports::write_csv_file(path, headers, records);
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    return {
        bind_command<&due_list>("due_list", kSession, {"filter"}).reads(),
        bind_command<&record_outcome>("record_outcome", kSession, {"scheduleId", "outcome", "note"})
            .writing({"due", "promises"}),
        bind_command<&reminder_rules>("reminder_rules", kSession).reads(),
        bind_command<&save_reminder_rule>("save_reminder_rule", kAdmin, {"rule"}).writing({"reminderRules", "due"}),
        bind_command<&export_due>("export_due", kSession, {"filter", "headers", "path"}).reads(),
    };
}

}  // namespace tdm::commands::due_commands
