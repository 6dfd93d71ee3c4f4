/*
 * Moves reminder rows between the schedule table and a rebuild in batches. Reads turn rows into
 * StoredReminder values, for the whole shop, one customer or a list of source keys. Each batch
 * write packs its input into one JSON array that SQLite unpacks with json_each, so a single
 * statement with two parameters serves any number of rows. The elements are found by position,
 * which ties the order of the append calls to the '$[n]' paths in the SQL. An empty batch returns
 * before it reaches the database.
 */
#include "db/repo/ledger/reminder_schedule.h"

#include <cstdio>

#include "db/contracts.h"
#include "db/repo/ledger/shop_or_customer_rows.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

// Dismissed rows are returned too, since only 'done' is excluded. A row without a customer appears
// only in a whole-shop read, because NULL never equals ?1.
constexpr const char* kLiveReminders =
    "SELECT id, customer_id, source_key, status, vehicle_id, due_date, due_km, amount_paisa FROM reminder_schedule "
    "WHERE status <> 'done' AND (?1 IS NULL OR customer_id = ?1)";

// ?1: a JSON array of source keys.
constexpr const char* kRemindersByKey =
    "SELECT s.id, s.customer_id, s.source_key, s.status, s.vehicle_id, s.due_date, s.due_km, s.amount_paisa "
    "FROM json_each(?1) j JOIN reminder_schedule s ON s.source_key = j.value";

// ?1: a JSON array of [uuid, kind, customer, vehicle, invoice line, product, due date, km, amount, key].
constexpr const char* kInsertReminders =
    "INSERT INTO reminder_schedule (uuid, kind, customer_id, vehicle_id, invoice_item_id, product_id, due_date, "
    "due_km, amount_paisa, status, source_key, created_at, updated_at) "
    "SELECT json_extract(value, '$[0]'), json_extract(value, '$[1]'), json_extract(value, '$[2]'), "
    "json_extract(value, '$[3]'), json_extract(value, '$[4]'), json_extract(value, '$[5]'), "
    "json_extract(value, '$[6]'), json_extract(value, '$[7]'), json_extract(value, '$[8]'), 'open', "
    "json_extract(value, '$[9]'), ?2, ?2 FROM json_each(?1)";

// ?1: a JSON array of [id, vehicle, due date, km, amount].
constexpr const char* kRewriteReminders =
    "UPDATE reminder_schedule SET vehicle_id = json_extract(j.value, '$[1]'), "
    "due_date = json_extract(j.value, '$[2]'), due_km = json_extract(j.value, '$[3]'), "
    "amount_paisa = json_extract(j.value, '$[4]'), updated_at = ?2, "
    "status = CASE WHEN reminder_schedule.status = 'done' THEN 'open' ELSE reminder_schedule.status END "
    "FROM json_each(?1) j WHERE reminder_schedule.id = json_extract(j.value, '$[0]')";

// Status plays no part here: open, dismissed and done rows all get the new time.
constexpr const char* kTouchReminders =
    "UPDATE reminder_schedule SET updated_at = ?2 WHERE id IN (SELECT value FROM json_each(?1))";

// The status test keeps a dismissed row dismissed and leaves the updated_at of a row that is
// already done as it was.
constexpr const char* kCloseReminders = "UPDATE reminder_schedule SET status = 'done', updated_at = ?2 "
                                        "WHERE status = 'open' AND id IN (SELECT value FROM json_each(?1))";

constexpr const char* kCountOpen = "SELECT COUNT(*) FROM reminder_schedule WHERE status = 'open'";

// JSON texts for json_each: SQLite reads the bytes of a string as they are, so only the quote, the
// backslash and control characters need escaping.
void append_json_text(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative,
            // count as below 0x20 and be escaped as control characters.
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // The escape takes six characters and the terminator one, so eight bytes are enough.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

// An absent value becomes JSON null, which json_extract hands back as SQL NULL, so the column is
// stored empty and not as 0.
void append_json_int(std::string& out, std::optional<std::int64_t> value) {
    out += value ? std::to_string(*value) : "null";
}

// "[a,b,...]" of the items, each written by `append`.
template <typename Items, typename Append>
std::string json_array(const Items& items, Append append) {
    std::string out = "[";
    for (const auto& item : items) {
        // A length above 1 means an item already follows the bracket. This relies on `append`
        // writing at least one character per item, which holds even for an empty text because of
        // its quotes.
        if (out.size() > 1) out += ',';
        append(out, item);
    }
    out += ']';
    return out;
}

// Ids 3 and 7 give "[3,7]"; an empty span gives "[]".
std::string json_ids(std::span<const std::int64_t> ids) {
    return json_array(ids, [](std::string& out, std::int64_t id) { append_json_int(out, id); });
}

// The calls consume columns in the order of both select lists above, so a column added to one
// query must be added to the other and here.
StoredReminder read_stored(db::RowReader& r) {
    return {r.integer(),     r.opt_integer(), r.text(),        r.text(),
            r.opt_integer(), r.text(),        r.opt_integer(), r.opt_integer()};
}

}  // namespace

