/*
 * Reads and writes the reminder rules, the schedule and its outcomes, and reads the shop rows from
 * which the schedule is rebuilt. Source queries run for the whole shop or one customer through
 * read_sources, which hands each row to a small reader function whose field order must match the
 * SELECT. Writes of many reminders travel as one JSON array bound to a single parameter and
 * unpacked by json_each. The due list alone is assembled at run time, by DueSql, which numbers the
 * parameters as filters are added. The public functions assert that the calling thread holds the
 * connection's lock.
 */
#include "db/repo/ledger/reminders.h"

#include <cstdio>
#include <span>
#include <unordered_map>

#include "db/row_reader.h"
#include "util/invariant_check.h"

namespace tdm::repo {

namespace {

// read_rule takes these columns by position, so this list, the one in kOneRule and the reader's
// calls have to change together.
constexpr const char* kAllRules =
    "SELECT kind, is_enabled, days_before, interval_days, interval_km, threshold_paisa, min_age_days "
    "FROM reminder_rules ORDER BY kind";

constexpr const char* kOneRule =
    "SELECT kind, is_enabled, days_before, interval_days, interval_km, threshold_paisa, min_age_days "
    "FROM reminder_rules WHERE kind = ?1";

// The kind is ?1 although it stands last in the text, so the caller passes it first. An UPDATE
// whose kind has no row changes nothing and is no SQL error.
constexpr const char* kUpdateRule = "UPDATE reminder_rules SET is_enabled = ?2, days_before = ?3, "
                                    "interval_days = ?4, interval_km = ?5, "
                                    "threshold_paisa = ?6, min_age_days = ?7, updated_at = ?8 WHERE kind = ?1";

// Does not look at is_enabled, so a switched-off rule still gives its number of days.
constexpr const char* kDaysBefore = "SELECT days_before FROM reminder_rules WHERE kind = ?1";

// Rows without a last visit are left out because the reader takes that column as a plain,
// non-optional text. The bracketed ?1 condition has to keep this exact spelling, since
// for_one_customer searches for it.
constexpr const char* kServiceSources =
    "SELECT v.id, c.id, v.last_visit_date, v.expected_visit_date, v.next_due_km "
    "FROM vehicles v JOIN customers c ON c.id = v.customer_id "
    "WHERE v.deleted_at IS NULL AND v.is_active = 1 AND v.last_visit_date IS NOT NULL "
    "AND c.deleted_at IS NULL AND (?1 IS NULL OR c.id = ?1) "
    "ORDER BY v.id";

// The vehicle's latest invoice with an odometer reading and a tyre or rotation line.
constexpr const char* kRotationSources =
    "SELECT v.id, c.id, v.daily_km, i.id, i.business_date, i.odometer_km "
    "FROM vehicles v JOIN customers c ON c.id = v.customer_id "
    "JOIN invoices i ON i.id = ("
    "  SELECT i2.id FROM invoices i2 "
    "  WHERE i2.vehicle_id = v.id AND i2.deleted_at IS NULL AND i2.odometer_km IS NOT NULL "
    "  AND EXISTS (SELECT 1 FROM invoice_items it LEFT JOIN products p ON p.id = it.product_id "
    "              WHERE it.invoice_id = i2.id "
    "              AND (EXISTS (SELECT 1 FROM tyre_specs ts WHERE ts.product_id = it.product_id) "
    "                   OR lower(COALESCE(p.name, it.description)) LIKE '%rotat%')) "
    "  ORDER BY i2.business_date DESC, i2.id DESC LIMIT 1) "
    "WHERE v.deleted_at IS NULL AND v.is_active = 1 AND c.deleted_at IS NULL AND (?1 IS NULL OR c.id = ?1) "
    "ORDER BY v.id";

// A line is left out when a later line of the same product was sold to the same customer for the
// same vehicle (no vehicle counts as vehicle 0 on both sides).
constexpr const char* kProductSources =
    "SELECT it.id, c.id, i.vehicle_id, it.product_id, i.business_date, it.reminder_due_date, "
    "it.reminder_due_km, i.odometer_km, v.daily_km "
    "FROM invoice_items it JOIN invoices i ON i.id = it.invoice_id "
    "JOIN customers c ON c.id = i.customer_id "
    "LEFT JOIN vehicles v ON v.id = i.vehicle_id "
    "WHERE it.product_id IS NOT NULL "
    "AND (it.reminder_due_date IS NOT NULL OR it.reminder_due_km IS NOT NULL) "
    "AND i.deleted_at IS NULL AND c.deleted_at IS NULL "
    "AND NOT EXISTS (SELECT 1 FROM invoice_items it2 JOIN invoices i2 ON i2.id = it2.invoice_id "
    "  WHERE it2.product_id = it.product_id AND i2.deleted_at IS NULL AND i2.customer_id = i.customer_id "
    "  AND COALESCE(i2.vehicle_id, 0) = COALESCE(i.vehicle_id, 0) "
    "  AND (i2.business_date > i.business_date OR (i2.business_date = i.business_date AND it2.id > it.id))) "
    "AND (?1 IS NULL OR c.id = ?1) "
    "ORDER BY it.id";

// Gives the last visit of active customers without testing how long ago it was; deciding who has
// been away long enough is left to the caller.
constexpr const char* kDormantSources =
    "SELECT c.id, c.last_visit_date FROM customers c "
    "WHERE c.deleted_at IS NULL AND c.is_active = 1 AND c.last_visit_date IS NOT NULL "
    "AND (?1 IS NULL OR c.id = ?1) ORDER BY c.id";

// A customer with a zero or negative balance owes nothing and is left out. The rule's threshold is
// not applied here, and inactive customers who owe are still returned.
constexpr const char* kCreditSources =
    "SELECT c.id, c.balance_paisa FROM customers c "
    "WHERE c.deleted_at IS NULL AND c.balance_paisa > 0 AND (?1 IS NULL OR c.id = ?1) ORDER BY c.id";

// The amounts of the customer statement, with the same sources and signs.
constexpr const char* kStatementAmounts =
    "SELECT date, amount FROM ("
    "  SELECT as_of_date AS date, created_at, id, amount_paisa AS amount "
    "  FROM customer_opening_balances WHERE customer_id = ?1 AND deleted_at IS NULL "
    "  UNION ALL "
    "  SELECT i.business_date, i.created_at, i.id, i.credit_paisa + COALESCE(("
    "    SELECT SUM(p.amount_paisa) FROM invoice_payments p JOIN payment_types t ON t.id = p.payment_type_id "
    "    WHERE p.invoice_id = i.id AND t.code = 'store_credit'), 0) "
    "  FROM invoices i WHERE i.customer_id = ?1 AND i.deleted_at IS NULL "
    "  UNION ALL "
    "  SELECT business_date, created_at, id, CASE WHEN kind = 'receipt' THEN -amount_paisa ELSE amount_paisa END "
    "  FROM customer_payments WHERE customer_id = ?1 AND deleted_at IS NULL "
    "  UNION ALL "
    "  SELECT business_date, created_at, id, "
    "    CASE WHEN refund_method IN ('account', 'store_credit') THEN -total_paisa ELSE 0 END "
    "  FROM returns WHERE customer_id = ?1 AND deleted_at IS NULL "
    "  UNION ALL "
    "  SELECT e.business_date, e.created_at, e.id, e.difference_paisa "
    "  FROM exchanges e JOIN returns r ON r.id = e.return_id "
    "  WHERE r.customer_id = ?1 AND r.deleted_at IS NULL AND e.settlement = 'store_credit'"
    ") ORDER BY date, created_at, id";

// MIN over no matching invoice yields one row holding NULL, not an empty result. The credit test
// keeps promises on invoices with nothing left on credit from counting.
constexpr const char* kEarliestPromise =
    "SELECT MIN(promissory_date) FROM invoices "
    "WHERE customer_id = ?1 AND deleted_at IS NULL AND promissory_date IS NOT NULL AND credit_paisa > 0";

// Every live statement line of every customer in one pass, as kStatementAmounts gives them, with
// the invoice id (its store-credit payments are added in C++) and the promised date of an invoice
// still on credit. Invoices that leave nothing on the account (most of them) are not returned.
constexpr const char* kAllStatementLines =
    "SELECT customer_id, as_of_date, amount_paisa, NULL, NULL "
    "FROM customer_opening_balances WHERE deleted_at IS NULL "
    "UNION ALL "
    "SELECT customer_id, business_date, credit_paisa, id, CASE WHEN credit_paisa > 0 THEN promissory_date END "
    "FROM invoices WHERE deleted_at IS NULL AND customer_id IS NOT NULL AND (credit_paisa <> 0 OR id IN ("
    "  SELECT p.invoice_id FROM payment_types t JOIN invoice_payments p ON p.payment_type_id = t.id "
    "  WHERE t.code = 'store_credit')) "
    "UNION ALL "
    "SELECT customer_id, business_date, CASE WHEN kind = 'receipt' THEN -amount_paisa ELSE amount_paisa END, "
    "NULL, NULL FROM customer_payments WHERE deleted_at IS NULL "
    "UNION ALL "
    "SELECT customer_id, business_date, "
    "CASE WHEN refund_method IN ('account', 'store_credit') THEN -total_paisa ELSE 0 END, NULL, NULL "
    "FROM returns WHERE deleted_at IS NULL AND customer_id IS NOT NULL "
    "UNION ALL "
    "SELECT r.customer_id, e.business_date, e.difference_paisa, NULL, NULL "
    "FROM exchanges e JOIN returns r ON r.id = e.return_id "
    "WHERE r.deleted_at IS NULL AND e.settlement = 'store_credit' AND r.customer_id IS NOT NULL";

// Not limited to a customer or to live invoices: the sums are only looked up by the ids of
// invoices that kAllStatementLines returned, so the extra ones do no more than sit in the map.
constexpr const char* kStoreCreditPayments =
    "SELECT p.invoice_id, p.amount_paisa FROM payment_types t JOIN invoice_payments p ON p.payment_type_id = t.id "
    "WHERE t.code = 'store_credit'";

// Everything not yet done, so dismissed reminders come back along with open ones. The columns must
// stay in the order of kRemindersByKey, because read_stored reads both.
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

// Moves updated_at alone; the status and the due values stay as they are.
constexpr const char* kTouchReminders =
    "UPDATE reminder_schedule SET updated_at = ?2 WHERE id IN (SELECT value FROM json_each(?1))";

// The status test leaves a dismissed reminder dismissed even when its id is in the list.
constexpr const char* kCloseReminders = "UPDATE reminder_schedule SET status = 'done', updated_at = ?2 "
                                        "WHERE status = 'open' AND id IN (SELECT value FROM json_each(?1))";

// Counts open reminders of all kinds, whatever their due date.
constexpr const char* kCountOpen = "SELECT COUNT(*) FROM reminder_schedule WHERE status = 'open'";

// The due list: the newest outcome is joined only to the at most 1000 rows kept.
constexpr const char* kDueSelect =
    "SELECT q.*, o.outcome, o.note, o.at FROM ("
    "  SELECT s.id AS schedule_id, s.kind, s.status, c.id AS customer_id, c.name AS customer, c.phone, "
    "    TRIM(COALESCE(c.area, '') || CASE WHEN c.city <> '' THEN ', ' || c.city ELSE '' END, ' '), "
    "    v.id AS vehicle_id, v.reg_no, NULLIF(TRIM(COALESCE(v.make, '') || ' ' || COALESCE(v.model, ''), ' '), ''), "
    "    v.vehicle_type, p.name AS product, s.due_date, s.due_km, s.amount_paisa, "
    "    COALESCE(v.last_visit_date, c.last_visit_date), "
    "    CAST(julianday(?1) - julianday(s.due_date) AS INTEGER) "
    "  FROM reminder_schedule s JOIN customers c ON c.id = s.customer_id "
    "  LEFT JOIN vehicles v ON v.id = s.vehicle_id "
    "  LEFT JOIN products p ON p.id = s.product_id "
    "  WHERE s.kind = ?2 AND s.due_date <= ?3";
// Exactly one of this and the next condition is added to the due list. Neither admits reminders
// that are done.
constexpr const char* kDueOpen = " AND s.status = 'open'";
constexpr const char* kDueOpenOrDismissed = " AND s.status IN ('open', 'dismissed')";
// Inclusive, like the upper bound in kDueSelect, so equal bounds select a single day.
constexpr const char* kDueFrom = " AND s.due_date >= ?";
// The vehicle is outer-joined, so a reminder without one has a NULL type here and drops out once
// this filter is used.
constexpr const char* kDueVehicleType = " AND v.vehicle_type = ?";
// The same named mark stands twice, so one bound pattern serves both area and city. ESCAPE lets
// that pattern hold a literal percent sign or underscore behind a backslash.
constexpr const char* kDueArea = " AND (c.area LIKE ?{a} ESCAPE '\\' OR c.city LIKE ?{a} ESCAPE '\\')";
// Name and phone are matched by pattern but the vehicle key by equality, hence two marks with two
// values. A reminder without a vehicle can still match by name or phone, as the NULL key merely
// fails its own part of the OR.
constexpr const char* kDueSearch =
    " AND (c.name LIKE ?{q} ESCAPE '\\' OR c.phone LIKE ?{q} ESCAPE '\\' OR v.vehicle_key = ?{k})";
// Closes the subquery that kDueSelect opens, so it has to be the last fragment; conditions added
// after it would fall outside. The sort is repeated outside because the join to the outcomes
// promises no order of its own. The inner sort decides which 1000 rows survive.
constexpr const char* kDueOrder = "  ORDER BY s.due_date, c.name, s.id LIMIT 1000"
                                  ") q LEFT JOIN reminder_outcomes o ON o.id = "
                                  "  (SELECT MAX(id) FROM reminder_outcomes WHERE schedule_id = q.schedule_id) "
                                  "ORDER BY q.due_date, q.customer, q.schedule_id";

// Counted in the open reminders' index by kind and date, without reading the rows; the index on
// (due_date, status) would fetch every row due by the bound only to read its kind.
constexpr const char* kCountOpenDue = "SELECT COUNT(*) FROM reminder_schedule INDEXED BY idx_reminder_open_kind "
                                      "WHERE kind = ?1 AND status = 'open' AND due_date <= ?2";

// When ?2 is false the status is written back unchanged, so one statement serves both a plain
// touch and a dismissal.
constexpr const char* kTouchReminder =
    "UPDATE reminder_schedule SET updated_at = ?3, status = CASE WHEN ?2 THEN 'dismissed' ELSE status END "
    "WHERE id = ?1";

// An outcome is added as a new row beside the earlier ones of the same reminder, and the due list
// shows the one with the highest id.
constexpr const char* kInsertOutcome =
    "INSERT INTO reminder_outcomes (uuid, schedule_id, outcome, note, at, user_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6)";

// A braced list is evaluated from left to right, which is what ties each call to its column; the
// same calls as arguments in round brackets would have no fixed order.
ReminderRule read_rule(db::RowReader& r) {
    return {r.text(), r.flag(), r.integer(), r.opt_integer(), r.opt_integer(), r.opt_integer(), r.opt_integer()};
}

// Reads the current row with `read`, then checks it was read whole.
template <typename Read>
auto read_checked(const db::Stmt& stmt, Read read, const char* what)
    -> Result<decltype(read(std::declval<db::RowReader&>()))> {
    db::RowReader r(stmt);
    auto row = read(r);
    TRY(r.done(what));
    return row;
}

// Runs a source query for all customers or one and reads each row with `read`.
// The whole shop's query with its customer condition, which no index serves, replaced by one that
// an index does: a customer's rebuild (one per sale to a customer) then reads that customer's rows
// only, not every invoice line of the shop.
std::string for_one_customer(std::string_view sql, std::string_view condition) {
    // These texts must match the queries letter for letter. If a query's condition is spelled
    // differently, it is not found and the general query runs: still the right rows, but without
    // the gain from the index.
    static constexpr std::string_view kAnyCustomer[] = {"(?1 IS NULL OR c.id = ?1)",
                                                        "(?1 IS NULL OR customer_id = ?1)"};
    // Works on a copy, so the shared constant stays as it is for the next whole-shop run.
    std::string text(sql);
    for (auto any : kAnyCustomer) {
        // Only the first occurrence is replaced and the search ends there. With kCreditSources,
        // "(?1 IS NULL OR c.id = ?1)" becomes "c.id = ?1"; the replacement must still use ?1, as
        // the caller binds one value in either case.
        if (const auto at = text.find(any); at != std::string::npos) return text.replace(at, any.size(), condition);
    }
    return text;
}

// The narrowed SQL is used only when a customer is given and the caller supplied a condition for
// it; otherwise the general text runs. The first row that fails to step or to read ends the call
// with its error, and the rows gathered so far are dropped.
template <typename Row, typename Read>
Result<std::vector<Row>> read_sources(db::Db& db, const char* sql, std::optional<std::int64_t> customer, Read read,
                                      std::string_view one_customer = {}) {
    auto stmt = TRY(db.prepare(customer && !one_customer.empty() ? for_one_customer(sql, one_customer) : sql));
    // Binds ?1 in both forms of the SQL. The general form counts on an absent customer arriving as
    // NULL, which makes its condition true for every row.
    stmt.bind_all(customer);
    std::vector<Row> rows;
    while (TRY(stmt.step())) rows.push_back(TRY(read_checked(stmt, read, "reminder sources")));
    return rows;
}

// Adds one condition whose "?" or "?{name}" marks all stand for the next parameter number(s).
class DueSql {
public:
    // The three starting values fill ?1, ?2 and ?3 of kDueSelect in that order, so the first
    // filter added becomes ?4.
    explicit DueSql(std::string today, std::string kind, std::string date_to)
        : sql_(kDueSelect), params_{std::move(today), std::move(kind), std::move(date_to)} {}
    // For fragments without a mark: a "?" in one would go into the SQL unnumbered and without a
    // value of its own.
    void add(const char* fragment) { sql_ += fragment; }
    void add(std::string fragment, std::string value) {
        // Pushed before the mark is built, because SQLite numbers parameters from 1 and the new
        // size is then the number of this value. The fourth value yields "?4".
        params_.push_back(std::move(value));
        const std::string mark = "?" + std::to_string(params_.size());
        replace_marks(fragment, "?", mark);
        sql_ += fragment;
    }
    // Each pair takes the next number, and all marks of that name receive it. With four parameters
    // already present, {"q", ...} and {"k", ...} become ?5 and ?6, and both LIKE tests in
    // kDueSearch read ?5. The fragment is appended once, after the last name is replaced.
    void add_named(std::string fragment, const std::vector<std::pair<std::string, std::string>>& values) {
        for (const auto& [name, value] : values) {
            params_.push_back(value);
            replace_marks(fragment, "?{" + name + "}", "?" + std::to_string(params_.size()));
        }
        sql_ += fragment;
    }
    const std::string& sql() const { return sql_; }
    // In parameter order: element 0 belongs to ?1, element 1 to ?2, and so on.
    const std::vector<std::string>& params() const { return params_; }

private:
    static void replace_marks(std::string& text, const std::string& mark, const std::string& with) {
        // The search resumes behind the inserted text. Starting again at the same place would find
        // the "?" of the new "?4" and go on replacing it without end.
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + with.size())) {
            text.replace(at, mark.size(), with);
        }
    }
    std::string sql_;
    std::vector<std::string> params_;
};

