// The reminder schedule's rows as a rebuild reads and writes them: what is stored, and the new,
// rewritten, touched and closed rows (services/ledger/reminders.h).
//
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/ledger/reminder_rules.h"

namespace tdm::repo {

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

}  // namespace tdm::repo
