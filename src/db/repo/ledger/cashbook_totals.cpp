/*
 * Computes what went through the cash drawer in three ways: one line's total, all lines' totals in
 * one statement, and the single movements of a day. Totals are magnitudes whose direction stands
 * in kCashLines, while movements carry their sign already from the SQL. The conditions for what
 * counts as cash are therefore written three times, in the per-kind statements, in the combined
 * macro and in kMoves, and must be changed together or the figures stop agreeing. A separate query
 * gives the takings by non-cash types. Kinds travel through SQL as the text names of CashLineKind.
 */
#include "db/repo/ledger/cashbook_totals.h"

#include <string_view>

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

using K = CashLineKind;

// The position here is the index into the array cash_line_totals returns, so reordering entries
// changes what each index means to callers. The directions must also agree with the signs written
// into kMoves, which does not consult this table.
const std::array<CashLineRule, 15> kCashLines{{
    {K::sales, true},
    {K::receipts, true},
    {K::revenue, true},
    {K::tips_in, true},
    {K::from_owner, true},
    {K::other_in, true},
    {K::returns, false},
    {K::exchange_refunds, false},
    {K::refunds, false},
    {K::expenses, false},
    {K::supplier_payments, false},
    {K::cash_purchases, false},
    {K::tips_out, false},
    {K::to_owner, false},
    {K::other_out, false},
}};

