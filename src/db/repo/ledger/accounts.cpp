/*
 * Turns customer-account records into rows and back with fixed SQL statements. Writers bind a
 * record's fields to numbered placeholders; readers prepare, bind, step and then take the columns
 * by position, so a SELECT list and the reads of its function must change together. Deleting only
 * stamps a row, and the test for a live row sits inside the statements that need it, so some reads
 * still see deleted rows. The caller must hold the connection lock because the new id and the
 * change count are read from the connection after the write.
 */
#include "db/repo/ledger/accounts.h"

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

constexpr const char* kCustomerContact = "SELECT name, phone, credit_limit_paisa FROM customers WHERE id = ?1";

constexpr const char* kCustomerExists = "SELECT EXISTS(SELECT 1 FROM customers WHERE id = ?1)";
constexpr const char* kCustomerIsLive = "SELECT EXISTS(SELECT 1 FROM customers WHERE id = ?1 AND deleted_at IS NULL)";

// In SQL a NULL code compared with <> gives NULL, not true, so a payment type without a code is
// refused just like 'store_credit'.
constexpr const char* kPaymentTypeUsable =
    "SELECT EXISTS(SELECT 1 FROM payment_types WHERE id = ?1 AND is_active = 1 AND code <> 'store_credit')";

// ?9 fills both created_at and updated_at, so ten bound values serve eleven columns and a new
// payment starts with equal stamps.
constexpr const char* kInsertPayment =
    "INSERT INTO customer_payments (uuid, customer_id, business_date, kind, amount_paisa, payment_type_id, "
    "reference, note, created_at, updated_at, created_by) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?9, ?10)";

constexpr const char* kInsertOpening =
    "INSERT INTO customer_opening_balances (uuid, customer_id, amount_paisa, as_of_date, note, created_at, "
    "updated_at, created_by) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6, ?7)";

constexpr const char* kLiveOpening =
    "SELECT customer_id FROM customer_opening_balances WHERE id = ?1 AND deleted_at IS NULL";

constexpr const char* kLivePayment =
    "SELECT customer_id, invoice_id, business_date FROM customer_payments WHERE id = ?1 AND deleted_at IS NULL";

// The deleted_at IS NULL test lets a row be deleted once: a second attempt changes nothing, so the
// first user, time and reason stay on record.
constexpr const char* kDeleteOpening =
    "UPDATE customer_opening_balances SET deleted_at = ?2, deleted_by = ?3, delete_reason = ?4 "
    "WHERE id = ?1 AND deleted_at IS NULL";

constexpr const char* kDeletePayment =
    "UPDATE customer_payments SET deleted_at = ?2, deleted_by = ?3, delete_reason = ?4 "
    "WHERE id = ?1 AND deleted_at IS NULL";

// The LEFT JOINs keep a payment that has no payment type or no user, and COALESCE turns the
// missing name into '' because stored_receipt() reads it as plain text. The deletion of the
// payment or of its customer is not tested.
constexpr const char* kStoredReceipt =
    "SELECT cp.customer_id, cp.id, cp.kind, cp.business_date, cp.created_at, c.name, c.phone, cp.amount_paisa, "
    "  COALESCE(pt.name, ''), cp.reference, cp.note, COALESCE(u.name, '') "
    "FROM customer_payments cp JOIN customers c ON c.id = cp.customer_id "
    "LEFT JOIN payment_types pt ON pt.id = cp.payment_type_id "
    "LEFT JOIN users u ON u.id = cp.created_by "
    "WHERE cp.id = ?1";

// The invoice number and u.name can be NULL here, so recovery_rows() reads both as optional. The
// dates are bound as text: the range follows the calendar only for a fixed-width, year-first form,
// where '2024-03-09' sorts before '2024-03-10'.
constexpr const char* kRecovery =
    "SELECT cp.id, cp.business_date, c.id, c.name, cp.amount_paisa, COALESCE(pt.name, ''), cp.reference, "
    "  (SELECT i.invoice_no FROM invoices i WHERE i.id = cp.invoice_id), u.name "
    "FROM customer_payments cp JOIN customers c ON c.id = cp.customer_id "
    "LEFT JOIN payment_types pt ON pt.id = cp.payment_type_id "
    "LEFT JOIN users u ON u.id = cp.created_by "
    "WHERE cp.kind = 'receipt' AND cp.deleted_at IS NULL AND cp.business_date BETWEEN ?1 AND ?2 "
    "ORDER BY cp.business_date, cp.id";

