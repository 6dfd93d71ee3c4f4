/*
 * Reads what customers owe: one customer's full statement, the bare dated amounts of the customers
 * whose stored balance is above 0, and those customers themselves. Each function prepares one
 * fixed query, steps through it and copies each row through a RowReader, so the order of the
 * SELECT and the order of the reads must match. The functions share nothing but the connection.
 * The sign rules live in the SQL, once for the single statement and again for the pass over the
 * debtors, and the two have to change together. An error on the way ends the call, and the rows
 * gathered so far are dropped.
 */
#include "db/repo/ledger/customer_ledger.h"

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

// Five sources, each giving date, created_at, kind, id, reference, note, amount, total.
constexpr const char* kStatementLines =
    "SELECT date, created_at, kind, id, reference, note, amount, total FROM ("
    "  SELECT as_of_date AS date, created_at, 'opening' AS kind, id, '' AS reference, note, "
    "    amount_paisa AS amount, NULL AS total "
    "  FROM customer_opening_balances WHERE customer_id = ?1 AND deleted_at IS NULL "
    "  UNION ALL "
    "  SELECT i.business_date, i.created_at, 'invoice', i.id, i.invoice_no, '', "
    "    i.credit_paisa + COALESCE((SELECT SUM(p.amount_paisa) FROM invoice_payments p "
    "      JOIN payment_types t ON t.id = p.payment_type_id "
    "      WHERE p.invoice_id = i.id AND t.code = 'store_credit'), 0), i.total_paisa "
    "  FROM invoices i WHERE i.customer_id = ?1 AND i.deleted_at IS NULL "
    "  UNION ALL "
    "  SELECT cp.business_date, cp.created_at, cp.kind, cp.id, "
    "    COALESCE((SELECT inv.invoice_no FROM invoices inv WHERE inv.id = cp.invoice_id), '') || "
    "      CASE WHEN cp.reference <> '' THEN ' ' || cp.reference ELSE '' END, "
    "    COALESCE(pt.name, '') || CASE WHEN cp.note <> '' THEN ' · ' || cp.note ELSE '' END, "
    "    CASE WHEN cp.kind = 'receipt' THEN -cp.amount_paisa ELSE cp.amount_paisa END, NULL "
    "  FROM customer_payments cp LEFT JOIN payment_types pt ON pt.id = cp.payment_type_id "
    "  WHERE cp.customer_id = ?1 AND cp.deleted_at IS NULL "
    "  UNION ALL "
    "  SELECT r.business_date, r.created_at, 'return', r.id, r.return_no, r.refund_method, "
    "    CASE WHEN r.refund_method IN ('account', 'store_credit') THEN -r.total_paisa ELSE 0 END, r.total_paisa "
    "  FROM returns r WHERE r.customer_id = ?1 AND r.deleted_at IS NULL "
    "  UNION ALL "
    "  SELECT e.business_date, e.created_at, 'exchange', e.id, r.return_no, '', e.difference_paisa, NULL "
    "  FROM exchanges e JOIN returns r ON r.id = e.return_id "
    "  WHERE r.customer_id = ?1 AND r.deleted_at IS NULL AND e.settlement = 'store_credit'"
    ") ORDER BY date, created_at, id";

// The same amounts for every debtor in one pass, so the receivables list reads no statement per
// customer: each source is read once, its customer found by row id. Bill payments from the advance
// come as lines of their own, read in one pass instead of one look-up per bill.
constexpr const char* kDebtorLines =
    "SELECT o.customer_id, o.as_of_date, o.amount_paisa "
    "FROM customer_opening_balances o JOIN customers c ON c.id = o.customer_id "
    "WHERE o.deleted_at IS NULL AND c.deleted_at IS NULL AND c.balance_paisa > 0 "
    "UNION ALL "
    "SELECT i.customer_id, i.business_date, i.credit_paisa FROM invoices i JOIN customers c ON c.id = i.customer_id "
    "WHERE i.deleted_at IS NULL AND c.deleted_at IS NULL AND c.balance_paisa > 0 "
    "UNION ALL "
    "SELECT i.customer_id, i.business_date, p.amount_paisa "
    "FROM payment_types t JOIN invoice_payments p ON p.payment_type_id = t.id "
    "JOIN invoices i ON i.id = p.invoice_id JOIN customers c ON c.id = i.customer_id "
    "WHERE t.code = 'store_credit' AND i.deleted_at IS NULL AND c.deleted_at IS NULL AND c.balance_paisa > 0 "
    "UNION ALL "
    "SELECT cp.customer_id, cp.business_date, "
    "  CASE WHEN cp.kind = 'receipt' THEN -cp.amount_paisa ELSE cp.amount_paisa END "
    "FROM customer_payments cp JOIN customers c ON c.id = cp.customer_id "
    "WHERE cp.deleted_at IS NULL AND c.deleted_at IS NULL AND c.balance_paisa > 0 "
    "UNION ALL "
    "SELECT r.customer_id, r.business_date, "
    "  CASE WHEN r.refund_method IN ('account', 'store_credit') THEN -r.total_paisa ELSE 0 END "
    "FROM returns r JOIN customers c ON c.id = r.customer_id "
    "WHERE r.deleted_at IS NULL AND c.deleted_at IS NULL AND c.balance_paisa > 0 "
    "UNION ALL "
    "SELECT r.customer_id, e.business_date, e.difference_paisa "
    "FROM exchanges e JOIN returns r ON r.id = e.return_id JOIN customers c ON c.id = r.customer_id "
    "WHERE r.deleted_at IS NULL AND e.settlement = 'store_credit' AND c.deleted_at IS NULL AND c.balance_paisa > 0";