namespace {

// A subquery used with IN, so several payment types may be cash at once, and a row whose payment
// type is NULL never matches. As a macro it is pasted into the literals at compile time, which
// lets the statements stay constexpr.
#define TDM_CASH_TYPE "(SELECT id FROM payment_types WHERE is_cash = 1)"

// The date is the invoice's, not the payment's, and the count is of payment rows: an invoice
// settled with cash rows of 300 and 200 adds 500 to the amount and 2 to the count.
constexpr std::string_view kSales =
    "SELECT COALESCE(SUM(p.amount_paisa), 0), COUNT(*) FROM invoice_payments p "
    "JOIN invoices i ON i.id = p.invoice_id "
    "WHERE i.business_date BETWEEN ?1 AND ?2 AND i.deleted_at IS NULL AND p.payment_type_id IN " TDM_CASH_TYPE;
// COALESCE is needed because SUM over no rows is NULL, while cash_line_total reads the amount as a
// plain integer.
constexpr std::string_view kReceipts =
    "SELECT COALESCE(SUM(amount_paisa), 0), COUNT(*) FROM customer_payments "
    "WHERE business_date BETWEEN ?1 AND ?2 AND deleted_at IS NULL AND kind = 'receipt' "
    "AND payment_type_id IN " TDM_CASH_TYPE;
// Same table as kReceipts, split by kind. The amount stays positive here although the money leaves
// the drawer; rows of other kinds belong to neither line.
constexpr std::string_view kRefunds =
    "SELECT COALESCE(SUM(amount_paisa), 0), COUNT(*) FROM customer_payments "
    "WHERE business_date BETWEEN ?1 AND ?2 AND deleted_at IS NULL AND kind = 'refund' "
    "AND payment_type_id IN " TDM_CASH_TYPE;
constexpr std::string_view kRevenue =
    "SELECT COALESCE(SUM(amount_paisa), 0), COUNT(*) FROM revenues "
    "WHERE business_date BETWEEN ?1 AND ?2 AND deleted_at IS NULL AND payment_type_id IN " TDM_CASH_TYPE;
constexpr std::string_view kExpenses =
    "SELECT COALESCE(SUM(amount_paisa), 0), COUNT(*) FROM expenses "
    "WHERE business_date BETWEEN ?1 AND ?2 AND deleted_at IS NULL AND payment_type_id IN " TDM_CASH_TYPE;
// A tip counts on its invoice's date whatever the invoice's payment or later deletion.
constexpr std::string_view kTipsIn =
    "SELECT COALESCE(SUM(t.amount_paisa), 0), COUNT(*) FROM tips t JOIN invoices i ON i.id = t.invoice_id "
    "WHERE i.business_date BETWEEN ?1 AND ?2";
// An unpaid tip has a NULL paid_out_date, which BETWEEN does not match. A tip on an invoice of the
// 1st paid out on the 3rd counts as tips in on the 1st and tips out on the 3rd, and in both lines
// for a range covering the two dates.
constexpr std::string_view kTipsOut =
    "SELECT COALESCE(SUM(amount_paisa), 0), COUNT(*) FROM tips WHERE paid_out_date BETWEEN ?1 AND ?2";
// ?3 is the cash-book kind, always the name of one of the four manual lines.
constexpr std::string_view kCashBook = "SELECT COALESCE(SUM(amount_paisa), 0), COUNT(*) FROM cash_book "
                                       "WHERE business_date BETWEEN ?1 AND ?2 AND kind = ?3 AND voided_at IS NULL";
// Both tests are needed: the return must have been refunded by the cash method and its payment
// type must be a cash one.
constexpr std::string_view kReturns =
    "SELECT COALESCE(SUM(total_paisa), 0), COUNT(*) FROM returns "
    "WHERE business_date BETWEEN ?1 AND ?2 AND deleted_at IS NULL AND refund_method = 'cash' "
    "AND payment_type_id IN " TDM_CASH_TYPE;
// The difference is negative when the shop paid the customer back.
constexpr std::string_view kExchangeRefunds =
    "SELECT COALESCE(SUM(-x.difference_paisa), 0), COUNT(*) FROM exchanges x JOIN returns r ON r.id = x.return_id "
    "WHERE x.business_date BETWEEN ?1 AND ?2 AND r.deleted_at IS NULL AND x.settlement = 'refunded'";
constexpr std::string_view kSupplierPayments =
    "SELECT COALESCE(SUM(amount_paisa), 0), COUNT(*) FROM supplier_payments "
    "WHERE business_date BETWEEN ?1 AND ?2 AND deleted_at IS NULL AND payment_type_id IN " TDM_CASH_TYPE;
// Orders with a supplier are left out here; their cash is counted through supplier_payments. The
// date is that of receipt, so an order without one is in no period, and the paid_paisa test keeps
// orders with nothing paid from raising the count.
constexpr std::string_view kCashPurchases =
    "SELECT COALESCE(SUM(paid_paisa), 0), COUNT(*) FROM purchase_orders "
    "WHERE supplier_id IS NULL AND deleted_at IS NULL AND received_date BETWEEN ?1 AND ?2 AND paid_paisa > 0";

// Each kind's amount and count over ?1..?2, one row per kind with rows (column 0 the kind's name),
// with the conditions of the per-kind statements above. The two texts differ only in how the
// sales and tips in reach their invoices.
#define TDM_CASH_LINE_TOTALS(INVOICE_PAYMENTS, INVOICE_TIPS)                                                           \
    "SELECT 'sales', SUM(p.amount_paisa), COUNT(*) FROM " INVOICE_PAYMENTS                                             \
    " WHERE i.business_date BETWEEN ?1 AND ?2 AND i.deleted_at IS NULL AND p.payment_type_id IN " TDM_CASH_TYPE        \
    " UNION ALL "                                                                                                      \
    "SELECT CASE kind WHEN 'receipt' THEN 'receipts' ELSE 'refunds' END, SUM(amount_paisa), COUNT(*) "                 \
    "FROM customer_payments WHERE business_date BETWEEN ?1 AND ?2 AND deleted_at IS NULL "                             \
    "AND kind IN ('receipt', 'refund') AND payment_type_id IN " TDM_CASH_TYPE " GROUP BY kind"                         \
    " UNION ALL "                                                                                                      \
    "SELECT 'revenue', SUM(amount_paisa), COUNT(*) FROM revenues "                                                     \
    "WHERE business_date BETWEEN ?1 AND ?2 AND deleted_at IS NULL AND payment_type_id IN " TDM_CASH_TYPE " UNION ALL " \
    "SELECT 'expenses', SUM(amount_paisa), COUNT(*) FROM expenses "                                                    \
    "WHERE business_date BETWEEN ?1 AND ?2 AND deleted_at IS NULL AND payment_type_id IN " TDM_CASH_TYPE " UNION ALL " \
    "SELECT 'tips_in', SUM(t.amount_paisa), COUNT(*) FROM " INVOICE_TIPS " WHERE i.business_date BETWEEN ?1 AND ?2"    \
    " UNION ALL "                                                                                                      \
    "SELECT 'tips_out', SUM(amount_paisa), COUNT(*) FROM tips WHERE paid_out_date BETWEEN ?1 AND ?2"                   \
    " UNION ALL "                                                                                                      \
    "SELECT kind, SUM(amount_paisa), COUNT(*) FROM cash_book WHERE business_date BETWEEN ?1 AND ?2 "                   \
    "AND kind IN ('from_owner', 'other_in', 'to_owner', 'other_out') AND voided_at IS NULL GROUP BY kind"              \
    " UNION ALL "                                                                                                      \
    "SELECT 'returns', SUM(total_paisa), COUNT(*) FROM returns "                                                       \
    "WHERE business_date BETWEEN ?1 AND ?2 AND deleted_at IS NULL AND refund_method = 'cash' "                         \
    "AND payment_type_id IN " TDM_CASH_TYPE " UNION ALL "                                                              \
    "SELECT 'exchange_refunds', SUM(-x.difference_paisa), COUNT(*) FROM exchanges x "                                  \
    "JOIN returns r ON r.id = x.return_id "                                                                            \
    "WHERE x.business_date BETWEEN ?1 AND ?2 AND r.deleted_at IS NULL AND x.settlement = 'refunded'"                   \
    " UNION ALL "                                                                                                      \
    "SELECT 'supplier_payments', SUM(amount_paisa), COUNT(*) FROM supplier_payments "                                  \
    "WHERE business_date BETWEEN ?1 AND ?2 AND deleted_at IS NULL AND payment_type_id IN " TDM_CASH_TYPE " UNION ALL " \
    "SELECT 'cash_purchases', SUM(paid_paisa), COUNT(*) FROM purchase_orders "                                         \
    "WHERE supplier_id IS NULL AND deleted_at IS NULL AND received_date BETWEEN ?1 AND ?2 AND paid_paisa > 0"

// CROSS JOIN keeps the left table the outer loop.
constexpr std::string_view kLineTotalsByInvoiceDate =
    TDM_CASH_LINE_TOTALS("invoices i CROSS JOIN invoice_payments p ON p.invoice_id = i.id",
                         "invoices i CROSS JOIN tips t ON t.invoice_id = i.id");
// The join condition is the same equality as above with the tables swapped, so both texts give the
// same totals. Either form must provide the aliases p and i, or t and i, because the macro's own
// conditions refer to them.
constexpr std::string_view kLineTotalsWholeTables =
    TDM_CASH_LINE_TOTALS("invoice_payments p CROSS JOIN invoices i ON i.id = p.invoice_id",
                         "tips t CROSS JOIN invoices i ON i.id = t.invoice_id");

#undef TDM_CASH_LINE_TOTALS

// Each branch yields time, kind, reference, party, signed amount and user, in the order cash_moves
// reads them. Outgoing amounts are negated here, except the exchange difference, which is already
// negative: -250 is listed as -250, while kExchangeRefunds turns it into 250. Users, and customers
// where a document may lack one, are LEFT JOINed so that a missing name does not drop the movement
// and break the day's sum. The final ORDER BY sorts the whole union by its first column, the
// recording time, which may fall on another calendar day than the business date.
constexpr std::string_view kMoves =
    "SELECT p.created_at, 'sales', i.invoice_no, COALESCE(c.name, i.walkin_name), p.amount_paisa, u.name "
    "FROM invoice_payments p JOIN invoices i ON i.id = p.invoice_id "
    "LEFT JOIN customers c ON c.id = i.customer_id LEFT JOIN users u ON u.id = i.created_by "
    "WHERE i.business_date = ?1 AND i.deleted_at IS NULL AND p.payment_type_id IN " TDM_CASH_TYPE " UNION ALL "
    "SELECT cp.created_at, CASE cp.kind WHEN 'receipt' THEN 'receipts' ELSE 'refunds' END, "
    "COALESCE(inv.invoice_no, cp.reference), c.name, "
    "CASE cp.kind WHEN 'receipt' THEN cp.amount_paisa ELSE -cp.amount_paisa END, u.name "
    "FROM customer_payments cp JOIN customers c ON c.id = cp.customer_id "
    "LEFT JOIN invoices inv ON inv.id = cp.invoice_id LEFT JOIN users u ON u.id = cp.created_by "
    "WHERE cp.business_date = ?1 AND cp.deleted_at IS NULL AND cp.kind IN ('receipt', 'refund') "
    "AND cp.payment_type_id IN " TDM_CASH_TYPE " UNION ALL "
    "SELECT r.created_at, 'returns', r.return_no, c.name, -r.total_paisa, u.name "
    "FROM returns r LEFT JOIN customers c ON c.id = r.customer_id LEFT JOIN users u ON u.id = r.created_by "
    "WHERE r.business_date = ?1 AND r.deleted_at IS NULL AND r.refund_method = 'cash' "
    "AND r.payment_type_id IN " TDM_CASH_TYPE " UNION ALL "
    "SELECT x.created_at, 'exchange_refunds', r.return_no, c.name, x.difference_paisa, u.name "
    "FROM exchanges x JOIN returns r ON r.id = x.return_id LEFT JOIN customers c ON c.id = r.customer_id "
    "LEFT JOIN users u ON u.id = x.created_by "
    "WHERE x.business_date = ?1 AND x.settlement = 'refunded' AND r.deleted_at IS NULL"
    " UNION ALL "
    "SELECT e.created_at, 'expenses', ec.name, e.description, -e.amount_paisa, u.name "
    "FROM expenses e JOIN expense_categories ec ON ec.id = e.category_id LEFT JOIN users u ON u.id = e.created_by "
    "WHERE e.business_date = ?1 AND e.deleted_at IS NULL AND e.payment_type_id IN " TDM_CASH_TYPE " UNION ALL "
    "SELECT v.created_at, 'revenue', ec.name, v.description, v.amount_paisa, u.name "
    "FROM revenues v JOIN expense_categories ec ON ec.id = v.category_id LEFT JOIN users u ON u.id = v.created_by "
    "WHERE v.business_date = ?1 AND v.deleted_at IS NULL AND v.payment_type_id IN " TDM_CASH_TYPE " UNION ALL "
    "SELECT sp.created_at, 'supplier_payments', COALESCE(po.po_no, sp.reference), s.company_name, -sp.amount_paisa, "
    "u.name FROM supplier_payments sp JOIN suppliers s ON s.id = sp.supplier_id "
    "LEFT JOIN purchase_orders po ON po.id = sp.po_id LEFT JOIN users u ON u.id = sp.created_by "
    "WHERE sp.business_date = ?1 AND sp.deleted_at IS NULL AND sp.payment_type_id IN " TDM_CASH_TYPE " UNION ALL "
    "SELECT po.created_at, 'cash_purchases', po.po_no, po.supplier_invoice_no, -po.paid_paisa, u.name "
    "FROM purchase_orders po LEFT JOIN users u ON u.id = po.created_by "
    "WHERE po.supplier_id IS NULL AND po.deleted_at IS NULL AND po.received_date = ?1 AND po.paid_paisa > 0"
    " UNION ALL "
    "SELECT t.created_at, 'tips_in', i.invoice_no, s.name, t.amount_paisa, NULL "
    "FROM tips t JOIN invoices i ON i.id = t.invoice_id JOIN staff s ON s.id = t.staff_id "
    "WHERE i.business_date = ?1"
    " UNION ALL "
    "SELECT t.paid_out_at, 'tips_out', i.invoice_no, s.name, -t.amount_paisa, u.name "
    "FROM tips t JOIN invoices i ON i.id = t.invoice_id JOIN staff s ON s.id = t.staff_id "
    "LEFT JOIN users u ON u.id = t.paid_out_by WHERE t.paid_out_date = ?1"
    " UNION ALL "
    "SELECT cb.created_at, cb.kind, cb.note, '', "
    "CASE WHEN cb.kind IN ('from_owner', 'other_in') THEN cb.amount_paisa ELSE -cb.amount_paisa END, u.name "
    "FROM cash_book cb LEFT JOIN users u ON u.id = cb.created_by "
    "WHERE cb.business_date = ?1 AND cb.voided_at IS NULL AND cb.kind <> 'opening' "
    "ORDER BY 1";

// The inner union puts invoice payments and customer receipts into one list, its column names
// coming from the first SELECT, and the outer query sums it by type: 1200 in sales and 300 in
// receipts by one type give 1500. Refunds are not subtracted. Grouping by id keeps two types of
// the same name apart.
constexpr std::string_view kNonCash =
    "SELECT pt.name, SUM(x.amount) FROM ("
    "SELECT p.payment_type_id AS type_id, p.amount_paisa AS amount FROM invoice_payments p "
    "JOIN invoices i ON i.id = p.invoice_id WHERE i.business_date = ?1 AND i.deleted_at IS NULL "
    "UNION ALL SELECT payment_type_id, amount_paisa FROM customer_payments "
    "WHERE business_date = ?1 AND deleted_at IS NULL AND kind = 'receipt') x "
    "JOIN payment_types pt ON pt.id = x.type_id WHERE pt.is_cash = 0 GROUP BY pt.id ORDER BY pt.name";

#undef TDM_CASH_TYPE

// Picks the statement for one kind. The four manual kinds share kCashBook, the one text with a ?3,
// so the caller has to bind the kind for them as well.
std::string_view line_statement(K kind) {
    switch (kind) {
        case K::sales: return kSales;
        case K::receipts: return kReceipts;
        case K::revenue: return kRevenue;
        case K::tips_in: return kTipsIn;
        case K::returns: return kReturns;
        case K::exchange_refunds: return kExchangeRefunds;
        case K::refunds: return kRefunds;
        case K::expenses: return kExpenses;
        case K::supplier_payments: return kSupplierPayments;
        case K::cash_purchases: return kCashPurchases;
        case K::tips_out: return kTipsOut;
        case K::from_owner:
        case K::other_in:
        case K::to_owner:
        case K::other_out: return kCashBook;
    }
    // Reached only by a value that is none of the enumerators, since the switch returns for each
    // of them.
    return kCashBook;
}

// Must name exactly the kinds that line_statement sends to kCashBook: a kind missing here would
// leave ?3 unbound, and an extra one would bind a parameter its statement does not have.
bool is_cash_book_line(K kind) {
    return kind == K::from_owner || kind == K::other_in || kind == K::to_owner || kind == K::other_out;
}

}  // namespace