// credit_paisa belongs to the invoice but balance_paisa to the customer. A customer with three
// promised invoices gives three rows with the same balance, so adding up that column would count
// it three times.
constexpr const char* kPromises =
    "SELECT i.id, i.invoice_no, i.business_date, i.promissory_date, c.id, c.name, c.phone, i.credit_paisa, "
    "  c.balance_paisa "
    "FROM invoices i JOIN customers c ON c.id = i.customer_id "
    "WHERE i.deleted_at IS NULL AND i.promissory_date IS NOT NULL AND i.promissory_date <= ?1 "
    "  AND c.balance_paisa > 0 "
    "ORDER BY i.promissory_date, c.name";

// Both delete statements number their placeholders alike (id, time, user, reason), which is what
// lets this one helper run either of them.
Result<void> soft_delete_row(db::Db& db, const char* sql, std::int64_t id, const std::string& at,
                             std::optional<std::int64_t> user_id, const std::string& reason) {
    TRY(db.run(sql, id, at, user_id, reason));
    // changes() tells about the latest write on the connection, so it has to be read before
    // another statement runs.
    if (db.changes() == 0) return AppError::not_found();
    return {};
}

}  // namespace

Result<std::optional<CustomerContact>> customer_contact(db::Db& db, std::int64_t customer_id) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kCustomerContact));
    stmt.bind_all(customer_id);
    // No row is a successful answer with an empty optional, which callers can tell apart from a
    // database error.
    if (!TRY(stmt.step())) return std::optional<CustomerContact>();
    db::RowReader r(stmt);
    CustomerContact contact;
    contact.name = r.text();
    contact.phone = r.text();
    // A NULL limit stays empty instead of becoming 0, so "no limit stored" and "limit of 0" remain
    // different.
    contact.creditLimitPaisa = r.opt_integer();
    // The column reads above are not checked one by one; done() is the only step of the reader
    // whose failure is passed on, so it must come before the record is returned.
    TRY(r.done("customers"));
    return std::optional<CustomerContact>(std::move(contact));
}

Result<bool> customer_exists(db::Db& db, std::int64_t customer_id) {
    TDM_REQUIRES_LOCK(db);
    // EXISTS yields one row holding 0 or 1; value_or(0) only covers the empty optional and makes
    // it count as "no".
    return TRY(db.query_int(kCustomerExists, customer_id)).value_or(0) != 0;
}

Result<bool> customer_is_live(db::Db& db, std::int64_t customer_id) {
    TDM_REQUIRES_LOCK(db);
    return TRY(db.query_int(kCustomerIsLive, customer_id)).value_or(0) != 0;
}

Result<bool> payment_type_takes_account_money(db::Db& db, std::int64_t payment_type_id) {
    TDM_REQUIRES_LOCK(db);
    return TRY(db.query_int(kPaymentTypeUsable, payment_type_id)).value_or(0) != 0;
}

Result<std::int64_t> insert_customer_payment(db::Db& db, const NewCustomerPayment& p) {
    TDM_REQUIRES_LOCK(db);
    // The kind is stored as text, and kRecovery compares it with the literal 'receipt'. Changing
    // what to_text() gives would drop new receipts from that list.
    TRY(db.run(kInsertPayment, p.uuid, p.customerId, p.businessDate, std::string(to_text(p.kind)), p.amountPaisa,
               p.paymentTypeId, p.reference, p.note, p.at, p.createdBy));
    // Must directly follow the insert under the same lock, since another insert on this connection
    // would replace the id.
    return db.last_insert_id();
}

Result<std::int64_t> insert_opening_balance(db::Db& db, const NewOpeningBalance& o) {
    TDM_REQUIRES_LOCK(db);
    TRY(db.run(kInsertOpening, o.uuid, o.customerId, o.amountPaisa, o.asOfDate, o.note, o.at, o.createdBy));
    return db.last_insert_id();
}

