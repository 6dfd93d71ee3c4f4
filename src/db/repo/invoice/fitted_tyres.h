// The tyres bills fit on vehicles (vehicle_tyres_fitted): a tyre fitted at a position replaces the
// one fitted there before, which stays on record as removed by that bill.
//
// Invariant: a vehicle has at most one tyre at a position that is not removed.
// REQUIRES (all): connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// Marks the tyre at the vehicle's position removed on `removed_on` by the bill, when one is fitted.
Result<void> remove_fitted_tyre(db::Db& db, std::int64_t vehicle_id, const std::string& position,
                                const std::string& removed_on, std::int64_t invoice_id);

// One tyre a bill line fits.
struct TyreFitting {
    std::string uuid;
    std::int64_t vehicleId = 0;
    std::int64_t invoiceId = 0;
    std::int64_t invoiceItemId = 0;
    std::string position;
    std::optional<std::int64_t> variantId;
    std::optional<std::int64_t> odometerKm;
    std::string fittedOn;
};
Result<void> insert_fitted_tyre(db::Db& db, const TyreFitting& row, const std::string& now_text);

// Undoing a bill: the tyres it fitted removed from the record, then the tyres it replaced fitted
// again.
Result<void> delete_tyres_fitted_by(db::Db& db, std::int64_t invoice_id);
Result<void> refit_tyres_replaced_by(db::Db& db, std::int64_t invoice_id);

}  // namespace tdm::repo
