/*
 * Reads and writes the reminder rules and the reminder_schedule table, and collects the rows from
 * which a rebuild starts. The source readers and open_reminders share read_sources, which binds
 * the optional customer as ?1, so one SQL text serves both a full run and a single customer.
 * Candidates made from those rows go to upsert_reminder, which finds an existing reminder by its
 * source_key; open_reminders returns ids with the same keys, so reminders no longer produced can
 * be passed to close_reminder. Columns are read by position, so a SELECT list and its reader must
 * change together.
 */
#include "db/repo/reminders.h"

namespace tdm::repo {

namespace {

constexpr const char* kAllRules =
    "SELECT kind, is_enabled, days_before, interval_days, interval_km, threshold_paisa, min_age_days "
    "FROM reminder_rules ORDER BY kind";

constexpr const char* kOneRule =
    "SELECT kind, is_enabled, days_before, interval_days, interval_km, threshold_paisa, min_age_days "
    "FROM reminder_rules WHERE kind = ?1";

// Stores all six settings as given: a NULL interval, threshold or minimum age clears the stored
// value. The UPDATE in reminder_defaults.cpp keeps stored intervals instead, so the two are not
// interchangeable.
constexpr const char* kUpdateRule =
    "UPDATE reminder_rules SET is_enabled = ?2, days_before = ?3, interval_days = ?4, interval_km = ?5, "
    "threshold_paisa = ?6, min_age_days = ?7, updated_at = ?8 WHERE kind = ?1";

constexpr const char* kDaysBefore = "SELECT days_before FROM reminder_rules WHERE kind = ?1";

// Requiring a recorded visit lets service_sources read last_visit_date as plain text. The customer
// must be live but may be inactive. When ?1 is NULL the last test holds for each row; with ?1 = 7
// only customer 7's vehicles remain.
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

// Customers without a recorded visit are left out. No age limit is applied, so a customer seen
// yesterday is returned too; min_age_days has to be applied to the result.
constexpr const char* kDormantSources =
    "SELECT c.id, c.last_visit_date FROM customers c "
    "WHERE c.deleted_at IS NULL AND c.is_active = 1 AND c.last_visit_date IS NOT NULL "
    "AND (?1 IS NULL OR c.id = ?1) ORDER BY c.id";

// A balance of 0 or below gives no row. Unlike the dormant query, this one does not test
// is_active, so an inactive customer who still owes is returned.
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

// MIN still yields one row, holding NULL, when no invoice matches. On text it finds the earliest
// date only while dates are stored in a form that sorts by time, such as year-month-day.
constexpr const char* kEarliestPromise =
    "SELECT MIN(promissory_date) FROM invoices "
    "WHERE customer_id = ?1 AND deleted_at IS NULL AND promissory_date IS NOT NULL AND credit_paisa > 0";

// In the CASE, the unqualified status is the stored row's value, while excluded holds the values
// just offered. Kind, customer, invoice item, product, uuid and created_at stay as first inserted,
// so a source key must go on naming the same thing. ON CONFLICT also needs a unique index on
// source_key.
constexpr const char* kUpsertReminder =
    "INSERT INTO reminder_schedule (uuid, kind, customer_id, vehicle_id, invoice_item_id, product_id, due_date, "
    "due_km, amount_paisa, status, source_key, created_at, updated_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 'open', ?10, ?11, ?11) "
    "ON CONFLICT(source_key) DO UPDATE SET due_date = excluded.due_date, due_km = excluded.due_km, "
    "amount_paisa = excluded.amount_paisa, vehicle_id = excluded.vehicle_id, updated_at = excluded.updated_at, "
    "status = CASE WHEN status = 'done' THEN 'open' ELSE status END";

constexpr const char* kOpenReminders =
    "SELECT id, source_key FROM reminder_schedule WHERE status = 'open' AND (?1 IS NULL OR customer_id = ?1) "
    "ORDER BY id";

// The WHERE tests only the id, so pass ids of open rows. Closing a dismissed row would make it
// 'done', and the next upsert of its key would reopen it.
constexpr const char* kCloseReminder = "UPDATE reminder_schedule SET status = 'done', updated_at = ?2 WHERE id = ?1";

constexpr const char* kCountOpen = "SELECT COUNT(*) FROM reminder_schedule WHERE status = 'open'";

// Shared by kAllRules and kOneRule, whose column lists must stay identical. Columns 3 to 6 have
// the same type, so swapping two of them would still compile and put values in the wrong fields.
ReminderRule read_rule(const db::Stmt& s) {
    return {s.get_text(0),        s.get_bool(1),        s.get_int(2),        s.get_opt_int(3),
            s.get_opt_int(4),     s.get_opt_int(5),     s.get_opt_int(6)};
}

// Runs a source query for all customers or one and reads each row with `read`.
template <typename Row, typename Read>
Result<std::vector<Row>> read_sources(db::Db& db, const char* sql, std::optional<std::int64_t> customer, Read read) {
    auto stmt = TRY(db.prepare(sql));
    // An empty customer becomes NULL in ?1, which the source queries test to drop the customer
    // limit. Each query passed here must therefore take the customer as its one parameter.
    stmt.bind_all(customer);
    // A failing step leaves through TRY, so the caller gets the error and not a partial list.
    std::vector<Row> rows;
    while (TRY(stmt.step())) rows.push_back(read(stmt));
    return rows;
}

}  // namespace

Result<std::vector<ReminderRule>> load_reminder_rules(db::Db& db) {
    auto stmt = TRY(db.prepare(kAllRules));
    std::vector<ReminderRule> rules;
    while (TRY(stmt.step())) rules.push_back(read_rule(stmt));
    return rules;
}

Result<ReminderRule> load_reminder_rule(db::Db& db, ReminderKind kind) {
    auto stmt = TRY(db.prepare(kOneRule));
    stmt.bind_all(std::string(to_text(kind)));
    if (!TRY(stmt.step())) {
        // Only kind is filled in; the member defaults of ReminderRule supply the rest. Changing a
        // default there changes what a missing row means, and callers cannot tell a missing rule
        // from one stored as off.
        ReminderRule off;
        off.kind = to_text(kind);
        return off;
    }
    return read_rule(stmt);
}

Result<void> update_reminder_rule(db::Db& db, const ReminderRule& r, const std::string& now_text) {
    return db.run(kUpdateRule, r.kind, r.isEnabled, r.daysBefore, r.intervalDays, r.intervalKm, r.thresholdPaisa,
                  r.minAgeDays, now_text);
}

std::int64_t reminder_days_before(db::Db& db, std::string_view kind) {
    // The result has two layers: the outer one is empty when the query failed, the inner one when
    // there is no value. Both end as 0, so a database error is not reported to the caller.
    auto days = db.query_int(kDaysBefore, kind);
    if (!days || !*days) return 0;
    return **days;
}

Result<std::vector<ServiceSource>> service_sources(db::Db& db, std::optional<std::int64_t> customer) {
    return read_sources<ServiceSource>(db, kServiceSources, customer, [](const db::Stmt& s) {
        return ServiceSource{s.get_int(0), s.get_int(1), s.get_text(2), s.get_opt_text(3), s.get_opt_int(4)};
    });
}

Result<std::vector<RotationSource>> rotation_sources(db::Db& db, std::optional<std::int64_t> customer) {
    // The inner join drops vehicles with no qualifying invoice, and the query demands an odometer
    // reading, so columns 3 to 5 need no optional. The customer is the vehicle's present one,
    // which may differ from the invoice's.
    return read_sources<RotationSource>(db, kRotationSources, customer, [](const db::Stmt& s) {
        return RotationSource{s.get_int(0), s.get_int(1), s.get_opt_int(2), s.get_int(3), s.get_text(4), s.get_int(5)};
    });
}

Result<std::vector<ProductSource>> product_sources(db::Db& db, std::optional<std::int64_t> customer) {
    // If a customer buys the same product for the same vehicle on the 1st and the 5th, only the
    // line of the 5th can appear; on equal dates the higher line id wins. The later line hides the
    // earlier one even when it carries no reminder itself.
    return read_sources<ProductSource>(db, kProductSources, customer, [](const db::Stmt& s) {
        return ProductSource{s.get_int(0),      s.get_int(1),      s.get_opt_int(2),
                             s.get_int(3),      s.get_text(4),     s.get_opt_text(5),
                             s.get_opt_int(6),  s.get_opt_int(7),  s.get_opt_int(8)};
    });
}

Result<std::vector<DormantSource>> dormant_sources(db::Db& db, std::optional<std::int64_t> customer) {
    return read_sources<DormantSource>(db, kDormantSources, customer, [](const db::Stmt& s) {
        return DormantSource{s.get_int(0), s.get_text(1)};
    });
}

Result<std::vector<CreditSource>> credit_sources(db::Db& db, std::optional<std::int64_t> customer) {
    return read_sources<CreditSource>(db, kCreditSources, customer, [](const db::Stmt& s) {
        return CreditSource{s.get_int(0), s.get_int(1)};
    });
}

Result<std::vector<StatementAmount>> statement_amounts(db::Db& db, std::int64_t customer_id) {
    auto stmt = TRY(db.prepare(kStatementAmounts));
    // An invoice with 2000 on credit and 300 paid by store credit gives +2300, and a receipt of
    // 500 gives -500. A return refunded in another way than account or store credit still gives a
    // line, with amount 0.
    stmt.bind_all(customer_id);
    std::vector<StatementAmount> lines;
    while (TRY(stmt.step())) lines.push_back({stmt.get_text(0), stmt.get_int(1)});
    return lines;
}

Result<std::optional<std::string>> earliest_promise_date(db::Db& db, std::int64_t customer_id) {
    return db.query_text(kEarliestPromise, customer_id);
}

Result<void> upsert_reminder(db::Db& db, const ReminderCandidate& c, const std::string& uuid,
                             const std::string& now_text) {
    // Arguments follow ?1 to ?11 in order; now_text is bound once and fills both created_at and
    // updated_at of a new row.
    return db.run(kUpsertReminder, uuid, std::string(to_text(c.kind)), c.customerId, c.vehicleId,
                  c.invoiceItemId, c.productId, c.dueDate, c.dueKm, c.amountPaisa, c.sourceKey, now_text);
}

Result<std::vector<OpenReminder>> open_reminders(db::Db& db, std::optional<std::int64_t> customer) {
    return read_sources<OpenReminder>(db, kOpenReminders, customer, [](const db::Stmt& s) {
        return OpenReminder{s.get_int(0), s.get_text(1)};
    });
}

Result<void> close_reminder(db::Db& db, std::int64_t id, const std::string& now_text) {
    return db.run(kCloseReminder, id, now_text);
}

Result<std::int64_t> count_open_reminders(db::Db& db) {
    auto count = TRY(db.query_int(kCountOpen));
    return count.value_or(0);
}

}  // namespace tdm::repo