// Selecting the customer id instead of a flag lets one query show both that the row is live and
// whose account it touches.
Result<std::optional<std::int64_t>> live_opening_customer(db::Db& db, std::int64_t id) {
    TDM_REQUIRES_LOCK(db);
    return db.query_int(kLiveOpening, id);
}

Result<std::optional<LivePayment>> live_payment(db::Db& db, std::int64_t id) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kLivePayment));
    stmt.bind_all(id);
    if (!TRY(stmt.step())) return std::optional<LivePayment>();
    db::RowReader r(stmt);
    LivePayment payment;
    payment.customerId = r.integer();
    // Optional because a payment need not belong to an invoice; insert_customer_payment() names no
    // invoice.
    payment.invoiceId = r.opt_integer();
    payment.businessDate = r.text();
    TRY(r.done("customer_payments"));
    return std::optional<LivePayment>(std::move(payment));
}

Result<void> soft_delete_opening(db::Db& db, std::int64_t id, const std::string& at,
                                 std::optional<std::int64_t> user_id, const std::string& reason) {
    TDM_REQUIRES_LOCK(db);
    return soft_delete_row(db, kDeleteOpening, id, at, user_id, reason);
}

Result<void> soft_delete_payment(db::Db& db, std::int64_t id, const std::string& at,
                                 std::optional<std::int64_t> user_id, const std::string& reason) {
    TDM_REQUIRES_LOCK(db);
    return soft_delete_row(db, kDeletePayment, id, at, user_id, reason);
}

Result<std::optional<StoredReceipt>> stored_receipt(db::Db& db, std::int64_t payment_id) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kStoredReceipt));
    stmt.bind_all(payment_id);
    if (!TRY(stmt.step())) return std::optional<StoredReceipt>();
    db::RowReader r(stmt);
    StoredReceipt row;
    row.customerId = r.integer();
    // Refers into row, so the fields filled through it leave with the move at the end.
    // balanceAfterPaisa is not among the columns and keeps its 0 until a caller sets it.
    PaymentReceipt& receipt = row.receipt;
    receipt.id = r.integer();
    receipt.kind = r.text();
    receipt.businessDate = r.text();
    receipt.createdAt = r.text();
    receipt.customerName = r.text();
    receipt.customerPhone = r.text();
    receipt.amountPaisa = r.integer();
    receipt.paymentType = r.text();
    receipt.reference = r.text();
    receipt.note = r.text();
    receipt.receivedBy = r.text();
    TRY(r.done("customer_payments"));
    return std::optional<StoredReceipt>(std::move(row));
}

// A `from` later than `to` matches nothing and gives an empty list. A failure on one row ends the
// call with that error, and the rows gathered so far are dropped.
Result<std::vector<RecoveryRow>> recovery_rows(db::Db& db, const std::string& from, const std::string& to) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kRecovery));
    stmt.bind_all(from, to);
    std::vector<RecoveryRow> rows;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        RecoveryRow row;
        row.id = r.integer();
        row.businessDate = r.text();
        row.customerId = r.integer();
        row.customer = r.text();
        row.amountPaisa = r.integer();
        row.paymentType = r.text();
        row.reference = r.text();
        row.invoiceNo = r.opt_text();
        row.receivedBy = r.opt_text();
        TRY(r.done("customer_payments"));
        rows.push_back(std::move(row));
    }
    return rows;
}

// The query knows `until` but not today's date, so whether a promise is overdue has to be decided
// by the caller.
Result<std::vector<PromiseRow>> promise_rows(db::Db& db, const std::string& until) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kPromises));
    stmt.bind_all(until);
    std::vector<PromiseRow> rows;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        PromiseRow row;
        row.invoiceId = r.integer();
        row.invoiceNo = r.text();
        row.businessDate = r.text();
        row.promissoryDate = r.text();
        row.customerId = r.integer();
        row.customer = r.text();
        row.phone = r.text();
        row.creditPaisa = r.integer();
        row.balancePaisa = r.integer();
        TRY(r.done("invoices"));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace tdm::repo
