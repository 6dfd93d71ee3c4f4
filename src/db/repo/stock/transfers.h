// The stock transfer store: transfer headers and their item rows, the one view of a transfer the
// lists show, and what a branch file line needs of this shop's products.
//
// Invariants:
//  1. Internal moves, branch exports and branch imports share one header table and one item
//     table; a header is written complete (status 'done') and never edited here.
//  2. At most one "branch_in" header per file id (unique index idx_stock_transfers_file); the
//     exporting shop's own "branch_out" row of a file does not count as having received it.
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// One transfer as the list of transfers shows it.
struct TransferRow {
    std::int64_t id = 0;
    std::string transferNo;
    std::string kind;  // "internal", "branch_out" or "branch_in"
    std::optional<std::string> fromWarehouse;
    std::optional<std::string> toWarehouse;
    std::string branchName;
    std::string businessDate;
    std::int64_t items = 0;
    std::int64_t qtyMilli = 0;
    std::string notes;
};
TDM_RECORD(TransferRow, id, transferNo, kind, fromWarehouse, toWarehouse, branchName, businessDate, items, qtyMilli,
           notes)

struct TransferHeader {
    std::string uuid;
    std::string transferNo;
    std::int64_t seq = 0;
    std::string kind;
    std::optional<std::int64_t> fromWarehouseId;
    std::optional<std::int64_t> toWarehouseId;
    std::string branchName;
    std::optional<std::string> fileId;
    std::string businessDate;
    std::string notes;
};
// Inserts the header with status 'done', created and updated at `at` by `user_id`; answers its id.
Result<std::int64_t> insert_transfer_header(db::Db& db, const TransferHeader& header, const std::string& at,
                                            std::int64_t user_id);

struct TransferItem {
    std::int64_t transferId = 0;
    std::int64_t variantId = 0;
    std::optional<std::int64_t> batchId;
    std::int64_t qtyMilli = 0;
    std::int64_t unitCostPaisa = 0;
    std::string serialsJson;  // a JSON array as text
};
Result<void> insert_transfer_item(db::Db& db, const TransferItem& item);

// The transfer by id; a missing one is a database fault (callers read back what they wrote).
Result<TransferRow> load_transfer_row(db::Db& db, std::int64_t transfer_id);
// The newest `limit` transfers of every kind, highest id first.
Result<std::vector<TransferRow>> latest_transfer_rows(db::Db& db, std::int64_t limit);

// Whether this shop already booked a branch file in.
Result<bool> branch_file_imported(db::Db& db, const std::string& file_id);

// What a file line carries of a variant; a missing variant is a database fault.
struct TransferProduct {
    std::string code;  // the product's code
    std::string barcode;
    std::string name;
    std::int64_t costPaisa = 0;
};
Result<TransferProduct> load_transfer_product(db::Db& db, std::int64_t variant_id);

// The local variant a file line names, with its product's name: a stock product's live variant
// whose product code or SKU equals `code` (ASCII case ignored) or whose barcode equals `barcode`
// exactly; a product-code match first, then the default variant. Empty texts match nothing.
struct LocalMatch {
    std::int64_t variantId = 0;
    std::string name;
};
Result<std::optional<LocalMatch>> match_file_line(db::Db& db, const std::string& code, const std::string& barcode);

}  // namespace tdm::repo