Result<std::vector<StoredReminder>> live_reminders(db::Db& db, std::optional<std::int64_t> customer) {
    TDM_REQUIRES_LOCK(db);
    return rows_of_shop_or_customer<StoredReminder>(db, kLiveReminders, customer, read_stored, "customer_id = ?1");
}

// The result does not line up with `keys`: an unknown key adds nothing, a key listed twice returns
// its row twice, and no order is set. Callers have to match on sourceKey.
Result<std::vector<StoredReminder>> reminders_by_key(db::Db& db, const std::vector<std::string>& keys) {
    TDM_REQUIRES_LOCK(db);
    if (keys.empty()) return std::vector<StoredReminder>();
    auto stmt = TRY(db.prepare(kRemindersByKey));
    stmt.bind(1, json_array(keys, append_json_text));
    std::vector<StoredReminder> rows;
    while (TRY(stmt.step())) rows.push_back(TRY(db::read_whole_row(stmt, read_stored, "reminder_schedule")));
    return rows;
}

Result<void> insert_reminders(db::Db& db, std::span<const NewReminder> rows, const std::string& now_text) {
    TDM_REQUIRES_LOCK(db);
    if (rows.empty()) return {};
    return db.run(kInsertReminders,
                  json_array(rows,
                             [](std::string& out, const NewReminder& r) {
                                 const auto& c = r.candidate;
                                 // Ten elements, read as '$[0]' to '$[9]'. The status is a literal
                                 // in the SQL and has no element, so the source key is the last
                                 // one, at 9.
                                 out += '[';
                                 append_json_text(out, r.uuid);
                                 out += ',';
                                 append_json_text(out, to_text(c.kind));
                                 out += ',';
                                 append_json_int(out, c.customerId);
                                 out += ',';
                                 append_json_int(out, c.vehicleId);
                                 out += ',';
                                 append_json_int(out, c.invoiceItemId);
                                 out += ',';
                                 append_json_int(out, c.productId);
                                 out += ',';
                                 append_json_text(out, c.dueDate);
                                 out += ',';
                                 append_json_int(out, c.dueKm);
                                 out += ',';
                                 append_json_int(out, c.amountPaisa);
                                 out += ',';
                                 append_json_text(out, c.sourceKey);
                                 out += ']';
                             }),
                  now_text);
}

Result<void> rewrite_reminders(db::Db& db, std::span<const ReminderRewrite> rows, const std::string& now_text) {
    TDM_REQUIRES_LOCK(db);
    if (rows.empty()) return {};
    return db.run(kRewriteReminders,
                  json_array(rows,
                             [](std::string& out, const ReminderRewrite& r) {
                                 // Kind, customer and source key of the candidate are not written,
                                 // so the stored ones stay. Each id should occur once: when UPDATE
                                 // FROM matches a row twice, SQLite applies just one match and
                                 // does not define which.
                                 const auto& c = r.candidate;
                                 out += '[';
                                 append_json_int(out, r.id);
                                 out += ',';
                                 // A vehicle, km or amount that the candidate lacks goes in as
                                 // null and erases the stored value.
                                 append_json_int(out, c.vehicleId);
                                 out += ',';
                                 append_json_text(out, c.dueDate);
                                 out += ',';
                                 append_json_int(out, c.dueKm);
                                 out += ',';
                                 append_json_int(out, c.amountPaisa);
                                 out += ']';
                             }),
                  now_text);
}

Result<void> touch_reminders(db::Db& db, std::span<const std::int64_t> ids, const std::string& now_text) {
    TDM_REQUIRES_LOCK(db);
    if (ids.empty()) return {};
    return db.run(kTouchReminders, json_ids(ids), now_text);
}

Result<void> close_reminders(db::Db& db, std::span<const std::int64_t> ids, const std::string& now_text) {
    TDM_REQUIRES_LOCK(db);
    if (ids.empty()) return {};
    return db.run(kCloseReminders, json_ids(ids), now_text);
}

Result<std::int64_t> count_open_reminders(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto count = TRY(db.query_int(kCountOpen));
    // COUNT(*) yields a row even for an empty table, so the fallback only unwraps the optional.
    return count.value_or(0);
}

}  // namespace tdm::repo
