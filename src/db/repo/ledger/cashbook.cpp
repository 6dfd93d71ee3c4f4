/*
 * Reads and writes the manual cash entries, day closes and shifts, and converts counted notes
 * between records and JSON. Corrections to cash entries are made by stamping the old row and
 * adding another, while a day close is one row per date that is overwritten and switched between
 * two states. Each function runs a single statement, so a change that takes several steps, such as
 * replacing an opening, relies on the caller for their order. Counted notes are checked strictly
 * when they arrive on the wire but leniently when read back from storage.
 */
#include "db/repo/ledger/cashbook.h"

#include <string_view>

#include "core/money.h"
#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

constexpr std::string_view kLiveEntries =
    "SELECT cb.id, cb.kind, cb.amount_paisa, cb.note, cb.created_at, u.name FROM cash_book cb "
    "LEFT JOIN users u ON u.id = cb.created_by WHERE cb.business_date = ?1 AND cb.voided_at IS NULL ORDER BY cb.id";
constexpr std::string_view kInsertEntry =
    "INSERT INTO cash_book (uuid, business_date, kind, amount_paisa, note, created_at, updated_at, created_by) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6, ?7)";
// Matches every live opening of the date, including one just added, so a replacement has to be
// inserted after this has run, not before.
constexpr std::string_view kReplaceOpenings =
    "UPDATE cash_book SET voided_at = ?2, voided_by = ?3, void_reason = 'replaced' "
    "WHERE business_date = ?1 AND kind = 'opening' AND voided_at IS NULL";
constexpr std::string_view kLiveEntryDate = "SELECT business_date FROM cash_book WHERE id = ?1 AND voided_at IS NULL";
constexpr std::string_view kVoidEntry =
    "UPDATE cash_book SET voided_at = ?2, voided_by = ?3, void_reason = ?4 WHERE id = ?1";
// SUM over no rows is NULL, not 0. That keeps a date without an opening apart from one whose
// openings add up to an amount.
constexpr std::string_view kEnteredOpening =
    "SELECT SUM(amount_paisa) FROM cash_book WHERE business_date = ?1 AND kind = 'opening' AND voided_at IS NULL";

// Has no test on status, so a reopened day is loaded too, with the figures of its last close. The
// LEFT JOIN keeps the close when no user matches closed_by.
constexpr std::string_view kLoadClose =
    "SELECT d.status, d.expected_cash_paisa, d.counted_cash_paisa, d.difference_paisa, d.denominations_json, d.note, "
    "d.closed_at, u.name, d.reopened_at, d.reopen_reason FROM day_closes d LEFT JOIN users u ON u.id = d.closed_by "
    "WHERE d.business_date = ?1";
constexpr std::string_view kDayClosed =
    "SELECT EXISTS(SELECT 1 FROM day_closes WHERE business_date = ?1 AND status = 'closed')";
// Strictly before the date, newest first. With 1 May closed, 2 May reopened and 3 May asked for,
// the answer is the cash counted on 1 May.
constexpr std::string_view kLastCloseBefore =
    "SELECT business_date, counted_cash_paisa FROM day_closes WHERE business_date < ?1 AND status = 'closed' "
    "ORDER BY business_date DESC LIMIT 1";
// The numbered placeholders serve both the insert and the update, so each value is bound once. The
// conflict clause needs a unique index on business_date. Columns left out of the SET list, such as
// uuid and the reopen ones, keep their old values when the row exists.
constexpr std::string_view kUpsertClose =
    "INSERT INTO day_closes (uuid, business_date, status, opening_cash_paisa, expected_cash_paisa, counted_cash_paisa, "
    "difference_paisa, denominations_json, summary_json, note, closed_at, closed_by) "
    "VALUES (?1, ?2, 'closed', ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11) "
    "ON CONFLICT(business_date) DO UPDATE SET status = 'closed', opening_cash_paisa = ?3, expected_cash_paisa = ?4, "
    "counted_cash_paisa = ?5, difference_paisa = ?6, denominations_json = ?7, summary_json = ?8, note = ?9, "
    "closed_at = ?10, closed_by = ?11";
