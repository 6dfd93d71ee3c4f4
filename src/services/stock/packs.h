// Opening packs: a number of packs of the pack product leaves its stock (unexpired batches
// earliest expiry first, then the stock without batch) and the loose units they hold enter the
// loose variant's stock without batch, at the pack's cost spread over its loose units, which also
// feeds the loose variant's weighted-average cost. One audit entry names the loose variant.
//
// A loose product points at its pack product (parent_product_id) and says how many loose base
// units one pack holds (pack_qty_milli); the pack variant is the pack product's default variant.
// REQUIRES: connection locked, inside the caller's write transaction (with the "loose_units" module
// gate passed).
#pragma once

#include <cstdint>
#include <optional>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"
#include "services/stock/booking.h"

namespace tdm::stock {

struct OpenPackInput {
    std::int64_t looseVariantId = 0;
    std::int64_t packsMilli = 0;  // 1000 = one pack
    std::optional<std::int64_t> warehouseId;
};
TDM_DOCS(OpenPackInput, "",
         {"looseVariantId", "The loose product's variant (litres, pieces); its pack is the product it opens from."},
         {"packsMilli", "How many packs (drums, cartons) to open."})
TDM_RECORD(OpenPackInput, looseVariantId, packsMilli, warehouseId)

struct OpenPackResult {
    std::int64_t packLeftMilli = 0;  // the pack variant's stock left in the warehouse
    std::int64_t looseNowMilli = 0;  // the loose stock without batch there, after the opening
    std::int64_t looseCostPaisa = 0;
};
TDM_DOCS(OpenPackResult, "", {"looseCostPaisa", "Cost of one loose unit from this pack."})
TDM_RECORD(OpenPackResult, packLeftMilli, looseNowMilli, looseCostPaisa)

// Validation keys: productGone, notALooseItem, quantity (also for packs that would give no whole
// milli-unit of loose stock), warehouse, outOfStock.
Result<OpenPackResult> open_pack(db::Db& db, const OpenPackInput& input, const Booking& booking);

}  // namespace tdm::stock
