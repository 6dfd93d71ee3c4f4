// The debit-note store: goods sent back to a supplier, one row per note and one per portion of
// stock taken. A note is written once and never changed afterwards.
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

struct SupplierReturnItem {
    std::string name;
    std::int64_t qtyMilli = 0;
    std::int64_t unitCostPaisa = 0;
    std::int64_t totalPaisa = 0;
    std::optional<std::string> batchNo;
    std::optional<std::string> serial;
};
TDM_RECORD(SupplierReturnItem, name, qtyMilli, unitCostPaisa, totalPaisa, batchNo, serial)

struct SupplierReturnView {
    std::int64_t id = 0;
    std::string returnNo;
    std::string supplier;
    std::string businessDate;
    std::int64_t totalPaisa = 0;
    std::string reason;
    std::vector<SupplierReturnItem> items;
};
TDM_RECORD(SupplierReturnView, id, returnNo, supplier, businessDate, totalPaisa, reason, items)

struct SupplierReturnHeader {
    std::string returnNo;
    std::int64_t seq = 0;
    std::int64_t supplierId = 0;
    std::int64_t warehouseId = 0;
    std::string businessDate;
    std::string reason;
};
// Written with a total of 0; set_supplier_return_total stores the sum once the items are in.
Result<std::int64_t> insert_supplier_return(db::Db& db, const SupplierReturnHeader& h, std::int64_t user_id,
                                            const std::string& now);
struct SupplierReturnItemRow {
    std::int64_t variantId = 0;
    std::optional<std::int64_t> batchId;
    std::optional<std::int64_t> serialId;
    std::int64_t qtyMilli = 0;
    std::int64_t unitCostPaisa = 0;
};
Result<void> insert_supplier_return_item(db::Db& db, std::int64_t return_id, const SupplierReturnItemRow& row);
Result<void> set_supplier_return_total(db::Db& db, std::int64_t return_id, std::int64_t total_paisa);
// The variant's cost_paisa; a missing variant row is a database error.
Result<std::int64_t> variant_cost_paisa(db::Db& db, std::int64_t variant_id);
// The stored note; a missing note is a database error.
Result<SupplierReturnView> load_supplier_return_view(db::Db& db, std::int64_t return_id);

}  // namespace tdm::repo