// Only a 'closed' row matches, so reopening a day twice in a row leaves the first user, time and
// reason untouched.
constexpr std::string_view kReopen =
    "UPDATE day_closes SET status = 'reopened', reopened_at = ?2, reopened_by = ?3, reopen_reason = ?4 "
    "WHERE business_date = ?1 AND status = 'closed'";

// The plain JOIN means a shift shows only with its user's row, while a shift not handed to anyone
// still appears, with a NULL name.
constexpr std::string_view kDayShifts =
    "SELECT s.id, s.user_id, u.name, s.started_at, s.ended_at, s.expected_cash_paisa, s.counted_cash_paisa, h.name, "
    "s.note FROM shifts s JOIN users u ON u.id = s.user_id LEFT JOIN users h ON h.id = s.handed_to_user_id "
    "WHERE s.business_date = ?1 ORDER BY s.started_at";
// No ORDER BY and no LIMIT: this leans on the rule that at most one shift lacks an end, and
// open_shift() looks at the first row only.
constexpr std::string_view kOpenShift = "SELECT id, user_id, business_date FROM shifts WHERE ended_at IS NULL";
constexpr std::string_view kInsertShift =
    "INSERT INTO shifts (uuid, business_date, user_id, started_at) VALUES (?1, ?2, ?3, ?4)";
constexpr std::string_view kEndShift =
    "UPDATE shifts SET ended_at = ?2, expected_cash_paisa = ?3, counted_cash_paisa = ?4, handed_to_user_id = ?5, "
    "note = ?6 WHERE id = ?1";

// An integer member that may be absent or null; false when it holds anything else.
bool optional_whole(const Json& element, const char* key, std::optional<std::int64_t>& out) {
    auto it = element.find(key);
    // Absent and null both count as success and leave `out` as it was, so the caller sees an empty
    // optional.
    if (it == element.end() || it->is_null()) return true;
    // A number written with a fraction is refused even when it is whole: 5 passes, 5.0 does not.
    if (!it->is_number_integer()) return false;
    // JSON integers can be larger than a signed 64-bit value holds. 9223372036854775808 is one
    // above INT64_MAX and would turn negative in the conversion below, so it is refused here.
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return false;
    out = it->get<std::int64_t>();
    return true;
}

// One stored element: false when it is not of the stored form; `out` empty when it names no value.
bool read_stored_element(const Json& element, std::optional<Denomination>& out) {
    if (!element.is_object()) return false;
    std::optional<std::int64_t> value, note, count;
    // The count is mandatory, even for an element that names no value and will be dropped later.
    if (!optional_whole(element, "valuePaisa", value) || !optional_whole(element, "note", note) ||
        !optional_whole(element, "count", count) || !count) {
        return false;
    }
    // Used only when valuePaisa is missing. {"note": 500, "count": 3} becomes value 50000, count
    // 3. The product is formed in 128 bits so that it cannot overflow before the narrowing check;
    // a note of 10^17 gives 10^19, too large for 64 bits, and the element is rejected.
    if (!value && note) {
        auto paisa = money::checked_narrow(static_cast<__int128>(*note) * 100);
        if (!paisa) return false;
        value = *paisa;
    }
    // {"count": 4} reaches this point with no value: the result is true with `out` empty, which
    // tells the caller to skip the element and not to reject the list.
    if (value) out = Denomination{*value, *count};
    return true;
}

}  // namespace

Result<std::vector<CashEntry>> live_cash_entries(db::Db& db, const std::string& date) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kLiveEntries));
    stmt.bind(1, date);
    std::vector<CashEntry> out;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        CashEntry e;
        e.id = r.integer();
        // A kind that from_text() does not know fails the whole call; skipping the row would leave
        // the caller with a day's list that silently lacks an entry.
        if (!from_text(r.text(), e.kind)) return AppError::internal("unknown cash-book kind");
        e.amountPaisa = r.integer();
        e.note = r.text();
        e.createdAt = r.text();
        e.userName = r.opt_text();
        TRY(r.done("cash_book"));
        out.push_back(std::move(e));
    }
    return out;
}

// The kind is stored as the text from to_text(). The statements about openings compare it with the
// literal 'opening', so that spelling must stay in step with the enum.
Result<void> insert_cash_entry(db::Db& db, const NewCashEntry& e) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kInsertEntry, e.uuid, e.businessDate, std::string(to_text(e.kind)), e.amountPaisa, e.note, e.at,
                  e.userId);
}