// MAX over no rows is NULL, so a customer without a live receipt is still listed, with no last
// payment date. Refunds and adjustments do not count as payments here. The filter on customers is
// the same as in kDebtorLines, so read under one lock both queries speak of the same customers.
constexpr const char* kDebtors = "SELECT c.id, c.name, c.phone, c.balance_paisa, c.credit_limit_paisa, "
                                 "  (SELECT MAX(cp.business_date) FROM customer_payments cp "
                                 "   WHERE cp.customer_id = c.id AND cp.kind = 'receipt' AND cp.deleted_at IS NULL) "
                                 "FROM customers c WHERE c.deleted_at IS NULL AND c.balance_paisa > 0 "
                                 "ORDER BY c.balance_paisa DESC, c.name COLLATE BINARY ASC";

}  // namespace

// An invoice of 10000 with 4000 on credit and 1000 paid by store_credit gives an amount of 4000 +
// 1000 = 5000 and a total of 10000. A receipt of 3000 gives -3000. A return refunded neither to
// the account nor as store credit gives 0, yet it stays on the statement with its total.
Result<std::vector<StatementEntry>> statement_lines(db::Db& db, std::int64_t customer_id) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kStatementLines));
    // One value is enough, because ?1 stands for the customer in all five parts of the union.
    stmt.bind_all(customer_id);
    std::vector<StatementEntry> lines;
    while (TRY(stmt.step())) {
        // The reader hands out the columns from left to right, so every column needs its read,
        // even one that is not kept; leaving one out would shift all the later fields.
        db::RowReader r(stmt);
        StatementEntry line;
        line.date = r.text();
        r.text();  // created_at: only the order uses it
        line.kind = r.text();
        line.id = r.integer();
        line.reference = r.text();
        line.note = r.text();
        line.amountPaisa = r.integer();
        // Invoices and returns carry a total; openings, payments and exchanges select NULL here.
        line.totalPaisa = r.opt_integer();
        TRY(r.done("customer statement"));
        lines.push_back(std::move(line));
    }
    return lines;
}

// The invoice with 4000 on credit and 1000 of store credit gives two lines here, 4000 and 1000 on
// the same date, where statement_lines gives one of 5000; the sums agree. Lines of 0 are included,
// and the lines of one customer may lie far apart, so the caller has to group them by customerId.
Result<std::vector<DebtorLine>> debtor_lines(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kDebtorLines));
    std::vector<DebtorLine> lines;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        DebtorLine line;
        line.customerId = r.integer();
        line.date = r.text();
        line.amountPaisa = r.integer();
        TRY(r.done("debtor lines"));
        lines.push_back(std::move(line));
    }
    return lines;
}

// The balance is the stored balance_paisa, not a sum of statement lines, so it matches
// debtor_lines only as long as the code that writes entries keeps that column in step.
Result<std::vector<Debtor>> debtors(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kDebtors));
    std::vector<Debtor> rows;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        Debtor row;
        row.customerId = r.integer();
        row.name = r.text();
        row.phone = r.text();
        row.balancePaisa = r.integer();
        // A NULL limit stays an empty optional, which keeps it apart from a limit of 0.
        row.creditLimitPaisa = r.opt_integer();
        row.lastPaymentDate = r.opt_text();
        TRY(r.done("customers"));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace tdm::repo
