// The shop's reminder rules: one per kind, each saved with its bounds checked, and the reminder
// schedule rebuilt from the rules in the same transaction.
#pragma once

#include <string>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/ledger/reminder_rules.h"

namespace tdm::ledger {

// "errors.reminderRule" unless the kind is known, 0 <= daysBefore <= 60, and each bound that is
// given lies within its range: intervalDays and minAgeDays 1..3650, intervalKm 1..100,000,
// thresholdPaisa 1..10,000,000,000.
Result<void> require_valid_reminder_rule(const repo::ReminderRule& rule);

// Stores the rule, rebuilds the whole reminder schedule and writes one "update" audit entry.
// REQUIRES: connection locked, inside the caller's write transaction; the rule checked.
Result<void> save_reminder_rule(db::Db& db, const repo::ReminderRule& rule, const std::string& at,
                                std::int64_t user_id);

}  // namespace tdm::ledger
