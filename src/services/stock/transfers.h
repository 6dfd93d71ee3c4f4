// Moving stock between this shop's warehouses, and what all three kinds of transfer share: the
// operator's input records, the numbered header, and the item rows.
//
// Invariants:
//  1. Every transfer kind ("internal", "branch_out", "branch_in") takes its number from one
//     series, "TR-{YY}{MM}-{SEQ:5}", inside the creating transaction.
//  2. One item row per portion the stock engine planned (a line over two batches gives two rows);
//     a batch is never copied: its stock moves from the source level to the destination level.
//  3. An internal transfer leaves the variants' average costs as they were.
// REQUIRES (all): connection locked, inside the caller's write transaction; a failure leaves the
// caller to roll everything back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::stock {

// One line of a transfer the operator enters.
struct TransferLine {
    std::int64_t variantId = 0;
    std::optional<std::int64_t> batchId;
    std::int64_t qtyMilli = 0;
    std::vector<std::string> serials;
};
TDM_DOCS(TransferLine, "", {"batchId", "A specific batch; `None` = earliest expiry first."})
TDM_OPTIONAL_KEYS(TransferLine, "serials")
TDM_RECORD(TransferLine, variantId, batchId, qtyMilli, serials)

// A transfer the operator enters: between two of this shop's warehouses, or out of one warehouse
// to another branch.
struct TransferInput {
    std::optional<std::int64_t> fromWarehouseId;
    std::optional<std::int64_t> toWarehouseId;
    std::vector<TransferLine> lines;
    std::string notes;
};
TDM_DOCS(TransferInput, "", {"toWarehouseId", "Internal transfers only."})
TDM_RECORD(TransferInput, fromWarehouseId, toWarehouseId, lines, notes)

// Who books a transfer, and when.
struct TransferContext {
    std::string at;            // the command's instant text
    std::string businessDate;  // the command's business date
    std::int64_t userId = 0;
};

struct NewTransfer {
    std::string kind;  // "internal", "branch_out" or "branch_in"
    std::optional<std::int64_t> fromWarehouseId;
    std::optional<std::int64_t> toWarehouseId;
    std::string branchName;
    std::optional<std::string> fileId;
    std::string notes;  // as typed: trimmed here, "errors.tooLong" above 300 characters
};
struct InsertedTransfer {
    std::int64_t id = 0;
    std::string transferNo;
    std::string notes;  // as stored: trimmed
};
// Numbers and inserts one header with status 'done'.
Result<InsertedTransfer> insert_transfer(db::Db& db, const NewTransfer& transfer, const TransferContext& ctx);

struct TransferEnds {
    std::int64_t from = 0;
    std::int64_t to = 0;
};
// The two warehouses of an internal transfer: each active (as active_warehouse), and two different
// ones ("errors.sameWarehouse", also when no destination is given).
Result<TransferEnds> internal_transfer_ends(db::Db& db, const TransferInput& input);

// Moves the input's lines from `from_warehouse` to `to_warehouse` under a new "internal" transfer,
// with its audit entry; answers the transfer's id. Refusals: "errors.noLines", "errors.tooLong",
// those of plan_stock_out, and "errors.outOfStock" when a portion takes more than its source holds.
// REQUIRES: both warehouses checked and different.
Result<std::int64_t> move_between_warehouses(db::Db& db, const TransferInput& input, std::int64_t from_warehouse,
                                             std::int64_t to_warehouse, const TransferContext& ctx);

}  // namespace tdm::stock
