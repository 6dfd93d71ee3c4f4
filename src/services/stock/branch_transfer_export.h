// Sending goods to another branch: the goods leave one of this shop's warehouses under a
// "branch_out" transfer, and the branch stock-transfer file that carries them is built from the
// very portions booked, products named by code and barcode rather than by local ids.
//
// Invariants:
//  1. The file's lines are the booked portions merged by (code, barcode, batch number, expiry
//     date), in order of first appearance; a merged line keeps its first portion's name, cost and
//     manufacturing date.
//  2. Every exported serial is marked 'transferred' and keeps its warehouse.
// REQUIRES: connection locked, inside the caller's write transaction; the file itself is written
// by the caller (see branch_transfer_file.h) before it commits.
#pragma once

#include <cstdint>
#include <string>

#include "core/result.h"
#include "db/connection.h"
#include "services/stock/branch_transfer_file.h"
#include "services/stock/transfers.h"

namespace tdm::stock {

struct BranchExport {
    std::int64_t transferId = 0;
    TransferFile file;  // with its checksum
};

// Books the input's lines out of `from_warehouse` for `branch` (already trimmed and checked) and
// writes the audit entry. Refusals: "errors.noLines", "errors.tooLong", "errors.transferNeedsCode",
// those of plan_stock_out, "errors.outOfStock".
Result<BranchExport> send_to_branch(db::Db& db, const std::string& branch, const TransferInput& input,
                                    std::int64_t from_warehouse, const TransferContext& ctx);

}  // namespace tdm::stock
