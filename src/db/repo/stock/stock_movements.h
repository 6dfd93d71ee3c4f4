// The rows the stock engine (services/stock/stock.h) writes and reads: a level per key (variant,
// warehouse, COALESCE(batch, 0)), the append-only movement log, what moving a variant's stock must
// know of it, and the variant's average cost.
//
// Invariants:
//  1. A level and its log row are written by the engine together, in the caller's transaction;
//     nothing here keeps them in step by itself.
//  2. Log rows are only appended (the table's triggers refuse UPDATE and DELETE).
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

struct StockLevelRow {
    std::int64_t id = 0;
    std::int64_t qty_milli = 0;
};

// The level row of (variant, warehouse, batch or none), when there is one.
Result<std::optional<StockLevelRow>> find_stock_level(db::Db& db, std::int64_t variant_id, std::int64_t warehouse_id,
                                                      std::optional<std::int64_t> batch_id);
Result<void> set_stock_level_qty(db::Db& db, std::int64_t level_id, std::int64_t qty_milli, const std::string& at);
Result<void> insert_stock_level(db::Db& db, std::int64_t variant_id, std::int64_t warehouse_id,
                                std::optional<std::int64_t> batch_id, std::int64_t qty_milli, const std::string& at);

// One row of inventory_log as it is appended; kind and source_type in their stored texts. The
// texts it views must outlive the call.
struct InventoryLogEntry {
    std::string uuid;
    std::string_view at;
    std::string_view business_date;
    std::int64_t variant_id = 0;
    std::int64_t warehouse_id = 0;
    std::optional<std::int64_t> batch_id;
    std::optional<std::int64_t> serial_id;
    std::string_view kind;
    std::int64_t qty_milli = 0;
    std::int64_t unit_cost_paisa = 0;
    std::int64_t balance_after_milli = 0;
    std::string_view source_type;
    std::optional<std::int64_t> source_id;
    std::string_view reason;
    std::int64_t user_id = 0;
};
Result<void> append_inventory_log(db::Db& db, const InventoryLogEntry& entry);

// What a stock operation reads of a live variant and its live product.
struct VariantStockRow {
    std::int64_t product_id = 0;
    std::optional<std::int64_t> unit_id;
    bool is_fractional = false;  // false when the product has no unit
    bool has_batches = false;
    bool is_serialized = false;
    std::string kind;  // the product's kind: "stock", "service", "package" or "membership"
};
// None when the variant or its product is missing or deleted.
Result<std::optional<VariantStockRow>> find_variant_stock_row(db::Db& db, std::int64_t variant_id);

// The variant's stored cost, deleted or not; none when no variant has the id.
Result<std::optional<std::int64_t>> find_variant_cost(db::Db& db, std::int64_t variant_id);
Result<void> set_variant_cost(db::Db& db, std::int64_t variant_id, std::int64_t cost_paisa, const std::string& at);
// The sum of the variant's levels over every warehouse and batch; 0 without levels.
Result<std::int64_t> variant_stock_on_hand(db::Db& db, std::int64_t variant_id);

// The net of one (variant, warehouse, batch, serial) group of a document's movements.
struct NetMovement {
    std::int64_t variant_id = 0;
    std::int64_t warehouse_id = 0;
    std::optional<std::int64_t> batch_id;
    std::optional<std::int64_t> serial_id;
    std::int64_t net_milli = 0;  // never 0
};
// The groups of the source's movements whose net is not zero, in the order of each group's first
// movement.
Result<std::vector<NetMovement>> source_net_movements(db::Db& db, std::string_view source_type, std::int64_t source_id);
// The unit cost of the source's newest movement of the variant; none without one.
Result<std::optional<std::int64_t>> source_newest_unit_cost(db::Db& db, std::string_view source_type,
                                                            std::int64_t source_id, std::int64_t variant_id);

}  // namespace tdm::repo
