/*
 * Lists, records and pays out staff tips, each function running one SQL statement of its own.
 * insert_tip does not look at the invoice's state; live_invoice_date is the separate lookup a
 * caller can make first. A new tip is inserted without its payout columns, and pay_out_tips later
 * stamps them for all of a staff member's open tips at once.
 */
#include "db/repo/ledger/cashbook_tips.h"

#include <string_view>

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

// NULL in ?1 switches off the invoice filter and 0 in ?2 the unpaid filter, so no invoice with ?2
// = 1 lists the unpaid tips of all invoices.
constexpr std::string_view kTipRows =
    "SELECT t.id, t.invoice_id, i.invoice_no, i.business_date, s.id, s.name, t.amount_paisa, t.paid_out_date "
    "FROM tips t JOIN invoices i ON i.id = t.invoice_id JOIN staff s ON s.id = t.staff_id "
    "WHERE (?1 IS NULL OR t.invoice_id = ?1) AND (?2 = 0 OR t.paid_out_at IS NULL) ORDER BY s.name, t.id";
constexpr std::string_view kLiveInvoiceDate = "SELECT business_date FROM invoices WHERE id = ?1 AND deleted_at IS NULL";
constexpr std::string_view kInsertTip =
    "INSERT INTO tips (uuid, invoice_id, staff_id, amount_paisa, created_at) VALUES (?1, ?2, ?3, ?4, ?5)";
// The paid_out_at test keeps an earlier payout's time, date and user from being overwritten; a
// repeated call finds no open tips and changes nothing.
constexpr std::string_view kPayTips = "UPDATE tips SET paid_out_at = ?2, paid_out_date = ?3, paid_out_by = ?4 WHERE "
                                      "staff_id = ?1 AND paid_out_at IS NULL";

}  // namespace

Result<std::vector<TipRow>> list_tip_rows(db::Db& db, std::optional<std::int64_t> invoice_id, bool unpaid_only) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kTipRows));
    stmt.bind(1, invoice_id).bind(2, unpaid_only);
    std::vector<TipRow> out;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        TipRow row;
        // Columns are taken by position, so these reads must follow the order of the SELECT list
        // in kTipRows.
        row.id = r.integer();
        row.invoiceId = r.integer();
        row.invoiceNo = r.text();
        row.businessDate = r.text();
        row.staffId = r.integer();
        row.staff = r.text();
        row.amountPaisa = r.integer();
        row.paidOutDate = r.opt_text();
        TRY(r.done("tips"));
        out.push_back(std::move(row));
    }
    return out;
}

Result<std::optional<std::string>> live_invoice_date(db::Db& db, std::int64_t invoice_id) {
    TDM_REQUIRES_LOCK(db);
    return db.query_text(kLiveInvoiceDate, invoice_id);
}

Result<void> insert_tip(db::Db& db, const std::string& uuid, std::int64_t invoice_id, std::int64_t staff_id,
                        std::int64_t amount_paisa, const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kInsertTip, uuid, invoice_id, staff_id, amount_paisa, at);
}

Result<std::int64_t> pay_out_tips(db::Db& db, std::int64_t staff_id, const std::string& at, const std::string& date,
                                  std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    TRY(db.run(kPayTips, staff_id, at, date, user_id));
    // The count is that of the last statement, so nothing else may run on the connection in
    // between.
    return db.changes();
}

}  // namespace tdm::repo