DueRow read_due_row(db::RowReader& r) {
    // The twenty reads follow the seventeen columns of the subquery and then the three of the
    // outcome, which are NULL for a reminder that has none. The day count is today minus the due
    // date: three days overdue gives 3, due in two days gives -2.
    DueRow row{r.integer(), r.text(), r.text(), r.integer(), r.text(), r.text(), r.text(), r.opt_integer(),
               r.opt_text(), r.opt_text(), r.opt_text(), r.opt_text(), r.text(), r.opt_integer(), r.opt_integer(),
               r.opt_text(),
               // A due date julianday cannot read counts as due today rather than hiding the row.
               r.opt_integer().value_or(0), r.opt_text(), r.opt_text(), r.opt_text()};
    // An empty area leaves the city behind its separator.
    while (row.area.starts_with(", ")) row.area.erase(0, 2);
    return row;
}

// JSON texts for json_each: SQLite reads the bytes of a string as they are, so only the quote, the
// backslash and control characters need escaping.
void append_json_text(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            // Bytes of multi-byte UTF-8 characters end up here because the test above compares
            // them as unsigned. As signed chars they would be negative, count as below 0x20 and be
            // wrongly escaped.
            out += c;
        }
    }
    out += '"';
}

// A JSON null comes back from json_extract as SQL NULL, so an absent value is stored as NULL and
// not as 0.
void append_json_int(std::string& out, std::optional<std::int64_t> value) {
    out += value ? std::to_string(*value) : "null";
}