Result<void> replace_openings(db::Db& db, const std::string& date, const std::string& at, std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kReplaceOpenings, date, at, user_id);
}

// Gives callers the date an entry belongs to, for instance to ask day_is_closed() about it before
// voiding the entry.
Result<std::optional<std::string>> live_entry_date(db::Db& db, std::int64_t id) {
    TDM_REQUIRES_LOCK(db);
    return db.query_text(kLiveEntryDate, id);
}

Result<void> void_cash_entry(db::Db& db, std::int64_t id, const std::string& at, std::int64_t user_id,
                             const std::string& reason) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kVoidEntry, id, at, user_id, reason);
}

Result<std::optional<std::int64_t>> entered_opening(db::Db& db, const std::string& date) {
    TDM_REQUIRES_LOCK(db);
    return db.query_int(kEnteredOpening, date);
}

// Returns an empty string on success and otherwise the text of the fault. Fields are written
// straight into `out`, so after a fault in the count the value may already have been changed; do
// not use `out` unless the result is empty.
std::string wire_read(const Json& j, Denomination& out) {
    if (j.is_array()) {
        if (j.size() != 2) return wire::invalid_type(j, "struct Denomination");
        auto fault = wire::read(j[0], out.valuePaisa);
        if (!fault.empty()) return fault;
        return wire::read(j[1], out.count);
    }
    if (!j.is_object()) return wire::invalid_type(j, "struct Denomination");
    // Both pairs have the same type, a C string and a pointer to a 64-bit integer, which is what
    // allows one loop over them. valuePaisa is looked up first, so an empty object reports that
    // field as missing. Other keys are ignored.
    for (auto [key, field] : {std::pair{"valuePaisa", &out.valuePaisa}, std::pair{"count", &out.count}}) {
        auto it = j.find(key);
        if (it == j.end()) return std::string("missing field `") + key + "`";
        auto fault = wire::read(*it, *field);
        if (!fault.empty()) return fault;
    }
    return {};
}

Json wire_write(const Denomination& v) { return Json{{"valuePaisa", v.valuePaisa}, {"count", v.count}}; }

// Describes the object form only, with the two fields that wire_read() demands. Keep names and
// types here in step with wire_read() and wire_write().
void wire_describe(command_catalog::TypeRegistry& r, const Denomination*) {
    if (!r.reserve("Denomination")) return;
    command_catalog::TypeDescription d;
    d.name = "Denomination";
    d.docs = command_catalog::stored_doc("How many of one note or coin were counted.");
    d.kind = "record";
    d.fields = {{"valuePaisa", "i64", false,
                 command_catalog::stored_doc("The note's value in minor units (a $20 note = 2000, a 25¢ coin = 25).")},
                {"count", "i64", false, {}}};
    r.finish(std::move(d));
}

// Writes the form that read_stored_denominations() accepts without its fallback. An empty list
// becomes "[]", not an absent value.
std::string denominations_json(const std::vector<Denomination>& list) {
    Json out = Json::array();
    for (const auto& d : list) out.push_back(wire_write(d));
    return out.dump();
}

// Missing text, text that does not parse and JSON that is not an array all give an empty list
// without an error, so a damaged list does not stop the rest of the close from loading.
std::vector<Denomination> read_stored_denominations(const std::optional<std::string>& text) {
    if (!text) return {};
    auto parsed = parse_json_strict(*text);
    if (!parsed.value || !parsed.value->is_array()) return {};
    std::vector<Denomination> out;
    for (const auto& element : *parsed.value) {
        std::optional<Denomination> d;
        // One malformed element discards everything read so far, since a partial count would look
        // like a full one. [{"valuePaisa": 50000, "count": 2}, {"count": 1}] gives one entry, but
        // with "count": "x" in the second element the result is empty. The two-element array form
        // taken on the wire is malformed here.
        if (!read_stored_element(element, d)) return {};
        if (d) out.push_back(*d);
    }
    return out;
}

