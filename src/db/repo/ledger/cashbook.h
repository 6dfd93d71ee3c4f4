// The cash drawer's own tables: the manual cash-book entries, the close of each business day and
// the shifts at the drawer.
//
// Cash-book rows are never deleted or edited; voiding marks them once. One day_closes row per
// business date, "closed" or "reopened"; closing again updates the same row. At most one shift
// has no end.
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

enum class CashKind { opening, to_owner, from_owner, other_in, other_out };
TDM_ENUM(CashKind, opening, to_owner, from_owner, other_in, other_out)

struct CashEntry {
    std::int64_t id = 0;
    CashKind kind = CashKind::opening;
    std::int64_t amountPaisa = 0;
    std::string note;
    std::string createdAt;
    std::optional<std::string> userName;
};
TDM_DOCS(CashEntry, "One manual cash-book entry.", {"amountPaisa", "Always above 0; the kind gives the direction."})
TDM_RECORD(CashEntry, id, kind, amountPaisa, note, createdAt, userName)

// Live entries of the date, openings included, in the order they were added.
Result<std::vector<CashEntry>> live_cash_entries(db::Db& db, const std::string& date);

struct NewCashEntry {
    std::string uuid;
    std::string businessDate;
    CashKind kind = CashKind::opening;
    std::int64_t amountPaisa = 0;
    std::string note;
    std::string at;
    std::int64_t userId = 0;
};
Result<void> insert_cash_entry(db::Db& db, const NewCashEntry& e);
// Voids every live opening of the date as "replaced".
Result<void> replace_openings(db::Db& db, const std::string& date, const std::string& at, std::int64_t user_id);
// The business date of a live entry; none when unknown or voided.
Result<std::optional<std::string>> live_entry_date(db::Db& db, std::int64_t id);
Result<void> void_cash_entry(db::Db& db, std::int64_t id, const std::string& at, std::int64_t user_id,
                             const std::string& reason);
// The sum of the date's live openings; none when it has none.
Result<std::optional<std::int64_t>> entered_opening(db::Db& db, const std::string& date);

// How many of one note or coin were counted. On the wire an object {valuePaisa, count} or a
// two-element array in that order.
struct Denomination {
    std::int64_t valuePaisa = 0;
    std::int64_t count = 0;
};
std::string wire_read(const Json& j, Denomination& out);
Json wire_write(const Denomination& v);
inline std::string wire_name(const Denomination*) { return "Denomination"; }
void wire_describe(command_catalog::TypeRegistry& r, const Denomination*);

// The counted notes as stored: compact JSON objects {valuePaisa, count} in the given order.
std::string denominations_json(const std::vector<Denomination>& list);
// A stored list read leniently: an element's value is "valuePaisa", else "note" x 100, else it is
// dropped; text that is no such array gives an empty list.
std::vector<Denomination> read_stored_denominations(const std::optional<std::string>& text);

struct DayClose {
    std::string status;
    std::int64_t expectedPaisa = 0;
    std::int64_t countedPaisa = 0;
    std::int64_t differencePaisa = 0;
    std::vector<Denomination> denominations;
    std::string note;
    std::string closedAt;
    std::optional<std::string> closedBy;
    std::optional<std::string> reopenedAt;
    std::optional<std::string> reopenReason;
};
TDM_DOCS(DayClose, "The close of a business day, whatever its status.", {"status", "\"closed\" or \"reopened\"."},
         {"differencePaisa", "Counted minus expected: below 0 short, above 0 over."},
         {"denominations", "The counted notes and coins; empty when none were given."})
TDM_RECORD(DayClose, status, expectedPaisa, countedPaisa, differencePaisa, denominations, note, closedAt, closedBy,
           reopenedAt, reopenReason)

Result<std::optional<DayClose>> load_day_close(db::Db& db, const std::string& date);
// Whether that business day is closed (a reopened day is not).
Result<bool> day_is_closed(db::Db& db, const std::string& date);

// The counted cash of the last day closed before `date` (reopened days passed over).
struct CarriedCash {
    std::string businessDate;
    std::int64_t countedPaisa = 0;
};
Result<std::optional<CarriedCash>> last_close_before(db::Db& db, const std::string& date);

struct NewDayClose {
    std::string uuid;  // kept by an existing row
    std::string businessDate;
    std::int64_t openingPaisa = 0;
    std::int64_t expectedPaisa = 0;
    std::int64_t countedPaisa = 0;
    std::int64_t differencePaisa = 0;
    std::optional<std::string> denominationsJson;
    std::string summaryJson;
    std::string note;
    std::string at;
    std::int64_t userId = 0;
};
// Inserts the close or closes a reopened row again (its uuid and reopen columns kept).
Result<void> upsert_day_close(db::Db& db, const NewDayClose& c);
// Marks a closed day reopened; false when the date has no closed row.
Result<bool> reopen_day_close(db::Db& db, const std::string& date, const std::string& at, std::int64_t user_id,
                              const std::string& reason);

struct Shift {
    std::int64_t id = 0;
    std::int64_t userId = 0;
    std::string userName;
    std::string startedAt;
    std::optional<std::string> endedAt;
    std::int64_t openingPaisa = 0;
    std::int64_t expectedPaisa = 0;
    std::optional<std::int64_t> countedPaisa;
    std::optional<std::string> handedTo;
    std::string note;
};
TDM_DOCS(Shift, "One user's turn at the cash drawer.", {"openingPaisa", "The cash the shift started with."},
         {"expectedPaisa", "Cash expected now (open shift) or at the end."},
         {"handedTo", "Who took the drawer over at the end."})
TDM_RECORD(Shift, id, userId, userName, startedAt, endedAt, openingPaisa, expectedPaisa, countedPaisa, handedTo, note)

// A shift row of a date; openingPaisa and expectedPaisa are left for the day view to work out.
struct ShiftRow {
    Shift shift;
    std::optional<std::int64_t> storedExpectedPaisa;
};
// The date's shifts in order of their start.
Result<std::vector<ShiftRow>> day_shifts(db::Db& db, const std::string& date);

struct OpenShift {
    std::int64_t id = 0;
    std::int64_t userId = 0;
    std::string businessDate;
};
Result<std::optional<OpenShift>> open_shift(db::Db& db);
Result<void> insert_shift(db::Db& db, const std::string& uuid, const std::string& date, std::int64_t user_id,
                          const std::string& at);
struct ShiftEnd {
    std::int64_t id = 0;
    std::string at;
    std::int64_t expectedPaisa = 0;
    std::int64_t countedPaisa = 0;
    std::optional<std::int64_t> handedToUserId;
    std::string note;
};
Result<void> end_shift(db::Db& db, const ShiftEnd& e);

}  // namespace tdm::repo
