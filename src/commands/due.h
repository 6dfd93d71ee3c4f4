// Dues and reminders: reminder_rules, save_reminder_rule.
#pragma once

#include <vector>

#include "commands/guard.h"
#include "db/repo/reminders.h"
#include "core/result.h"
#include "services/app_state.h"

namespace tdm::commands::due {

// The five rules ordered by kind.
Result<std::vector<repo::ReminderRule>> reminder_rules(AppState& state);
// Saves one rule, rebuilds the whole reminder schedule in the same transaction and answers all
// rules as stored.
Result<std::vector<repo::ReminderRule>> save_reminder_rule(AppState& state, const Caller& caller,
                                                           repo::ReminderRule rule);

}  // namespace tdm::commands::due