// "[a,b,...]" of the items, each written by `append`.
template <typename Items, typename Append>
std::string json_array(const Items& items, Append append) {
    std::string out = "[";
    for (const auto& item : items) {
        // More than the opening bracket means an item has already been written, so a comma is due.
        // Ids 4 and 9 give "[4,9]", and no items give "[]".
        if (out.size() > 1) out += ',';
        append(out, item);
    }
    out += ']';
    return out;
}

// Writes bare numbers, not nested arrays, which is why the statements using it compare ids with
// json_each's value directly.
std::string json_ids(std::span<const std::int64_t> ids) {
    return json_array(ids, [](std::string& out, std::int64_t id) { append_json_int(out, id); });
}

// The customer is read as optional while key, status and due date are not, so a NULL in one of
// those three does not fit this reader.
StoredReminder read_stored(db::RowReader& r) {
    return {r.integer(),     r.opt_integer(), r.text(),        r.text(),
            r.opt_integer(), r.text(),        r.opt_integer(), r.opt_integer()};
}

// The store-credit payments of each invoice, added up.
Result<std::unordered_map<std::int64_t, std::int64_t>> store_credit_by_invoice(db::Db& db) {
    auto stmt = TRY(db.prepare(kStoreCreditPayments));
    std::unordered_map<std::int64_t, std::int64_t> sums;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        const std::int64_t invoice = r.integer();
        const std::int64_t amount = r.integer();
        TRY(r.done("store-credit payments"));
        // A first payment creates the entry at 0, so payments of 300 and 200 on one invoice add up
        // to 500.
        auto& sum = sums[invoice];
        // Signed overflow is undefined in C++, so the sum is checked as it is made, and the whole
        // read fails rather than return a wrong amount.
        if (__builtin_add_overflow(sum, amount, &sum)) return AppError::internal("store credit overflow");
    }
    return sums;
}

}  // namespace