// Runs the kind's own statement over the range. An aggregate without GROUP BY gives one row even
// when nothing matches, so an empty period arrives as amount 0 and count 0.
Result<LineTotal> cash_line_total(db::Db& db, CashLineKind kind, const std::string& from, const std::string& to) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(line_statement(kind)));
    stmt.bind(1, from).bind(2, to);
    // The enumerator's name is compared with cash_book.kind as text, so renaming one of these four
    // enumerators would make its stored entries vanish from the totals.
    if (is_cash_book_line(kind)) stmt.bind(3, to_text(kind));
    if (!TRY(stmt.step())) return LineTotal{};
    db::RowReader r(stmt);
    // Braces guarantee evaluation from left to right, so the first read is the amount and the
    // second the count; parentheses would not promise that order.
    LineTotal total{r.integer(), r.integer()};
    TRY(r.done("cash line total"));
    return total;
}

// Fills an array with one slot per entry of kCashLines from the rows of the combined statement.
// The flag only chooses between the two join orders, so it affects the cost and not the result.
Result<std::array<LineTotal, 15>> cash_line_totals(db::Db& db, const std::string& from, const std::string& to,
                                                   bool whole_tables) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(whole_tables ? kLineTotalsWholeTables : kLineTotalsByInvoiceDate));
    stmt.bind(1, from).bind(2, to);
    // Starting from zeros matters for the branches with GROUP BY (receipts, refunds and the
    // cash-book kinds), which give no row at all for a kind without entries.
    std::array<LineTotal, 15> totals{};
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        CashLineKind kind{};
        // A name that matches no kind fails the whole call, so money is not silently left out of
        // the totals.
        if (!from_text(r.text(), kind)) return AppError::internal("unknown cash line kind");
        // SUM over no rows is NULL: a kind with nothing in the period totals 0.
        const LineTotal total{r.opt_integer().value_or(0), r.integer()};
        TRY(r.done("cash line totals"));
        // The union has no ORDER BY, so a row's place says nothing and the slot is found by kind:
        // 'returns' goes to index 6 and 'expenses' to index 9.
        for (std::size_t n = 0; n < kCashLines.size(); ++n) {
            if (kCashLines[n].kind == kind) totals[n] = total;
        }
    }
    return totals;
}

