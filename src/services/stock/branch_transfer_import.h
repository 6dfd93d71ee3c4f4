// Receiving goods from another branch: matching the lines of a branch stock-transfer file to this
// shop's products, and booking the file in once under a "branch_in" transfer.
//
// Invariants:
//  1. A file is received at most once (its file id among this shop's "branch_in" transfers); a
//     failed import leaves nothing, so the same file can be imported once its cause is removed.
//  2. Nothing is booked while any line lacks a local product.
//  3. Each line moves the variant's average cost towards the sender's unit cost before its stock
//     comes in, so the average weighs what was held before the line (earlier lines included).
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"
#include "services/stock/branch_transfer_file.h"
#include "services/stock/transfers.h"

namespace tdm::stock {

// One line of the preview shown before a branch stock-transfer file is imported: the file's line
// and the product it matches in this shop.
struct TransferPreviewLine {
    FileLine line;
    std::optional<std::int64_t> variantId;
    std::optional<std::string> localName;  // null exactly when variantId is
};
TDM_DOCS(TransferPreviewLine, "", {"variantId", "The matching product here, by code then barcode."})
TDM_RECORD(TransferPreviewLine, line, variantId, localName)

struct TransferPreview {
    std::string fileId;
    std::string fromShop;
    std::string toBranch;
    std::string transferNo;    // the sender's number
    std::string businessDate;  // the sender's date
    std::vector<TransferPreviewLine> lines;
    std::int64_t missing = 0;  // lines without a local product
    bool alreadyImported = false;
};
TDM_RECORD(TransferPreview, fileId, fromShop, toBranch, transferNo, businessDate, lines, missing, alreadyImported)

// Reads only.
Result<TransferPreview> build_transfer_preview(db::Db& db, const TransferFile& file);

// Books the file into `warehouse_id` (none: the main warehouse) with its audit entry; answers the
// new transfer's id. REQUIRES: connection locked, inside the caller's write transaction; `file`
// came through read_transfer_file, which judged its values. Refusals: "errors.transferImported",
// "errors.transferMissing", "errors.warehouse", "errors.tooLong", "errors.productGone",
// "errors.serialsCount", "errors.serialInvalid" (a serial with no letters or digits),
// "errors.serialInStock".
Result<std::int64_t> receive_from_branch(db::Db& db, const TransferFile& file, std::optional<std::int64_t> warehouse_id,
                                         const TransferContext& ctx);

}  // namespace tdm::stock