Result<std::vector<ReminderRule>> load_reminder_rules(db::Db& db) {
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    auto stmt = TRY(db.prepare(kAllRules));
    std::vector<ReminderRule> rules;
    while (TRY(stmt.step())) rules.push_back(TRY(read_checked(stmt, read_rule, "reminder_rules")));
    return rules;
}

// A kind without a row is not an error: the caller gets a default-constructed rule with its kind
// filled in and can treat it like a stored one.
Result<ReminderRule> load_reminder_rule(db::Db& db, ReminderKind kind) {
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    auto stmt = TRY(db.prepare(kOneRule));
    stmt.bind_all(std::string(to_text(kind)));
    if (!TRY(stmt.step())) {
        ReminderRule off;
        off.kind = to_text(kind);
        return off;
    }
    return read_checked(stmt, read_rule, "reminder_rules");
}

Result<void> update_reminder_rule(db::Db& db, const ReminderRule& r, const std::string& now_text) {
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    return db.run(kUpdateRule, r.kind, r.isEnabled, r.daysBefore, r.intervalDays, r.intervalKm, r.thresholdPaisa,
                  r.minAgeDays, now_text);
}

// A kind without a row gives 0 days, which the caller cannot tell from a stored 0.
Result<std::int64_t> reminder_days_before(db::Db& db, std::string_view kind) {
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    auto days = TRY(db.query_int(kDaysBefore, kind));
    return days.value_or(0);
}

