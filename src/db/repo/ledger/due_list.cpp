/*
 * Finds the reminders that are due, counts them, and stores what came of a call. The list query is
 * put together from fixed fragments: DueSql keeps the SQL text and its values side by side, so
 * each added condition takes the next parameter numbers. due_rows adds the conditions the query
 * asks for, closes with the ordering, binds the values in the same order and reads the rows.
 * Touching a reminder and storing an outcome are separate statements, and nothing here joins them
 * in a transaction.
 */
#include "db/repo/ledger/due_list.h"

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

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
// The conditions continue the WHERE that kDueSelect leaves open, so each starts with AND and must
// be added before kDueOrder, which closes the inner select.
constexpr const char* kDueOpen = " AND s.status = 'open'";
constexpr const char* kDueOpenOrDismissed = " AND s.status IN ('open', 'dismissed')";
constexpr const char* kDueFrom = " AND s.due_date >= ?";
constexpr const char* kDueVehicleType = " AND v.vehicle_type = ?";
// The backslash is the escape sign, so a % or _ meant literally must already be escaped in the
// caller's pattern.
constexpr const char* kDueArea = " AND (c.area LIKE ?{a} ESCAPE '\\' OR c.city LIKE ?{a} ESCAPE '\\')";
constexpr const char* kDueSearch =
    " AND (c.name LIKE ?{q} ESCAPE '\\' OR c.phone LIKE ?{q} ESCAPE '\\' OR v.vehicle_key = ?{k})";
// The limit works inside the brackets, so it keeps the earliest due dates and the outcomes are
// looked up for those rows alone. The newest outcome is the one with the highest id, not the
// latest time. The order is given again outside because a join does not promise to keep the inner
// one.
constexpr const char* kDueOrder = "  ORDER BY s.due_date, c.name, s.id LIMIT 1000"
                                  ") q LEFT JOIN reminder_outcomes o ON o.id = "
                                  "  (SELECT MAX(id) FROM reminder_outcomes WHERE schedule_id = q.schedule_id) "
                                  "ORDER BY q.due_date, q.customer, q.schedule_id";

// Counted in the open reminders' index by kind and date, without reading the rows; the index on
// (due_date, status) would fetch every row due by the bound only to read its kind.
constexpr const char* kCountOpenDue = "SELECT COUNT(*) FROM reminder_schedule INDEXED BY idx_reminder_open_kind "
                                      "WHERE kind = ?1 AND status = 'open' AND due_date <= ?2";

// The status can only move to dismissed: when ?2 is false the stored one stays, so touching a
// dismissed reminder does not open it again.
constexpr const char* kTouchReminder =
    "UPDATE reminder_schedule SET updated_at = ?3, status = CASE WHEN ?2 THEN 'dismissed' ELSE status END "
    "WHERE id = ?1";

constexpr const char* kInsertOutcome =
    "INSERT INTO reminder_outcomes (uuid, schedule_id, outcome, note, at, user_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6)";

// Adds one condition whose "?" or "?{name}" marks all stand for the next parameter number(s).
class DueSql {
public:
    // These values become ?1 to ?3, the numbers already written in kDueSelect, so the first added
    // condition gets ?4.
    explicit DueSql(std::string today, std::string kind, std::string date_to)
        : sql_(kDueSelect), params_{std::move(today), std::move(kind), std::move(date_to)} {}
    void add(const char* fragment) { sql_ += fragment; }
    // The value goes in first and the new count is its number: a fourth value turns "s.due_date >=
    // ?" into "s.due_date >= ?4". This form is for fragments with plain marks only, since it would
    // also replace the "?" of a named mark.
    void add(std::string fragment, std::string value) {
        params_.push_back(std::move(value));
        const std::string mark = "?" + std::to_string(params_.size());
        replace_marks(fragment, "?", mark);
        sql_ += fragment;
    }
    // If four values are already held, kDueSearch gets ?5 at both of its q marks and ?6 at its k
    // mark, so a pattern used twice is bound once.
    void add_named(std::string fragment, const std::vector<std::pair<std::string, std::string>>& values) {
        for (const auto& [name, value] : values) {
            params_.push_back(value);
            replace_marks(fragment, "?{" + name + "}", "?" + std::to_string(params_.size()));
        }
        sql_ += fragment;
    }
    const std::string& sql() const { return sql_; }
    const std::vector<std::string>& params() const { return params_; }

private:
    static void replace_marks(std::string& text, const std::string& mark, const std::string& with) {
        // The search goes on behind the inserted text; "?4" contains the mark "?" itself and would
        // otherwise be found again without end.
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + with.size())) {
            text.replace(at, mark.size(), with);
        }
    }
    std::string sql_;
    std::vector<std::string> params_;
};

