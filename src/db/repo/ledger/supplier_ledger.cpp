/*
 * Runs the SQL behind a supplier's account and turns the rows into records; a failed query or row
 * check returns early as an error. The balance terms and the statement come from the same tables,
 * while suppliers.balance_paisa is a stored figure that only set_supplier_balance writes here.
 * After a payment is inserted or soft-deleted, the caller therefore has to read the terms again
 * and store the new balance. Multi-column rows are read by position, so a SELECT list and the
 * reads that consume it must change together.
 */
#include "db/repo/ledger/supplier_ledger.h"

#include "core/instant.h"
#include "db/contracts.h"
#include "db/repo/purchasing/purchases.h"
#include "db/row_reader.h"
#include "db/split_sum.h"

namespace tdm::repo {

namespace {

// Places kPoPayableExpr between two pieces of SQL, so the statement prices an order by the same
// expression that the balance sums. A formula written out separately could drift, and the
// statement would stop adding up to the balance.
std::string around_payable(std::string_view before, std::string_view after) {
    std::string sql(before);
    sql += kPoPayableExpr;
    sql += after;
    return sql;
}

// The four terms of the balance (openings + payable - payments - returns), one row each in this
// order, each summed exactly in two halves (db/split_sum.h) and added up in checked 64-bit
// arithmetic by the reader: added in SQL, an overflowing sum would turn into a float.
constexpr int kBalanceTerms = 4;
// The leading 0 to 3 tags each term, and ORDER BY 1 fixes the row order, which UNION ALL alone
// does not promise. Every sum keeps its stored sign; the subtraction is left to whoever combines
// the terms.
const std::string kBalance = "SELECT 0, " + db::split_sum_columns("amount_paisa") +
                             " FROM supplier_opening_balances WHERE supplier_id = ?1 AND deleted_at IS NULL"
                             " UNION ALL SELECT 1, " +
                             db::split_sum_columns(kPoPayableExpr) +
                             " FROM purchase_orders po WHERE po.supplier_id = ?1"
                             " UNION ALL SELECT 2, " +
                             db::split_sum_columns("amount_paisa") +
                             " FROM supplier_payments WHERE supplier_id = ?1 AND deleted_at IS NULL"
                             " UNION ALL SELECT 3, " +
                             db::split_sum_columns("total_paisa") +
                             " FROM supplier_returns WHERE supplier_id = ?1 ORDER BY 1";

// Payments are read apart (supplier_payment_lines) and merged in by date, kind and id: one read
// of them serves both the statement and the payment list.
const std::string kDocuments = around_payable(
    "SELECT as_of_date, 'opening', note, NULL, amount_paisa, id, 0 FROM supplier_opening_balances "
    "WHERE supplier_id = ?1 AND deleted_at IS NULL "
    "UNION ALL "
    "SELECT COALESCE(po.received_date, po.order_date), 'purchase', po.po_no || CASE WHEN po.supplier_invoice_no <> '' "
    "THEN ' / ' || po.supplier_invoice_no ELSE '' END, po.id, ",
    ", po.id, 1 "
    "FROM purchase_orders po WHERE po.supplier_id = ?1 AND po.deleted_at IS NULL AND po.status IN ('partial', "
    "'received') "
    "UNION ALL "
    "SELECT r.business_date, 'return', r.return_no || ' \xC2\xB7 ' || r.reason, NULL, -r.total_paisa, r.id, 2 "
    "FROM supplier_returns r WHERE r.supplier_id = ?1 "
    "ORDER BY 1, 7, 6");

// The LEFT JOIN keeps payments made on account, which have no order and so a NULL po_no. The id
// breaks ties within a day, giving the list a stable order.
constexpr std::string_view kPaymentLines =
    "SELECT p.id, p.business_date, p.amount_paisa, t.name, p.reference, p.note, po.po_no, p.po_id "
    "FROM supplier_payments p JOIN payment_types t ON t.id = p.payment_type_id "
    "LEFT JOIN purchase_orders po ON po.id = p.po_id "
    "WHERE p.supplier_id = ?1 AND p.deleted_at IS NULL ORDER BY p.business_date, p.id";

constexpr std::string_view kSetBalance = "UPDATE suppliers SET balance_paisa = ?2, updated_at = ?3 WHERE id = ?1";
constexpr std::string_view kCompanyName = "SELECT company_name FROM suppliers WHERE id = ?1";
constexpr std::string_view kLiveSupplier =
    "SELECT EXISTS(SELECT 1 FROM suppliers WHERE id = ?1 AND deleted_at IS NULL)";
constexpr std::string_view kLivePoOfSupplier =
    "SELECT EXISTS(SELECT 1 FROM purchase_orders WHERE id = ?1 AND supplier_id = ?2 AND deleted_at IS NULL)";
constexpr std::string_view kCashType = "SELECT id FROM payment_types WHERE code = 'cash'";
// A store_credit type is refused even while it is active.
constexpr std::string_view kTypeUsable =
    "SELECT EXISTS(SELECT 1 FROM payment_types WHERE id = ?1 AND is_active = 1 AND code <> 'store_credit')";
// ?9 fills both created_at and updated_at, so a new row starts with the two equal.
constexpr std::string_view kInsertPayment =
    "INSERT INTO supplier_payments (uuid, supplier_id, po_id, business_date, amount_paisa, payment_type_id, reference, "
    "note, created_at, updated_at, created_by) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?9, ?10)";
constexpr std::string_view kLivePayment =
    "SELECT supplier_id, po_id, amount_paisa, business_date FROM supplier_payments "
    "WHERE id = ?1 AND deleted_at IS NULL";
constexpr std::string_view kDeletePayment =
    "UPDATE supplier_payments SET deleted_at = ?2, deleted_by = ?3, delete_reason = ?4 WHERE id = ?1";
// SUM over no rows is NULL, so COALESCE makes an order without live payments come out as 0.
constexpr std::string_view kPoPaymentsSum =
    "SELECT COALESCE(SUM(amount_paisa), 0) FROM supplier_payments WHERE po_id = ?1 AND deleted_at IS NULL";
constexpr std::string_view kPoSupplier = "SELECT supplier_id FROM purchase_orders WHERE id = ?1";

}  // namespace

// The names are bound by position and must follow the tags in kBalance: 0 openings, 1 payable, 2
// payments, 3 returns. With openings 1000, payable 5000, payments 2000 and returns 500, the
// balance is 1000 + 5000 - 2000 - 500 = 3500.
Result<SupplierBalanceTerms> supplier_balance_terms(db::Db& db, std::int64_t supplier_id) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kBalance));
    stmt.bind(1, supplier_id);
    const auto terms = TRY(db::read_split_terms<kBalanceTerms>(stmt, "supplier balance"));
    const auto [openings, payable, payments, returns] = terms;
    return SupplierBalanceTerms{openings, payable, payments, returns};
}

