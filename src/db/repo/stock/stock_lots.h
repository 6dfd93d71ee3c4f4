// Where batch-tracked and serialised stock is: batches in stock per warehouse with their expiry,
// the serials of a variant in stock in one warehouse, and a serial's history (bought on which
// order, sold on which invoice). Reads only; stock that exists is shown whatever the product's
// or variant's active or deleted state.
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

struct BatchFilter {
    std::optional<std::int64_t> variantId;
    std::optional<std::int64_t> expiringWithinDays;  // 0..3650 after clamping; expired ones included
    std::optional<std::int64_t> warehouseId;
};
TDM_DOCS(BatchFilter, "", {"expiringWithinDays", "Expiring within this many days (expired ones included)."})
TDM_RECORD(BatchFilter, variantId, expiringWithinDays, warehouseId)

// One batch in one warehouse.
struct BatchRow {
    std::int64_t batchId = 0;
    std::int64_t variantId = 0;
    std::string name;
    std::string code;  // the variant's SKU, else the product's code
    std::string batchNo;
    std::optional<std::string> mfgDate;
    std::optional<std::string> expiryDate;
    std::int64_t warehouseId = 0;
    std::string warehouse;
    std::int64_t qtyMilli = 0;  // always above zero
    std::int64_t costPaisa = 0;
    bool expired = false;  // an expiry date before today; a batch expiring today is not yet expired
};
TDM_RECORD(BatchRow, batchId, variantId, name, code, batchNo, mfgDate, expiryDate, warehouseId, warehouse, qtyMilli,
           costPaisa, expired)

struct SerialRow {
    std::int64_t id = 0;
    std::string serial;  // as entered
    std::int64_t variantId = 0;
    std::string name;
    std::string status;
    std::optional<std::string> warehouse;
    std::optional<std::string> poNo;
    std::optional<std::string> supplier;
    std::optional<std::string> receivedDate;
    std::optional<std::int64_t> invoiceId;
    std::optional<std::string> invoiceNo;
    std::optional<std::string> soldDate;
    std::optional<std::string> customer;  // null when unsold or sold to a walk-in customer
    std::int64_t warrantyMonths = 0;
};
TDM_RECORD(SerialRow, id, serial, variantId, name, status, warehouse, poNo, supplier, receivedDate, invoiceId,
           invoiceNo, soldDate, customer, warrantyMonths)

// Levels in a batch with stock above zero: dated batches first, earliest first, then undated
// ones; then by product name. With `expiringWithinDays` only batches expiring at most that many
// days after `today` ("YYYY-MM-DD"), the expired ones included and undated ones left out.
Result<std::vector<BatchRow>> list_batch_rows(db::Db& db, const BatchFilter& filter, const std::string& today);

// The serials of the variant in stock in the warehouse as entered, oldest first, at most 500.
Result<std::vector<std::string>> serials_in_stock(db::Db& db, std::int64_t variant_id, std::int64_t warehouse_id);

// Serials whose key contains `key` (only A-Z and 0-9), every status: an exact key first, then
// newest first; at most 50.
Result<std::vector<SerialRow>> find_serial_rows(db::Db& db, const std::string& key);

}  // namespace tdm::repo
