// Where outgoing goods come from (serial units, or batches earliest expiry first) and which batch
// incoming goods go into. Part of the stock engine (stock.h): the plans are booked by the
// caller, one apply_stock_movement per portion, in the same write transaction.
//
// REQUIRES (all but clean_serials): connection locked, inside the caller's write transaction.
// Nothing here writes except find_or_create_batch, which inserts at most one batch row.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::stock {

// One outgoing line as the operator typed it.
struct StockOutLine {
    std::int64_t variant_id = 0;
    std::int64_t qty_milli = 0;
    std::optional<std::int64_t> batch_id;  // the chosen batch; none = earliest expiry first
    std::vector<std::string> serials;      // as typed; used only for serialised products
};

// One portion of a plan, in booking order; qty_milli is above zero.
struct StockPortion {
    std::optional<std::int64_t> batch_id;   // none: the stock held outside batches
    std::optional<std::int64_t> serial_id;  // a serial unit: then 1000 milli-units and no batch
    std::int64_t qty_milli = 0;
};

// The portions to take for one line in `warehouse_id`: the typed serial units of a serialised
// product while the serials module is on, else the chosen batch, else batches earliest expiry
// first (expired ones too). Validation errors: "errors.productGone", "errors.quantity" (zero or
// below, or a fraction of a whole unit), "errors.serialsCount", "errors.serialNotInStock",
// "errors.serialInvalid" (the same unit twice).
Result<std::vector<StockPortion>> plan_stock_out(db::Db& db, const StockOutLine& line, std::int64_t warehouse_id);

// Batches with stock in the warehouse, those with an expiry date first (earliest first, lower id
// first among equal dates), then those without; batches that expired before `expiry_cutoff`
// ("YYYY-MM-DD") are passed over. What the batches do not cover becomes a last portion without
// batch, whose booking then decides whether there is stock for it. Zero or below: no portions.
Result<std::vector<StockPortion>> pick_batches_by_expiry(db::Db& db, std::int64_t variant_id, std::int64_t warehouse_id,
                                                         std::int64_t qty_milli,
                                                         const std::optional<std::string>& expiry_cutoff);

// The batch of incoming goods: the variant's batch with the same trimmed number and expiry date
// (an empty date counts as none), else a new one at `unit_cost_paisa`. None when the number is
// blank and no expiry date is given (a manufacturing date alone makes no batch).
Result<std::optional<std::int64_t>> find_or_create_batch(db::Db& db, std::int64_t variant_id,
                                                         const std::string& batch_no,
                                                         const std::optional<std::string>& mfg_date,
                                                         const std::optional<std::string>& expiry_date,
                                                         std::int64_t unit_cost_paisa, const std::string& at);

// The typed serials trimmed of white space, blank entries dropped; case and duplicates kept.
std::vector<std::string> clean_serials(const std::vector<std::string>& serials);

}  // namespace tdm::stock
