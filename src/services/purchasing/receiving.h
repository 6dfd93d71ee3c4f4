// Goods arriving against a purchase order: quantities in purchase units converted with the
// item's stored factor, the weighted-average cost, selling prices and their history, batches,
// serial numbers, stock movements, and the order's new status.
//
// Invariants: an item's received quantity never exceeds its ordered quantity; stock moves in
// base units (received x factor / 1000) at the line's own unit cost (price x 1000 / factor), the
// order's discount and charges never spread over the lines; the item's cost and retail snapshot
// is taken at its first receipt only.
// REQUIRES (all): connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::purchasing {

struct ReceiveLine {
    std::int64_t poItemId = 0;
    std::int64_t qtyMilli = 0;
    std::string batchNo;
    std::optional<std::string> mfgDate;
    std::optional<std::string> expiryDate;
    std::vector<std::string> serials;
};
TDM_DOCS(ReceiveLine, "", {"qtyMilli", "In purchase units."})
TDM_OPTIONAL_KEYS(ReceiveLine, "serials")
TDM_RECORD(ReceiveLine, poItemId, qtyMilli, batchNo, mfgDate, expiryDate, serials)

struct Receipt {
    std::int64_t poId = 0;
    std::int64_t warehouseId = 0;
    std::int64_t userId = 0;
    std::string now;
    std::string businessDate;
};

// Books the lines (a line of 0 is skipped unread) and sets the order's status: "received" when
// `close` or nothing is outstanding, else "partial" once anything has come. Checks neither the
// order's status, the day nor the user. Errors: "errors.nothingReceived", "errors.receiveQuantity",
// "errors.productGone", "errors.wholeUnits", "errors.dateFormat", "errors.duplicateLine" (a batch
// number another item of the same variant on the order already has), "errors.serialsCount",
// "errors.serialInvalid", "errors.serialInStock".
Result<void> receive_goods(db::Db& db, const Receipt& receipt, const std::vector<ReceiveLine>& lines, bool close);

// One price-history row of a change made by receiving the order.
Result<void> record_purchase_price_change(db::Db& db, std::int64_t variant_id, std::string_view field,
                                          std::int64_t old_paisa, std::int64_t new_paisa, std::int64_t po_id,
                                          const std::string& now, std::int64_t user_id);

}  // namespace tdm::purchasing
