/*
 * Collects, for a range of dates, the raw figures of the cash drawer: money moved in and out,
 * opening amounts entered by hand, and the counts of closed days. Each function binds the first
 * and last date, both inclusive, and returns rows without combining them across sources or filling
 * in days that have none. Opening entries are kept out of the moves and read by
 * cash_openings_by_day, so adding the two does not count them twice. The caller must hold the
 * connection lock.
 */
#include "db/repo/reports/cash_day_rows.h"

#include <string_view>

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

// A macro, not a constant, because it is joined to the neighbouring string literals at compile
// time. Used with IN, it accepts several cash payment types, and a row whose payment_type_id is
// NULL does not match.
#define TDM_CASH_TYPE "(SELECT id FROM payment_types WHERE is_cash = 1)"

// The cash lines of the cash summary (db/repo/ledger/cashbook_totals.cpp), each summed per date over
// ?1..?2: column 0 the date, column 1 the amount into the drawer, column 2 the amount out of it.
constexpr std::string_view kDayMoves[] = {
    "SELECT i.business_date, SUM(p.amount_paisa), 0 FROM invoice_payments p JOIN invoices i ON i.id = p.invoice_id "
    "WHERE i.business_date BETWEEN ?1 AND ?2 AND i.deleted_at IS NULL AND p.payment_type_id IN " TDM_CASH_TYPE
    " GROUP BY i.business_date",
    // Receipts in, refunds out; summed per kind, as the summary sums them.
    "SELECT business_date, CASE kind WHEN 'receipt' THEN SUM(amount_paisa) ELSE 0 END, "
    "CASE kind WHEN 'refund' THEN SUM(amount_paisa) ELSE 0 END FROM customer_payments "
    "WHERE business_date BETWEEN ?1 AND ?2 AND deleted_at IS NULL AND kind IN ('receipt', 'refund') "
    "AND payment_type_id IN " TDM_CASH_TYPE " GROUP BY business_date, kind",
    "SELECT business_date, SUM(amount_paisa), 0 FROM revenues "
    "WHERE business_date BETWEEN ?1 AND ?2 AND deleted_at IS NULL AND payment_type_id IN " TDM_CASH_TYPE
    " GROUP BY business_date",
    "SELECT business_date, 0, SUM(amount_paisa) FROM expenses "
    "WHERE business_date BETWEEN ?1 AND ?2 AND deleted_at IS NULL AND payment_type_id IN " TDM_CASH_TYPE
    " GROUP BY business_date",
    // A tip counts in on its invoice's date, whatever the invoice's payment or later deletion.
    "SELECT i.business_date, SUM(t.amount_paisa), 0 FROM tips t JOIN invoices i ON i.id = t.invoice_id "
    "WHERE i.business_date BETWEEN ?1 AND ?2 GROUP BY i.business_date",
    "SELECT paid_out_date, 0, SUM(amount_paisa) FROM tips WHERE paid_out_date BETWEEN ?1 AND ?2 "
    "GROUP BY paid_out_date",
    "SELECT business_date, CASE WHEN kind IN ('from_owner', 'other_in') THEN SUM(amount_paisa) ELSE 0 END, "
    "CASE WHEN kind IN ('to_owner', 'other_out') THEN SUM(amount_paisa) ELSE 0 END FROM cash_book "
    "WHERE business_date BETWEEN ?1 AND ?2 AND kind <> 'opening' AND voided_at IS NULL "
    "GROUP BY business_date, kind",
    "SELECT business_date, 0, SUM(total_paisa) FROM returns "
    "WHERE business_date BETWEEN ?1 AND ?2 AND deleted_at IS NULL AND refund_method = 'cash' "
    "AND payment_type_id IN " TDM_CASH_TYPE " GROUP BY business_date",
    // The difference is negative when the shop paid the customer back.
    "SELECT x.business_date, 0, SUM(-x.difference_paisa) FROM exchanges x JOIN returns r ON r.id = x.return_id "
    "WHERE x.business_date BETWEEN ?1 AND ?2 AND r.deleted_at IS NULL AND x.settlement = 'refunded' "
    "GROUP BY x.business_date",
    "SELECT business_date, 0, SUM(amount_paisa) FROM supplier_payments "
    "WHERE business_date BETWEEN ?1 AND ?2 AND deleted_at IS NULL AND payment_type_id IN " TDM_CASH_TYPE
    " GROUP BY business_date",
    "SELECT received_date, 0, SUM(paid_paisa) FROM purchase_orders "
    "WHERE supplier_id IS NULL AND deleted_at IS NULL AND received_date BETWEEN ?1 AND ?2 AND paid_paisa > 0 "
    "GROUP BY received_date",
};