// The condition for one customer names v.customer_id, which the join makes equal to c.id, so the
// rows are the same but the search can start from that customer's vehicles.
Result<std::vector<ServiceSource>> service_sources(db::Db& db, std::optional<std::int64_t> customer) {
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    return read_sources<ServiceSource>(
        db, kServiceSources, customer,
        [](db::RowReader& r) {
            return ServiceSource{r.integer(), r.integer(), r.text(), r.opt_text(), r.opt_integer()};
        },
        "v.customer_id = ?1");
}

// At most one row per vehicle, and none for a vehicle without a matching invoice, because the join
// to that invoice is an inner one. The customer is the vehicle's present one, even if the invoice
// was made out to another.
Result<std::vector<RotationSource>> rotation_sources(db::Db& db, std::optional<std::int64_t> customer) {
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    return read_sources<RotationSource>(
        db, kRotationSources, customer,
        [](db::RowReader& r) {
            return RotationSource{r.integer(), r.integer(), r.opt_integer(), r.integer(), r.text(), r.integer()};
        },
        "v.customer_id = ?1");
}

// Of two lines for the same product, customer and vehicle on the same day, say 7 and 9, only 9 is
// returned. A later sale displaces the earlier line even when it carries no reminder of its own.
// Narrowing to one customer touches the outer condition only, so this comparison works the same in
// both forms.
Result<std::vector<ProductSource>> product_sources(db::Db& db, std::optional<std::int64_t> customer) {
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    return read_sources<ProductSource>(
        db, kProductSources, customer,
        [](db::RowReader& r) {
            return ProductSource{r.integer(),  r.integer(),     r.opt_integer(), r.integer(),    r.text(),
                                 r.opt_text(), r.opt_integer(), r.opt_integer(), r.opt_integer()};
        },
        "i.customer_id = ?1");
}

