// The stock screen's two lists: every variant of a stock product with its stock, damaged count
// and value (the stock list), and one variant's movements newest first (the stock log).
//
// Both read only. Quantities are summed from stock_levels (all warehouses, or one), so they agree
// with the movement log by the stock engine's invariant.
// REQUIRES (all): connection locked for the whole call, so the total and the page are read with no
// write in between.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/page.h"
#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

struct StockFilter {
    std::string q;  // trimmed; empty: no search
    std::optional<std::int64_t> warehouseId;
    bool lowStock = false;
    bool negative = false;
    std::optional<std::int64_t> limit;
    std::optional<std::int64_t> offset;
};
TDM_DOCS(StockFilter, "", {"warehouseId", "`None` = all warehouses together."},
         {"lowStock", "At or below the reorder point."}, {"negative", "Below zero (sold at zero stock)."})
TDM_RECORD(StockFilter, q, warehouseId, lowStock, negative, limit, offset)

struct StockRow {
    std::int64_t variantId = 0;
    std::int64_t productId = 0;
    std::string name;
    std::string name2;
    std::string code;  // the variant's SKU, else the product's code
    std::optional<std::string> unitCode;
    bool isFractional = false;
    std::int64_t qtyMilli = 0;  // may be below zero
    std::int64_t damagedMilli = 0;
    std::int64_t costPaisa = 0;
    std::int64_t valuePaisa = 0;  // filled by the stock service
    std::int64_t retailPricePaisa = 0;
    std::int64_t reorderPointMilli = 0;
    bool hasBatches = false;
    bool isSerialized = false;
    std::optional<std::string> opensFrom;
    std::optional<std::int64_t> packQtyMilli;
};
TDM_DOCS(StockRow, "", {"valuePaisa", "qty × cost (positive stock only)."},
         {"opensFrom", "A loose product that is opened from a pack."})
TDM_RECORD(StockRow, variantId, productId, name, name2, code, unitCode, isFractional, qtyMilli, damagedMilli, costPaisa,
           valuePaisa, retailPricePaisa, reorderPointMilli, hasBatches, isSerialized, opensFrom, packQtyMilli)

struct LogRow {
    std::int64_t id = 0;
    std::string at;
    std::string businessDate;
    std::string warehouse;
    std::string kind;
    std::int64_t qtyMilli = 0;
    std::int64_t balanceAfterMilli = 0;
    std::int64_t unitCostPaisa = 0;
    std::optional<std::string> batchNo;
    std::optional<std::string> serial;
    std::optional<std::string> reference;
    std::string sourceType;
    std::optional<std::int64_t> sourceId;
    std::string reason;
    std::optional<std::string> userName;
};
TDM_DOCS(LogRow, "", {"reference", "Invoice, purchase order, transfer or credit note number."})
TDM_RECORD(LogRow, id, at, businessDate, warehouse, kind, qtyMilli, balanceAfterMilli, unitCostPaisa, batchNo, serial,
           reference, sourceType, sourceId, reason, userName)

// Live variants of live stock products (inactive ones included), by product name ignoring ASCII
// case, then variant id. The search matches a name or second name containing the text, or a
// product code or SKU equal to it ignoring ASCII case, or a barcode equal to it exactly. Pages
// of 100 by default, 1 to 500. The value is left 0: services/stock/stock_value.h fills it.
Result<Page<StockRow>> list_stock(db::Db& db, const StockFilter& filter);

// The variant's movements, of one warehouse or all, by log id newest first; pages as above. A
// variant without movements (or without a row) gives an empty page.
Result<Page<LogRow>> stock_log(db::Db& db, std::int64_t variant_id, std::optional<std::int64_t> warehouse_id,
                               std::optional<std::int64_t> limit, std::optional<std::int64_t> offset);

}  // namespace tdm::repo
