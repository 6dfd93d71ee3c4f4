// Goods sent back to a supplier on a numbered debit note: stock out of one warehouse (serial
// units, a chosen batch, or earliest expiry first), each portion credited at a unit cost, the
// note's total taken off what the shop owes.
// REQUIRES: connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/purchasing/purchases_returns.h"

namespace tdm::purchasing {

struct SupplierReturnLine {
    std::int64_t variantId = 0;
    std::optional<std::int64_t> batchId;
    std::int64_t qtyMilli = 0;
    std::optional<std::int64_t> unitCostPaisa;
    std::vector<std::string> serials;
};
TDM_DOCS(SupplierReturnLine, "", {"batchId", "`None` = earliest expiry first."},
         {"qtyMilli", "In the product's own unit."}, {"unitCostPaisa", "Credited per unit; `None` = the item's cost."})
TDM_OPTIONAL_KEYS(SupplierReturnLine, "serials")
TDM_RECORD(SupplierReturnLine, variantId, batchId, qtyMilli, unitCostPaisa, serials)

struct SupplierReturnInput {
    std::int64_t supplierId = 0;
    std::optional<std::int64_t> warehouseId;
    std::vector<SupplierReturnLine> lines;
    std::string reason;
};
TDM_RECORD(SupplierReturnInput, supplierId, warehouseId, lines, reason)

struct ReturnContext {
    std::string reason;  // already checked and trimmed
    std::int64_t userId = 0;
    std::string now;
    std::string businessDate;
};

// Books the note and its stock, recomputes the supplier's balance, writes one "return" audit entry
// on the supplier and answers the note's view. Errors in order:
// "errors.supplierGone", "errors.noLines", "errors.warehouse" (or module_off), then per line "errors.priceNegative",
// "errors.amountTooLarge" (a unit cost past money::kLargestEntryPaisa), the stock plan's errors, "errors.outOfStock" (a
// return never takes a level below zero) and "errors.amountTooLarge" (a line amount past the same bound).
Result<repo::SupplierReturnView> book_supplier_return(db::Db& db, const SupplierReturnInput& input,
                                                      const ReturnContext& context);

}  // namespace tdm::purchasing