Result<std::vector<DormantSource>> dormant_sources(db::Db& db, std::optional<std::int64_t> customer) {
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    return read_sources<DormantSource>(
        db, kDormantSources, customer,
        [](db::RowReader& r) {
            return DormantSource{r.integer(), r.text()};
        },
        "c.id = ?1");
}

Result<std::vector<CreditSource>> credit_sources(db::Db& db, std::optional<std::int64_t> customer) {
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    return read_sources<CreditSource>(
        db, kCreditSources, customer,
        [](db::RowReader& r) {
            return CreditSource{r.integer(), r.integer()};
        },
        "c.id = ?1");
}

// Positive amounts raise what the customer owes and negative ones lower it, so adding them in the
// returned order gives the running balance: 500 left on credit and then a receipt of 200 give 500
// and -200. Lines of 0 are kept here, unlike in customer_statements.
Result<std::vector<StatementAmount>> statement_amounts(db::Db& db, std::int64_t customer_id) {
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    auto stmt = TRY(db.prepare(kStatementAmounts));
    stmt.bind_all(customer_id);
    std::vector<StatementAmount> lines;
    while (TRY(stmt.step())) {
        lines.push_back(TRY(read_checked(
            stmt,
            [](db::RowReader& r) {
                return StatementAmount{r.text(), r.integer()};
            },
            "statement amounts")));
    }
    return lines;
}