// The braces run the reads from left to right, so they must follow the 17 columns of the inner
// select and then the three of the outcome. A reminder without any outcome has NULL in those
// three.
DueRow read_due_row(db::RowReader& r) {
    DueRow row{r.integer(), r.text(), r.text(), r.integer(), r.text(), r.text(), r.text(), r.opt_integer(),
               r.opt_text(), r.opt_text(), r.opt_text(), r.opt_text(), r.text(), r.opt_integer(), r.opt_integer(),
               r.opt_text(),
               // A due date julianday cannot read counts as due today rather than hiding the row.
               r.opt_integer().value_or(0), r.opt_text(), r.opt_text(), r.opt_text()};
    // An empty area leaves the city behind its separator.
    while (row.area.starts_with(", ")) row.area.erase(0, 2);
    return row;
}

}  // namespace

Result<std::vector<DueRow>> due_rows(db::Db& db, const DueQuery& q) {
    TDM_REQUIRES_LOCK(db);
    DueSql sql(q.today, q.kind, q.dateTo);
    sql.add(q.includeDismissed ? kDueOpenOrDismissed : kDueOpen);
    if (q.dateFrom) sql.add(kDueFrom, *q.dateFrom);
    if (q.vehicleType) sql.add(kDueVehicleType, *q.vehicleType);
    if (q.areaPattern) sql.add_named(kDueArea, {{"a", *q.areaPattern}});
    if (q.namePattern) sql.add_named(kDueSearch, {{"q", *q.namePattern}, {"k", q.plateKey}});
    sql.add(kDueOrder);
    auto stmt = TRY(db.prepare(sql.sql()));
    // SQL parameters are numbered from 1, and params() holds the values in the order of their
    // numbers.
    int index = 1;
    for (const auto& value : sql.params()) stmt.bind(index++, value);
    std::vector<DueRow> rows;
    while (TRY(stmt.step())) rows.push_back(TRY(db::read_whole_row(stmt, read_due_row, "due list")));
    return rows;
}

// INDEXED BY makes SQLite refuse the query when the named index is missing or cannot serve it, so
// the index and this count have to change together.
Result<std::int64_t> count_open_due(db::Db& db, std::string_view kind, const std::string& date_to) {
    TDM_REQUIRES_LOCK(db);
    return TRY(db.query_int(kCountOpenDue, kind, date_to)).value_or(0);
}

// SQLite counts a row as changed when the WHERE matches it, even if its values stay the same. The
// count belongs to the last statement, so it is read before anything else runs.
Result<bool> touch_reminder(db::Db& db, std::int64_t schedule_id, bool dismiss, const std::string& now_text) {
    TDM_REQUIRES_LOCK(db);
    TRY(db.run(kTouchReminder, schedule_id, dismiss, now_text));
    return db.changes() > 0;
}

// Only the outcome row is added; a not_interested outcome dismisses the reminder only when
// touch_reminder is also called with dismiss set.
Result<void> insert_outcome(db::Db& db, const NewOutcome& o) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kInsertOutcome, o.uuid, o.scheduleId, std::string(to_text(o.outcome)), o.note, o.at, o.userId);
}

}  // namespace tdm::repo
