// The reminder store: the five reminder rules, the reminder schedule rows and the source rows
// from which the schedule is rebuilt (services/reminders.h).
//
// REQUIRES (all): the caller holds the connection lock; writers run inside its transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "core/result.h"
#include "core/record.h"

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
Result<std::vector<ReminderRule>> load_reminder_rules(db::Db& db);
// The rule of one kind; a missing row is a rule switched off with nothing set.
Result<ReminderRule> load_reminder_rule(db::Db& db, ReminderKind kind);
// Writes the rule's six settings and updated_at; a kind with no row changes nothing.
Result<void> update_reminder_rule(db::Db& db, const ReminderRule& rule, const std::string& now_text);
// The rule's days early; 0 when the row is missing or cannot be read.
std::int64_t reminder_days_before(db::Db& db, std::string_view kind);

// Source rows of the rebuild. Each list is limited to one customer when `customer` is given.
struct ServiceSource {
    std::int64_t vehicleId;
    std::int64_t customerId;
    std::string lastVisitDate;
    std::optional<std::string> expectedVisitDate;
    std::optional<std::int64_t> nextDueKm;
};
struct RotationSource {
    std::int64_t vehicleId;
    std::int64_t customerId;
    std::optional<std::int64_t> dailyKm;
    std::int64_t invoiceId;
    std::string businessDate;
    std::int64_t odometerKm;
};
struct ProductSource {
    std::int64_t invoiceItemId;
    std::int64_t customerId;
    std::optional<std::int64_t> vehicleId;
    std::int64_t productId;
    std::string businessDate;
    std::optional<std::string> reminderDueDate;
    std::optional<std::int64_t> reminderDueKm;
    std::optional<std::int64_t> odometerKm;
    std::optional<std::int64_t> dailyKm;
};
struct DormantSource {
    std::int64_t customerId;
    std::string lastVisitDate;
};
struct CreditSource {
    std::int64_t customerId;
    std::int64_t balancePaisa;
};
// The date and amount of one statement line (+ owes more), in statement order.
struct StatementAmount {
    std::string date;
    std::int64_t amountPaisa;
};

Result<std::vector<ServiceSource>> service_sources(db::Db& db, std::optional<std::int64_t> customer);
Result<std::vector<RotationSource>> rotation_sources(db::Db& db, std::optional<std::int64_t> customer);
Result<std::vector<ProductSource>> product_sources(db::Db& db, std::optional<std::int64_t> customer);
Result<std::vector<DormantSource>> dormant_sources(db::Db& db, std::optional<std::int64_t> customer);
Result<std::vector<CreditSource>> credit_sources(db::Db& db, std::optional<std::int64_t> customer);
// The customer's statement lines (opening balances, invoices, payments, returns, store-credit
// exchanges), ordered by date, then created_at, then id.
Result<std::vector<StatementAmount>> statement_amounts(db::Db& db, std::int64_t customer_id);
// The smallest promised payment date of the customer's live invoices still on credit.
Result<std::optional<std::string>> earliest_promise_date(db::Db& db, std::int64_t customer_id);

// One reminder produced by a rebuild.
struct ReminderCandidate {
    ReminderKind kind;
    std::int64_t customerId;
    std::optional<std::int64_t> vehicleId;
    std::optional<std::int64_t> invoiceItemId;
    std::optional<std::int64_t> productId;
    std::string dueDate;
    std::optional<std::int64_t> dueKm;
    std::optional<std::int64_t> amountPaisa;
    std::string sourceKey;
};

// Inserts the reminder "open", or, when its source key exists, rewrites its due date, km, amount
// and vehicle and reopens it when it was "done" ("dismissed" stays dismissed). `uuid` is used only
// for a new row.
Result<void> upsert_reminder(db::Db& db, const ReminderCandidate& candidate, const std::string& uuid,
                             const std::string& now_text);

struct OpenReminder {
    std::int64_t id;
    std::string sourceKey;
};
// The open rows, of one customer when given.
Result<std::vector<OpenReminder>> open_reminders(db::Db& db, std::optional<std::int64_t> customer);
Result<void> close_reminder(db::Db& db, std::int64_t id, const std::string& now_text);
Result<std::int64_t> count_open_reminders(db::Db& db);

}  // namespace tdm::repo