Result<std::optional<std::string>> earliest_promise_date(db::Db& db, std::int64_t customer_id) {
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    return db.query_text(kEarliestPromise, customer_id);
}

// Reads the statement lines of the whole shop once and keeps those of the given customers, instead
// of running statement_amounts for each. A line refers to its customer by position in
// customer_ids, not by id. The query has no ORDER BY, so a caller that needs lines by date or
// grouped by customer must arrange them itself.
Result<CustomerStatements> customer_statements(db::Db& db, const std::vector<std::int64_t>& customer_ids) {
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    // No debtor, no statement to read: the shop's whole history would be read for nothing.
    if (customer_ids.empty()) return CustomerStatements{};
    std::unordered_map<std::int64_t, std::uint32_t> position;
    position.reserve(customer_ids.size());
    for (std::size_t i = 0; i < customer_ids.size(); ++i) {
        // emplace keeps the first position of an id given twice; the second position then gets
        // neither lines nor a promise.
        position.emplace(customer_ids[i], static_cast<std::uint32_t>(i));
    }
    // Summed beforehand so that each invoice line below costs one map lookup instead of a query
    // over its payments.
    const auto store_credit = TRY(store_credit_by_invoice(db));
    CustomerStatements out;
    // Sized up front so that every position can be indexed below; a customer without a promise
    // keeps an empty entry.
    out.promises.resize(customer_ids.size());
    auto stmt = TRY(db.prepare(kAllStatementLines));
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        const std::int64_t customer = r.integer();
        std::string date = r.text();
        std::int64_t amount = r.integer();
        const auto invoice = r.opt_integer();
        auto promised = r.opt_text();
        TRY(r.done("statement lines"));
        auto found = position.find(customer);
        // The lines of customers not asked for are skipped here, after the row has been read and
        // checked.
        if (found == position.end()) continue;
        // Only invoice lines carry an id. An invoice with 300 on credit and 200 paid by store
        // credit becomes 500, the amount kStatementAmounts works out in SQL.
        if (invoice) {
            if (auto paid = store_credit.find(*invoice); paid != store_credit.end()) {
                if (__builtin_add_overflow(amount, paid->second, &amount)) {
                    return AppError::internal("statement amount overflow");
                }
            }
        }
        // A line of 0 neither owes nor pays anything.
        if (amount != 0) out.lines.push_back({found->second, amount, std::move(date)});
        // Stands apart from the amount test: the query gives a promise only where credit is above
        // 0. The smallest text wins, as with MIN in kEarliestPromise, so the dates must be in a
        // form that sorts by time.
        if (promised) {
            auto& promise = out.promises[found->second];
            if (!promise || *promised < *promise) promise = std::move(promised);
        }
    }
    return out;
}

Result<std::vector<StoredReminder>> live_reminders(db::Db& db, std::optional<std::int64_t> customer) {
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    return read_sources<StoredReminder>(db, kLiveReminders, customer, read_stored, "customer_id = ?1");
}

// Finds reminders of any status, including the done ones live_reminders leaves out. Keys without a
// reminder are simply missing, a repeated key repeats its row and no order is set, so match the
// results by source key and not by position.
Result<std::vector<StoredReminder>> reminders_by_key(db::Db& db, const std::vector<std::string>& keys) {
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    if (keys.empty()) return std::vector<StoredReminder>();
    auto stmt = TRY(db.prepare(kRemindersByKey));
    // The whole list is one bound value, so the SQL is the same for any number of keys and does
    // not run into SQLite's limit on parameters.
    stmt.bind(1, json_array(keys, append_json_text));
    std::vector<StoredReminder> rows;
    while (TRY(stmt.step())) rows.push_back(TRY(read_checked(stmt, read_stored, "reminder_schedule")));
    return rows;
}

