/*
 * Streams the quantities of the log and of the levels to a visitor in one common shape, so that a
 * caller can add up the first and compare it with the second. A level found to differ can then be
 * overwritten by its key, without knowing its row id.
 */
#include "db/repo/stock/stock_recount.h"

#include <string_view>

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

constexpr std::string_view kLogged =
    "SELECT variant_id, warehouse_id, COALESCE(batch_id, 0), qty_milli FROM inventory_log";
constexpr std::string_view kLevels =
    "SELECT variant_id, warehouse_id, COALESCE(batch_id, 0), qty_milli FROM stock_levels";
constexpr std::string_view kSetLevel =
    "UPDATE stock_levels SET qty_milli = ?4, updated_at = ?5 "
    "WHERE variant_id = ?1 AND warehouse_id = ?2 AND COALESCE(batch_id, 0) = COALESCE(?3, 0)";

// Serves both scans, so the two SELECTs must keep the same four columns in the same order. The
// visitor runs while the SELECT is still open; SQLite does not define whether rows changed in the
// scanned table then show up in the scan.
Result<void> visit_rows(db::Db& db, std::string_view sql, const char* what, const KeyedQuantityVisitor& visit) {
    auto st = TRY(db.prepare(sql));
    while (TRY(st.step())) {
        db::RowReader r(st);
        KeyedQuantity row;
        row.variant_id = r.integer();
        row.warehouse_id = r.integer();
        row.batch_key = r.integer();
        row.qty_milli = r.integer();
        TRY(r.done(what));
        TRY(visit(row));
    }
    return {};
}

}  // namespace

Result<void> visit_logged_quantities(db::Db& db, const KeyedQuantityVisitor& visit) {
    TDM_REQUIRES_LOCK(db);
    return visit_rows(db, kLogged, "inventory_log", visit);
}

Result<void> visit_level_quantities(db::Db& db, const KeyedQuantityVisitor& visit) {
    TDM_REQUIRES_LOCK(db);
    return visit_rows(db, kLevels, "stock_levels", visit);
}

// Both an empty batch_id and 0 reach the level without a batch, so a batch_key from a scan can be
// passed as it is.
Result<bool> set_stock_level_by_key(db::Db& db, std::int64_t variant_id, std::int64_t warehouse_id,
                                    std::optional<std::int64_t> batch_id, std::int64_t qty_milli,
                                    const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    TRY(db.run(kSetLevel, variant_id, warehouse_id, batch_id, qty_milli, at));
    // SQLite counts a matched row even if its quantity was already the same, so false means only
    // that the key has no row.
    return db.changes() != 0;
}

}  // namespace tdm::repo