#undef TDM_CASH_TYPE

// The counterpart of the kind <> 'opening' test in kDayMoves; the two conditions must stay
// complementary. Several openings on one date are added together.
constexpr std::string_view kEnteredOpenings =
    "SELECT business_date, SUM(amount_paisa) FROM cash_book WHERE business_date BETWEEN ?1 AND ?2 "
    "AND kind = 'opening' AND voided_at IS NULL GROUP BY business_date";
// Days whose close has another status are left out. Nothing is grouped here, so each matching row
// becomes its own entry.
constexpr std::string_view kCloses = "SELECT business_date, counted_cash_paisa, difference_paisa FROM day_closes "
                                     "WHERE business_date BETWEEN ?1 AND ?2 AND status = 'closed'";

}  // namespace

Result<std::vector<DayCashMove>> cash_moves_by_day(db::Db& db, const std::string& from, const std::string& to) {
    TDM_REQUIRES_LOCK(db);
    std::vector<DayCashMove> moves;
    // The result is ordered by source, not by date, and one date can appear many times. A day with
    // customer receipts of 500 and a refund of 200 gives two entries, 500 in and 200 out, so a
    // day's total needs all its entries added up.
    for (auto sql : kDayMoves) {
        auto stmt = TRY(db.prepare(sql));
        stmt.bind(1, from).bind(2, to);
        while (TRY(stmt.step())) {
            db::RowReader r(stmt);
            DayCashMove move;
            // The reader moves one column on with each call, so these reads must keep the order
            // date, in, out that the kDayMoves statements share.
            move.date = r.text();
            move.inPaisa = r.opt_integer().value_or(0);
            // Amounts out are stored as positive numbers. An exchange difference of -300 is
            // negated in the SQL and arrives here as 300.
            move.outPaisa = r.opt_integer().value_or(0);
            // Checked before the row is stored, so an error from the reader ends the call and the
            // moves gathered so far are dropped.
            TRY(r.done("cash moves per day"));
            moves.push_back(std::move(move));
        }
    }
    return moves;
}

Result<std::vector<DayValue>> cash_openings_by_day(db::Db& db, const std::string& from, const std::string& to) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kEnteredOpenings));
    stmt.bind(1, from).bind(2, to);
    // Holds at most one entry per date, and none for a date without an entered opening, so a
    // missing date is distinct from an opening of 0. The query sets no order, so look entries up
    // by date, not by position.
    std::vector<DayValue> openings;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        DayValue opening;
        opening.date = r.text();
        opening.value = r.opt_integer().value_or(0);
        TRY(r.done("cash openings per day"));
        openings.push_back(std::move(opening));
    }
    return openings;
}

Result<std::vector<ClosedDay>> closed_days(db::Db& db, const std::string& from, const std::string& to) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kCloses));
    stmt.bind(1, from).bind(2, to);
    std::vector<ClosedDay> closes;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        ClosedDay close;
        close.date = r.text();
        // A NULL count or difference reads as 0 and then looks the same as a stored zero.
        close.countedPaisa = r.opt_integer().value_or(0);
        close.differencePaisa = r.opt_integer().value_or(0);
        TRY(r.done("day closes"));
        closes.push_back(std::move(close));
    }
    return closes;
}

}  // namespace tdm::repo