// All rows go in with a single statement, so a row that breaks a constraint undoes the others as
// well. New reminders start as open, with the same time for creation and update.
Result<void> insert_reminders(db::Db& db, std::span<const NewReminder> rows, const std::string& now_text) {
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    if (rows.empty()) return {};
    return db.run(kInsertReminders,
                  json_array(rows,
                             [](std::string& out, const NewReminder& r) {
                                 const auto& c = r.candidate;
                                 out += '[';
                                 // Element 0. kInsertReminders picks the values by position, so
                                 // adding, dropping or moving one of these appends means
                                 // renumbering its '$[n]' paths.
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
                                 // Element 9, although the column before it is the status: that
                                 // one is a fixed text in the SQL and takes no element.
                                 append_json_text(out, c.sourceKey);
                                 out += ']';
                             }),
                  now_text);
}

// Changes the vehicle, due date, km and amount; kind, customer, product and source key stay as
// first stored. A reminder that was done is opened again, while a dismissed one stays dismissed.
Result<void> rewrite_reminders(db::Db& db, std::span<const ReminderRewrite> rows, const std::string& now_text) {
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    if (rows.empty()) return {};
    return db.run(kRewriteReminders,
                  json_array(rows,
                             [](std::string& out, const ReminderRewrite& r) {
                                 const auto& c = r.candidate;
                                 out += '[';
                                 // Element 0 selects the row to update, and elements 1 to 4 are
                                 // its new values. An absent vehicle, km or amount overwrites the
                                 // stored one with NULL.
                                 append_json_int(out, r.id);
                                 out += ',';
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
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    if (ids.empty()) return {};
    return db.run(kTouchReminders, json_ids(ids), now_text);
}

Result<void> close_reminders(db::Db& db, std::span<const std::int64_t> ids, const std::string& now_text) {
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    if (ids.empty()) return {};
    return db.run(kCloseReminders, json_ids(ids), now_text);
}

Result<std::int64_t> count_open_reminders(db::Db& db) {
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    auto count = TRY(db.query_int(kCountOpen));
    return count.value_or(0);
}

// The order of the calls decides the parameter numbers. With only dateFrom and namePattern set,
// the date becomes ?4, the pattern ?5 and the plate key ?6. Filter values reach SQLite as bound
// parameters, and only their numbers enter the text.
Result<std::vector<DueRow>> due_rows(db::Db& db, const DueQuery& q) {
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    DueSql sql(q.today, q.kind, q.dateTo);
    sql.add(q.includeDismissed ? kDueOpenOrDismissed : kDueOpen);
    if (q.dateFrom) sql.add(kDueFrom, *q.dateFrom);
    if (q.vehicleType) sql.add(kDueVehicleType, *q.vehicleType);
    if (q.areaPattern) sql.add_named(kDueArea, {{"a", *q.areaPattern}});
    if (q.namePattern) sql.add_named(kDueSearch, {{"q", *q.namePattern}, {"k", q.plateKey}});
    sql.add(kDueOrder);
    auto stmt = TRY(db.prepare(sql.sql()));
    // Bind positions start at 1, in step with the numbers DueSql wrote into the text.
    int index = 1;
    for (const auto& value : sql.params()) stmt.bind(index++, value);
    std::vector<DueRow> rows;
    while (TRY(stmt.step())) rows.push_back(TRY(read_checked(stmt, read_due_row, "due list")));
    return rows;
}

// Has no lower date and no limit of 1000, so the count can exceed the length of the due list.
// INDEXED BY makes SQLite reject the statement if idx_reminder_open_kind is missing or unusable,
// so a schema change to that index must change this query too.
Result<std::int64_t> count_open_due(db::Db& db, std::string_view kind, const std::string& date_to) {
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    return TRY(db.query_int(kCountOpenDue, kind, date_to)).value_or(0);
}

Result<bool> touch_reminder(db::Db& db, std::int64_t schedule_id, bool dismiss, const std::string& now_text) {
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    TRY(db.run(kTouchReminder, schedule_id, dismiss, now_text));
    // False means no reminder has this id, since SQLite counts a matched row as changed even when
    // its values stay the same. The count belongs to the latest write on the connection, so
    // nothing may be run in between.
    return db.changes() > 0;
}

Result<void> insert_outcome(db::Db& db, const NewOutcome& o) {
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    return db.run(kInsertOutcome, o.uuid, o.scheduleId, std::string(to_text(o.outcome)), o.note, o.at, o.userId);
}

}  // namespace tdm::repo
