// Dues and reminders: reminder_rules, save_reminder_rule, due_list, record_outcome, export_due.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/result.h"
#include "core/wire.h"
#include "db/repo/ledger/due_list.h"
#include "db/repo/ledger/reminder_rules.h"
#include "services/app_state.h"
#include "services/ledger/customer_due_list.h"

namespace tdm::commands::due_commands {

// The five rules ordered by kind.
Result<std::vector<repo::ReminderRule>> reminder_rules(AppState& state);
// Saves one rule, rebuilds the whole reminder schedule in the same transaction and answers all
// rules as stored.
Result<std::vector<repo::ReminderRule>> save_reminder_rule(AppState& state, const Caller& caller,
                                                           repo::ReminderRule rule);
// The due list of one kind; refreshes the reminder schedule first.
Result<ledger::DueList> due_list(AppState& state, const Caller& caller, ledger::DueFilter filter);
// Records one call outcome with a note of at most 200 characters; "not_interested" dismisses the
// reminder. No audit entry and no closed-day check: the call log is not business data.
Result<wire::Unit> record_outcome(AppState& state, const Caller& caller, std::int64_t scheduleId, repo::Outcome outcome,
                                  std::string note);
// Writes the due list of `filter` (the rows the screen shows) to a CSV file under the caller's
// eight column titles; answers the number of rows written. The schedule refresh of the list
// stays committed whatever fails afterwards.
Result<std::int64_t> export_due(AppState& state, const Caller& caller, ledger::DueFilter filter,
                                std::vector<std::string> headers, std::string path);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::due_commands
