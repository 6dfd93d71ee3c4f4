// The reminder store: the five reminder rules, the reminder schedule rows and the source rows
// from which the schedule is rebuilt (services/ledger/reminders.h).
//
// REQUIRES (all): the caller holds the connection lock; writers run inside its transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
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
Result<std::vector<ReminderRule>> load_reminder_rules(db::Db& db);
// The rule of one kind; a missing row is a rule switched off with nothing set.
Result<ReminderRule> load_reminder_rule(db::Db& db, ReminderKind kind);
// Writes the rule's six settings and updated_at; a kind with no row changes nothing.
Result<void> update_reminder_rule(db::Db& db, const ReminderRule& rule, const std::string& now_text);
// The rule's days early; 0 when the row is missing.
Result<std::int64_t> reminder_days_before(db::Db& db, std::string_view kind);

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

// The statements of many customers at once: every statement line of the customers in
// `customer_ids` (the same lines and amounts as statement_amounts, less those of 0), in no
// particular order, each with its customer's position in `customer_ids`; and `promises[i]`, the
// earliest_promise_date of `customer_ids[i]`.
struct CustomerAmount {
    std::uint32_t customer;
    std::int64_t amountPaisa;
    std::string date;
};
struct CustomerStatements {
    std::vector<CustomerAmount> lines;
    std::vector<std::optional<std::string>> promises;
};
// Each source table is read once, whatever the number of customers.
Result<CustomerStatements> customer_statements(db::Db& db, const std::vector<std::int64_t>& customer_ids);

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

// A stored schedule row as a rebuild compares it with what it produced.
struct StoredReminder {
    std::int64_t id;
    std::optional<std::int64_t> customerId;
    std::string sourceKey;
    std::string status;
    std::optional<std::int64_t> vehicleId;
    std::string dueDate;
    std::optional<std::int64_t> dueKm;
    std::optional<std::int64_t> amountPaisa;
};
// The rows that are not "done", of one customer when given.
Result<std::vector<StoredReminder>> live_reminders(db::Db& db, std::optional<std::int64_t> customer);
// The rows with these source keys, any status, any customer.
Result<std::vector<StoredReminder>> reminders_by_key(db::Db& db, const std::vector<std::string>& keys);

struct NewReminder {
    std::string uuid;
    ReminderCandidate candidate;
};
// Inserts the rows "open" with `now_text` as created_at and updated_at; their keys must be new.
Result<void> insert_reminders(db::Db& db, std::span<const NewReminder> rows, const std::string& now_text);

struct ReminderRewrite {
    std::int64_t id;
    ReminderCandidate candidate;
};
// Rewrites each row's due date, km, amount and vehicle and reopens it when it was "done"
// ("dismissed" stays dismissed).
Result<void> rewrite_reminders(db::Db& db, std::span<const ReminderRewrite> rows, const std::string& now_text);
// Sets updated_at of the rows.
Result<void> touch_reminders(db::Db& db, std::span<const std::int64_t> ids, const std::string& now_text);
// Turns the open rows among `ids` into "done".
Result<void> close_reminders(db::Db& db, std::span<const std::int64_t> ids, const std::string& now_text);
Result<std::int64_t> count_open_reminders(db::Db& db);

// The result of one reminder call; "not_interested" dismisses the reminder.
enum class Outcome { called, will_come, not_interested, no_answer };
TDM_ENUM(Outcome, called, will_come, not_interested, no_answer)

// One line of the due list.
struct DueRow {
    std::int64_t id = 0;
    std::string kind;
    std::string status;
    std::int64_t customerId = 0;
    std::string customer;
    std::string phone;
    std::string area;
    std::optional<std::int64_t> vehicleId;
    std::optional<std::string> regNo;
    std::optional<std::string> vehicle;
    std::optional<std::string> vehicleType;
    std::optional<std::string> product;
    std::string dueDate;
    std::optional<std::int64_t> dueKm;
    std::optional<std::int64_t> amountPaisa;
    std::optional<std::string> lastVisit;
    std::int64_t daysLate = 0;
    std::optional<std::string> lastOutcome;
    std::optional<std::string> lastNote;
    std::optional<std::string> lastCalledAt;
};
TDM_DOCS(DueRow, "One reminder of the due list.", {"id", "The reminder's id, the scheduleId of record_outcome."},
         {"area", "The customer's area and city in one text."}, {"vehicle", "The vehicle's make and model."},
         {"dueKm", "The odometer reading at which the vehicle is due."},
         {"amountPaisa", "The balance to collect (credit reminders)."},
         {"daysLate", "Days past the due date (negative: still to come)."},
         {"lastOutcome", "The latest recorded call outcome."})
TDM_RECORD(DueRow, id, kind, status, customerId, customer, phone, area, vehicleId, regNo, vehicle, vehicleType, product,
           dueDate, dueKm, amountPaisa, lastVisit, daysLate, lastOutcome, lastNote, lastCalledAt)

// Which reminders the due list reads; the optional parts are conditions only when given.
struct DueQuery {
    std::string kind;
    std::string dateTo;  // due on or before, "YYYY-MM-DD"
    bool includeDismissed = false;
    std::optional<std::string> dateFrom;     // due on or after, compared as text
    std::optional<std::string> vehicleType;  // rows without a vehicle drop out
    std::optional<std::string> areaPattern;  // LIKE pattern on the area or the city
    std::optional<std::string> namePattern;  // LIKE pattern on the name or the phone ...
    std::string plateKey;                    // ... or this number-plate key (with namePattern)
    std::string today;                       // for daysLate
};
// At most 1000 rows, by due date, then customer name.
Result<std::vector<DueRow>> due_rows(db::Db& db, const DueQuery& query);
// Open reminders of the kind due on or before `date_to`.
Result<std::int64_t> count_open_due(db::Db& db, std::string_view kind, const std::string& date_to);

// Sets updated_at, and the status to "dismissed" when `dismiss`; false when no row has the id.
Result<bool> touch_reminder(db::Db& db, std::int64_t schedule_id, bool dismiss, const std::string& now_text);
struct NewOutcome {
    std::string uuid;
    std::int64_t scheduleId = 0;
    Outcome outcome = Outcome::called;
    std::string note;
    std::string at;
    std::optional<std::int64_t> userId;
};
Result<void> insert_outcome(db::Db& db, const NewOutcome& o);

}  // namespace tdm::repo