Result<std::optional<DayClose>> load_day_close(db::Db& db, const std::string& date) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kLoadClose));
    stmt.bind(1, date);
    if (!TRY(stmt.step())) return std::optional<DayClose>();
    db::RowReader r(stmt);
    DayClose c;
    c.status = r.text();
    c.expectedPaisa = r.integer();
    c.countedPaisa = r.integer();
    c.differencePaisa = r.integer();
    c.denominations = read_stored_denominations(r.opt_text());
    c.note = r.text();
    c.closedAt = r.text();
    c.closedBy = r.opt_text();
    c.reopenedAt = r.opt_text();
    c.reopenReason = r.opt_text();
    TRY(r.done("day_closes"));
    return std::optional<DayClose>(std::move(c));
}

Result<bool> day_is_closed(db::Db& db, const std::string& date) {
    TDM_REQUIRES_LOCK(db);
    auto closed = TRY(db.query_int(kDayClosed, date));
    // A date without a row counts as not closed, the same as a reopened one.
    return closed.value_or(0) != 0;
}

Result<std::optional<CarriedCash>> last_close_before(db::Db& db, const std::string& date) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kLastCloseBefore));
    stmt.bind(1, date);
    // An empty answer means no earlier closed day exists, which differs from a day closed with 0
    // in the drawer.
    if (!TRY(stmt.step())) return std::optional<CarriedCash>();
    db::RowReader r(stmt);
    CarriedCash carried;
    carried.businessDate = r.text();
    carried.countedPaisa = r.integer();
    TRY(r.done("day_closes"));
    return std::optional<CarriedCash>(std::move(carried));
}

// The arguments follow the placeholder numbers of kUpsertClose. Four neighbouring amounts share
// one type (opening, expected, counted, difference), so the compiler would not notice two of them
// swapped.
Result<void> upsert_day_close(db::Db& db, const NewDayClose& c) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kUpsertClose, c.uuid, c.businessDate, c.openingPaisa, c.expectedPaisa, c.countedPaisa,
                  c.differencePaisa, c.denominationsJson, c.summaryJson, c.note, c.at, c.userId);
}

Result<bool> reopen_day_close(db::Db& db, const std::string& date, const std::string& at, std::int64_t user_id,
                              const std::string& reason) {
    TDM_REQUIRES_LOCK(db);
    TRY(db.run(kReopen, date, at, user_id, reason));
    // The change count is the only sign of whether a closed row was found, so it is read right
    // after the update.
    return db.changes() > 0;
}

Result<std::vector<ShiftRow>> day_shifts(db::Db& db, const std::string& date) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kDayShifts));
    stmt.bind(1, date);
    std::vector<ShiftRow> out;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        ShiftRow row;
        row.shift.id = r.integer();
        row.shift.userId = r.integer();
        row.shift.userName = r.text();
        row.shift.startedAt = r.text();
        row.shift.endedAt = r.opt_text();
        // Kept outside the Shift because it may be NULL: insert_shift() does not set it and
        // end_shift() does. The expectedPaisa inside the Shift stays 0 here.
        row.storedExpectedPaisa = r.opt_integer();
        row.shift.countedPaisa = r.opt_integer();
        row.shift.handedTo = r.opt_text();
        row.shift.note = r.text();
        TRY(r.done("shifts"));
        out.push_back(std::move(row));
    }
    return out;
}

Result<std::optional<OpenShift>> open_shift(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kOpenShift));
    if (!TRY(stmt.step())) return std::optional<OpenShift>();
    db::RowReader r(stmt);
    // Braces evaluate their initializers from left to right, which matches the column order id,
    // user_id, business_date. The same calls as ordinary function arguments would have no fixed
    // order.
    OpenShift shift{r.integer(), r.integer(), r.text()};
    TRY(r.done("shifts"));
    return std::optional<OpenShift>(std::move(shift));
}

// Sets no end time, so the new row is what open_shift() finds until end_shift() fills ended_at.
// Ask open_shift() first to keep to one open shift.
Result<void> insert_shift(db::Db& db, const std::string& uuid, const std::string& date, std::int64_t user_id,
                          const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kInsertShift, uuid, date, user_id, at);
}

Result<void> end_shift(db::Db& db, const ShiftEnd& e) {
    TDM_REQUIRES_LOCK(db);
    // An empty handedToUserId is how a shift ends without a successor; day_shifts() then gives no
    // handedTo name.
    return db.run(kEndShift, e.id, e.at, e.expectedPaisa, e.countedPaisa, e.handedToUserId, e.note);
}

}  // namespace tdm::repo
