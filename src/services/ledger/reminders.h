// The reminder schedule: who is due for a call, derived from the five reminder rules and the
// shop's vehicles, customers, invoices and customer statements, and merged into
// reminder_schedule so that running it again changes nothing but updated_at.
//
// Callers: a saved reminder rule (whole shop), the invoice engine after it stores or deletes a
// customer's invoice (that customer, after the customer's stored balance is up to date), and,
// through refresh_reminder_schedule, the start-up catch-up (in pieces when the whole shop is due:
// SchedulePlan), the day close and the due list.
//
// What waits for a rebuild is kept by the database (db/repo/ledger/reminder_pending.h): every write to
// what the rebuild reads marks the customer it concerns, or the whole shop. The rebuild reads no
// clock, so with nothing marked the schedule is what a rebuild would write now, but for updated_at:
// a refresh then writes nothing, and the due list answers without a write transaction.
//
// Cost: a whole-shop rebuild reads each source table once (not one statement per debtor) and
// writes in a few set-based statements: new rows, rows whose values or status change, the
// updated_at of the unchanged produced rows, and the open rows no longer produced.
//
// Invariants:
//  1. One row per reminder source (source_key, unique); rows are never deleted.
//  2. A produced source is "open" (a "done" row reopens); an open row whose source is no longer
//     produced becomes "done"; "dismissed" is never set or cleared here.
//  3. A rebuild for one customer reads and closes only that customer's rows.
//  4. A rebuild clears the marks of what it covered (that customer, or every mark), in the same
//     transaction as its writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/ledger/reminder_schedule.h"

namespace tdm::reminders {

using calendar::Date;

// Rebuilds the schedule of every customer (`customer` absent) or of one; answers the number of
// open rows of the whole table. `now_text` is the caller's instant text.
// REQUIRES: connection locked, inside the caller's write transaction.
Result<std::int64_t> rebuild_reminder_schedule(db::Db& db, std::optional<std::int64_t> customer,
                                               const std::string& now_text);

// What is marked for a rebuild: nothing, a few customers, or the whole shop (its mark, or more
// customers than one by one is quicker for).
struct PendingRebuild {
    bool wholeShop = false;
    std::vector<std::int64_t> customers;
    bool empty() const { return !wholeShop && customers.empty(); }
};
inline constexpr std::int64_t kMostCustomersOneByOne = 200;
// REQUIRES: connection locked.
Result<PendingRebuild> pending_rebuild(db::Db& db);

// Rebuilds what is marked: the customers one by one, or the whole shop; nothing when nothing is.
// REQUIRES: connection locked, inside the caller's write transaction.
Result<void> refresh_reminder_schedule(db::Db& db, const std::string& now_text);

// What a whole-shop rebuild writes, read from the shop but not yet written, so that the reading
// holds no write lock and the writing can go in short transactions. Applied whole, piece by piece,
// it leaves the schedule as rebuild_reminder_schedule at the same instant would, provided nothing
// the rebuild reads (the sources, the rules, the schedule) is written between the planning and the
// last piece. Each row's write is complete in itself: a plan stopped half way leaves rows that a
// later rebuild finishes.
class SchedulePlan {
public:
    // Reads the whole shop. REQUIRES: connection locked; run inside a read transaction, so that
    // every source is read from one snapshot.
    static Result<SchedulePlan> make(db::Db& db, const std::string& now_text);

    // Writes up to `rows` more rows of the plan.
    // REQUIRES: connection locked, inside the caller's write transaction; rows > 0.
    Result<void> write_piece(db::Db& db, std::size_t rows);

    // True when every row of the plan is written and the marks it covers are cleared.
    bool finished() const;

private:
    SchedulePlan() = default;
    bool rows_written() const;

    std::string now_text_;
    std::vector<std::int64_t> pending_;  // the marks the plan covers, cleared by its last piece
    std::vector<std::int64_t> closes_;
    std::vector<repo::ReminderRewrite> rewrites_;
    std::vector<std::int64_t> touches_;  // produced and unchanged: updated_at only
    std::vector<repo::NewReminder> inserts_;
    // How many of each list are written.
    std::size_t closed_ = 0;
    std::size_t rewritten_ = 0;
    std::size_t touched_ = 0;
    std::size_t inserted_ = 0;
};

// The day a vehicle is expected to have covered `km` from `base`, two days early and never before
// the base: km / daily km (50 when unknown or not above 0), minus 2, at least 0.
std::optional<Date> due_date_from_km(Date base, std::int64_t km, std::optional<std::int64_t> daily_km);

}  // namespace tdm::reminders