// Stores the figure it is given without checking it against the live rows. An unknown supplier id
// matches no row and changes nothing.
Result<void> set_supplier_balance(db::Db& db, std::int64_t supplier_id, std::int64_t balance_paisa,
                                  const std::string& now) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kSetBalance, supplier_id, balance_paisa, now);
}

// Amounts arrive signed, returns being negated in the SQL, so a running balance is plain addition:
// an opening of 1000, a purchase of 5000 and a return of 500 run 1000, 6000, 5500. balancePaisa
// and paymentId keep their defaults here. Payments still have to be merged in by the same keys.
Result<std::vector<LedgerRow>> supplier_document_rows(db::Db& db, std::int64_t supplier_id) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kDocuments));
    s.bind(1, supplier_id);
    std::vector<LedgerRow> rows;
    while (TRY(s.step())) {
        db::RowReader r(s);
        LedgerRow row;
        // An order is dated by its receipt, or by its order date when no receipt date is stored.
        row.entry.date = r.text();
        row.entry.kind = r.text();
        // For a purchase this is the order number, followed by the supplier's invoice number when
        // there is one, as in "12 / 881".
        row.entry.reference = r.text();
        // Set for purchases only; openings and returns select NULL here.
        row.entry.poId = r.opt_integer();
        row.entry.amountPaisa = r.integer();
        row.rowId = r.integer();
        row.kindOrder = static_cast<int>(r.integer());
        TRY(r.done("supplier ledger"));
        rows.push_back(std::move(row));
    }
    return rows;
}

