/*
 * Reads what is still open on a returned line or bill and writes the matching take-backs. The rows
 * from open_lots_of_line give the ids and limits for take_back_from_lot, and those from
 * live_commissions_of_line supply the invoice, staff and basis that a row for
 * insert_commission_take_back needs. The two points functions only read. Nothing is kept in memory
 * between calls, so each read sees what earlier writes left in the tables.
 */
#include "db/repo/invoice/credit_note_effects.h"

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

// A row with qty_milli 4000 and returned_milli 1500 reports 2500 open; once 4000 is returned it
// drops out, so openMilli is above zero in every result.
constexpr std::string_view kOpenLots =
    "SELECT id, batch_id, serial_id, qty_milli - returned_milli FROM invoice_item_lots "
    "WHERE invoice_item_id = ?1 AND qty_milli > returned_milli ORDER BY id DESC";
// Adds to the stored figure, so successive returns accumulate: 1500 and then 1000 leave 2500. The
// sum is not compared with qty_milli here.
constexpr std::string_view kTakeFromLot =
    "UPDATE invoice_item_lots SET returned_milli = returned_milli + ?2, updated_at = ?3 WHERE id = ?1";
// The amount test keeps negative take-back rows from being read as commissions. A take-back does
// not reduce the original row, which is listed again with its full amount.
constexpr std::string_view kLiveCommissions =
    "SELECT id, invoice_id, staff_id, basis, amount_paisa FROM staff_commissions "
    "WHERE invoice_item_id = ?1 AND reversed_at IS NULL AND amount_paisa > 0 ORDER BY id";
constexpr std::string_view kInsertCommissionBack =
    "INSERT INTO staff_commissions (uuid, invoice_id, invoice_item_id, staff_id, business_date, basis, amount_paisa, "
    "created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";

// Entries of other kinds add 0 but still form a group, so an account without an 'earn' entry can
// be the one returned, with 0 points.
constexpr std::string_view kEarnedPoints =
    "SELECT account_id, COALESCE(SUM(CASE WHEN kind = 'earn' THEN points ELSE 0 END), 0) "
    "FROM loyalty_transactions WHERE invoice_id = ?1 GROUP BY account_id ORDER BY account_id LIMIT 1";
// The minus turns stored negatives into a count: entries of -30 and -20 give 50.
constexpr std::string_view kPointsTakenBack = "SELECT -COALESCE(SUM(points), 0) FROM loyalty_transactions "
                                              "WHERE invoice_id = ?1 AND kind = 'reverse' AND points < 0";

// Warranties in another status keep both that status and their updated_at.
constexpr std::string_view kVoidSerialWarranty =
    "UPDATE warranties SET status = 'void', updated_at = ?2 WHERE serial_id = ?1 AND status = 'active'";
constexpr std::string_view kVoidLineWarranty =
    "UPDATE warranties SET status = 'void', updated_at = ?2 WHERE invoice_item_id = ?1 AND status = 'active'";

}  // namespace

Result<std::vector<OpenLot>> open_lots_of_line(db::Db& db, std::int64_t invoice_item_id) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kOpenLots));
    s.bind_all(invoice_item_id);
    std::vector<OpenLot> lots;
    while (TRY(s.step())) {
        // Values are read in the order of the SELECT list, so a change to the columns must be made
        // in both places.
        db::RowReader r(s);
        OpenLot lot;
        lot.id = r.integer();
        lot.batchId = r.opt_integer();
        lot.serialId = r.opt_integer();
        lot.openMilli = r.integer();
        TRY(r.done("invoice_item_lots"));
        lots.push_back(lot);
    }
    return lots;
}

Result<void> take_back_from_lot(db::Db& db, std::int64_t lot_id, std::int64_t qty_milli, const std::string& now_text) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kTakeFromLot, lot_id, qty_milli, now_text);
}

Result<std::vector<LiveCommission>> live_commissions_of_line(db::Db& db, std::int64_t invoice_item_id) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kLiveCommissions));
    s.bind_all(invoice_item_id);
    std::vector<LiveCommission> live;
    while (TRY(s.step())) {
        db::RowReader r(s);
        LiveCommission c;
        c.id = r.integer();
        c.invoiceId = r.integer();
        c.staffId = r.integer();
        c.basis = r.text();
        c.amountPaisa = r.integer();
        TRY(r.done("staff_commissions"));
        live.push_back(std::move(c));
    }
    return live;
}

Result<void> insert_commission_take_back(db::Db& db, const CommissionTakeBack& row, const std::string& now_text) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kInsertCommissionBack, row.uuid, row.invoiceId, row.invoiceItemId, row.staffId, row.businessDate,
                  row.basis, row.amountPaisa, now_text);
}

Result<std::optional<EarnedPoints>> earned_points_of_invoice(db::Db& db, std::int64_t invoice_id) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kEarnedPoints));
    s.bind_all(invoice_id);
    // No row means the bill has no loyalty entries, which differs from a result with 0 points.
    if (!TRY(s.step())) return std::optional<EarnedPoints>();
    db::RowReader r(s);
    EarnedPoints earned;
    earned.accountId = r.integer();
    earned.points = r.integer();
    TRY(r.done("earned points"));
    return std::optional<EarnedPoints>(earned);
}

Result<std::int64_t> points_taken_back_from_invoice(db::Db& db, std::int64_t invoice_id) {
    TDM_REQUIRES_LOCK(db);
    return TRY(db.query_int(kPointsTakenBack, invoice_id)).value_or(0);
}

Result<void> void_warranty_of_serial(db::Db& db, std::int64_t serial_id, const std::string& now_text) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kVoidSerialWarranty, serial_id, now_text);
}

Result<void> void_warranties_of_line(db::Db& db, std::int64_t invoice_item_id, const std::string& now_text) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kVoidLineWarranty, invoice_item_id, now_text);
}

}  // namespace tdm::repo