// Lists the drawer's movements of one business date as kMoves delivers them, already sorted and
// signed, so no kind needs its own handling here.
Result<std::vector<CashMove>> cash_moves(db::Db& db, const std::string& date) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kMoves));
    stmt.bind(1, date);
    std::vector<CashMove> out;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        CashMove move;
        // A tip's payout time is a nullable column; the row still belongs in the day's list.
        move.at = r.opt_text().value_or("");
        // Cash-book rows bring their stored kind straight from the table, so this check also
        // catches an entry of a kind the enum does not know.
        if (!from_text(r.text(), move.kind)) return AppError::internal("unknown cash movement kind");
        // May be NULL, for example for a receipt tied to no invoice and without a reference of its
        // own, or a cash-book entry without a note.
        move.reference = r.opt_text().value_or("");
        move.party = r.opt_text().value_or("");
        move.amountPaisa = r.integer();
        // Stays optional instead of becoming empty text: tips in select NULL here, as no user is
        // read for them.
        move.userName = r.opt_text();
        TRY(r.done("cash moves"));
        out.push_back(std::move(move));
    }
    return out;
}

// Returns one entry per non-cash type that has rows on the date; a type without any is absent and
// not listed with 0.
Result<std::vector<NonCash>> non_cash_takings(db::Db& db, const std::string& date) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kNonCash));
    stmt.bind(1, date);
    std::vector<NonCash> out;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        // As with the totals, the braces fix the order of the two reads: the name first, then the
        // sum.
        NonCash takings{r.text(), r.integer()};
        TRY(r.done("non-cash takings"));
        out.push_back(std::move(takings));
    }
    return out;
}

}  // namespace tdm::repo