Result<std::vector<SupplierPaymentLine>> supplier_payment_lines(db::Db& db, std::int64_t supplier_id) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kPaymentLines));
    s.bind(1, supplier_id);
    std::vector<SupplierPaymentLine> lines;
    while (TRY(s.step())) {
        db::RowReader r(s);
        SupplierPaymentLine line;
        line.row.id = r.integer();
        line.row.businessDate = r.text();
        line.row.amountPaisa = r.integer();
        line.row.paymentType = r.text();
        line.row.reference = r.text();
        line.row.note = r.text();
        line.row.poNo = r.opt_text();
        line.poId = r.opt_integer();
        TRY(r.done("supplier_payments"));
        lines.push_back(std::move(line));
    }
    return lines;
}

Result<std::optional<std::string>> supplier_company_name(db::Db& db, std::int64_t supplier_id) {
    TDM_REQUIRES_LOCK(db);
    return db.query_text(kCompanyName, supplier_id);
}

Result<bool> live_supplier_exists(db::Db& db, std::int64_t supplier_id) {
    TDM_REQUIRES_LOCK(db);
    return TRY(db.query_int(kLiveSupplier, supplier_id)).value_or(0) != 0;
}

// An order that belongs to another supplier, or to none, gives false just as a missing or deleted
// one does.
Result<bool> live_po_of_supplier(db::Db& db, std::int64_t po_id, std::int64_t supplier_id) {
    TDM_REQUIRES_LOCK(db);
    return TRY(db.query_int(kLivePoOfSupplier, po_id, supplier_id)).value_or(0) != 0;
}

// The type is found by its code, whether or not it is active. A missing row is a database error
// because there is no id to fall back on.
Result<std::int64_t> supplier_cash_type_id(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto id = TRY(db.query_int(kCashType));
    if (!id) return AppError::database("no cash payment type");
    return *id;
}

Result<bool> supplier_payment_type_usable(db::Db& db, std::int64_t payment_type_id) {
    TDM_REQUIRES_LOCK(db);
    return TRY(db.query_int(kTypeUsable, payment_type_id)).value_or(0) != 0;
}

// The uuid is generated from the same `now` that stamps the row. The row id must be read straight
// after the insert, since a later insert on the connection would replace it.
Result<std::int64_t> insert_supplier_payment(db::Db& db, const SupplierPaymentRecord& p, std::int64_t user_id,
                                             const std::string& now) {
    TDM_REQUIRES_LOCK(db);
    TRY(db.run(kInsertPayment, new_ulid_at(now), p.supplierId, p.poId, p.businessDate, p.amountPaisa, p.paymentTypeId,
               p.reference, p.note, now, user_id));
    return db.last_insert_id();
}

// An unknown id and a deleted payment both give an empty optional, which keeps "not found" apart
// from a failed read.
Result<std::optional<LiveSupplierPayment>> live_supplier_payment(db::Db& db, std::int64_t payment_id) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kLivePayment));
    s.bind(1, payment_id);
    if (!TRY(s.step())) return std::optional<LiveSupplierPayment>();
    db::RowReader r(s);
    LiveSupplierPayment payment;
    payment.supplierId = r.integer();
    payment.poId = r.opt_integer();
    payment.amountPaisa = r.integer();
    payment.businessDate = r.text();
    TRY(r.done("supplier_payments"));
    return std::optional<LiveSupplierPayment>(std::move(payment));
}

// The row stays in the table, but every payment query above filters on deleted_at, so it leaves
// the balance, the payment list and the order's sum at once. The arguments follow the
// placeholders, with the time before the user, not this function's parameter order.
Result<void> soft_delete_supplier_payment(db::Db& db, std::int64_t payment_id, std::int64_t user_id,
                                          const std::string& reason, const std::string& now) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kDeletePayment, payment_id, now, user_id, reason);
}

Result<std::int64_t> po_payments_sum(db::Db& db, std::int64_t po_id) {
    TDM_REQUIRES_LOCK(db);
    return TRY(db.query_int(kPoPaymentsSum, po_id)).value_or(0);
}

// Steps the statement itself because query_int gives nothing both for a missing row and for a
// NULL, and here the first is an error while the second is a valid answer.
Result<std::optional<std::int64_t>> po_supplier_id(db::Db& db, std::int64_t po_id) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kPoSupplier));
    s.bind(1, po_id);
    if (!TRY(s.step())) return AppError::database("purchase order row missing");
    db::RowReader r(s);
    auto supplier = r.opt_integer();
    TRY(r.done("purchase_orders"));
    return supplier;
}

}  // namespace tdm::repo
