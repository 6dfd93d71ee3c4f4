// Stock adjustments: correcting one stock level (a variant in a warehouse, in one batch or
// without batch) by adding, removing, counting, damaging, disposing of damaged goods or writing
// off, with a reason, serials kept in step for serialised goods, and one audit entry.
//
// Invariants:
//  1. The saleable quantity moves only through the stock engine, at the variant's current cost;
//     an adjustment never changes that cost.
//  2. The damaged count is apart from the quantity: `damage` moves goods out of the quantity into
//     it, `dispose_damaged` takes them out of it with no movement; no other mode touches it.
//  3. An outgoing plain movement may not take the level below zero; the serial path may (serials
//     in stock under another batch than the one adjusted).
// REQUIRES: connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"
#include "services/stock/booking.h"

namespace tdm::stock {

enum class AdjustMode { add, remove, count, damage, dispose_damaged, write_off };
TDM_DOCS(AdjustMode, "", {"add", "Found more / correction upwards."},
         {"remove", "Lost, used in the shop, correction downwards."},
         {"count", "Stock count: `qty_milli` is what was counted; the difference is booked."},
         {"damage", "Out of saleable stock into the damaged count."},
         {"dispose_damaged",
          "Damaged goods thrown away or sent back (the damaged count goes down; stock is unchanged)."},
         {"write_off", "Expired or unusable: out of stock for good."})
TDM_ENUM(AdjustMode, add, remove, count, damage, dispose_damaged, write_off)

struct AdjustInput {
    std::int64_t variantId = 0;
    std::optional<std::int64_t> warehouseId;  // none: the main warehouse
    std::optional<std::int64_t> batchId;      // none: the stock without batch
    AdjustMode mode = AdjustMode::count;
    std::int64_t qtyMilli = 0;  // for a count, what was counted
    std::string reason;
    std::vector<std::string> serials;  // as typed
};
TDM_DOCS(AdjustInput, "", {"serials", "Serialised items: the serials added or taken out."})
TDM_OPTIONAL_KEYS(AdjustInput, "serials")
TDM_RECORD(AdjustInput, variantId, warehouseId, batchId, mode, qtyMilli, reason, serials)

struct AdjustResult {
    std::int64_t qtyMilli = 0;
    std::int64_t damagedMilli = 0;
    std::int64_t changeMilli = 0;
};
TDM_DOCS(AdjustResult, "", {"qtyMilli", "Stock at that level afterwards."},
         {"changeMilli", "What was booked (Count: the difference)."})
TDM_RECORD(AdjustResult, qtyMilli, damagedMilli, changeMilli)

// Books the adjustment and its audit entry ("adjust", entity "stock", the variant). `reason` is
// the checked, trimmed reason. Validation keys: productGone, warehouse, batchGone, quantity,
// wholeUnits, damagedQuantity, serialsCount, serialInvalid, serialInStock, serialNotInStock,
// outOfStock.
Result<AdjustResult> adjust_stock(db::Db& db, const AdjustInput& input, const std::string& reason,
                                  const Booking& booking);

}  // namespace tdm::stock
