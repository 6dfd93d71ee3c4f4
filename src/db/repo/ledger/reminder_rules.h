// The reminder rules: the five kinds of reminder and, for each, whether it is on and how early it
// falls due (services/ledger/reminder_rules.h holds their checks).
//
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

enum class ReminderKind { service_due, rotation_due, product_due, dormant, credit_due };
TDM_ENUM(ReminderKind, service_due, rotation_due, product_due, dormant, credit_due)

// One reminder rule as the settings screen edits it. `kind` stays text on the wire so that an
// unknown kind is answered with the rule's own validation key.
struct ReminderRule {
    std::string kind;
    bool isEnabled = false;
    std::int64_t daysBefore = 0;
    std::optional<std::int64_t> intervalDays;
    std::optional<std::int64_t> intervalKm;
    std::optional<std::int64_t> thresholdPaisa;
    std::optional<std::int64_t> minAgeDays;
};
TDM_RECORD(ReminderRule, kind, isEnabled, daysBefore, intervalDays, intervalKm, thresholdPaisa, minAgeDays)

// Every rule, ordered by kind.
Result<std::vector<ReminderRule>> list_reminder_rules(db::Db& db);
// The rule of one kind; a missing row is a rule switched off with nothing set.
Result<ReminderRule> load_reminder_rule(db::Db& db, ReminderKind kind);
// Writes the rule's six settings and updated_at; a kind with no row changes nothing.
Result<void> update_reminder_rule(db::Db& db, const ReminderRule& rule, const std::string& now_text);
// The rule's days early; 0 when the row is missing.
Result<std::int64_t> reminder_days_before(db::Db& db, std::string_view kind);

}  // namespace tdm::repo
