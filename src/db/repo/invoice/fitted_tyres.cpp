/*
 * Keeps the fitting history of a vehicle's tyre positions in step with its bills. A fitting calls
 * remove_fitted_tyre and then insert_fitted_tyre; undoing a bill calls delete_tyres_fitted_by and
 * then refit_tyres_replaced_by. The bill id stored in both roles, as fitter and as remover, is
 * what lets the undo find its rows.
 */
#include "db/repo/invoice/fitted_tyres.h"

#include "db/contracts.h"

namespace tdm::repo {

namespace {

// Matches whatever is open at the position, so it has to run before the new tyre is inserted;
// afterwards it would mark that one removed too.
constexpr const char* kRemoveFittedTyre = "UPDATE vehicle_tyres_fitted SET removed_on = ?3, removed_by_invoice_id = ?4 "
                                          "WHERE vehicle_id = ?1 AND position = ?2 AND removed_on IS NULL";
constexpr const char* kFitTyre =
    "INSERT INTO vehicle_tyres_fitted (uuid, vehicle_id, invoice_id, invoice_item_id, position, variant_id, "
    "odometer_km, fitted_on, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
constexpr std::string_view kDeleteFittedTyres = "DELETE FROM vehicle_tyres_fitted WHERE invoice_id = ?1";
// Clearing both columns makes the old tyre count as fitted again. Tyres removed by other bills are
// not touched.
constexpr std::string_view kRefitReplacedTyres =
    "UPDATE vehicle_tyres_fitted SET removed_on = NULL, removed_by_invoice_id = NULL "
    "WHERE removed_by_invoice_id = ?1";

}  // namespace

Result<void> remove_fitted_tyre(db::Db& db, std::int64_t vehicle_id, const std::string& position,
                                const std::string& removed_on, std::int64_t invoice_id) {
    TDM_REQUIRES_WRITE_TX(db);
    return db.run(kRemoveFittedTyre, vehicle_id, position, removed_on, invoice_id);
}

Result<void> insert_fitted_tyre(db::Db& db, const TyreFitting& row, const std::string& now_text) {
    TDM_REQUIRES_WRITE_TX(db);
    return db.run(kFitTyre, row.uuid, row.vehicleId, row.invoiceId, row.invoiceItemId, row.position, row.variantId,
                  row.odometerKm, row.fittedOn, now_text);
}

Result<void> delete_tyres_fitted_by(db::Db& db, std::int64_t invoice_id) {
    TDM_REQUIRES_WRITE_TX(db);
    return db.run(kDeleteFittedTyres, invoice_id);
}

Result<void> refit_tyres_replaced_by(db::Db& db, std::int64_t invoice_id) {
    TDM_REQUIRES_WRITE_TX(db);
    return db.run(kRefitReplacedTyres, invoice_id);
}

}  // namespace tdm::repo
