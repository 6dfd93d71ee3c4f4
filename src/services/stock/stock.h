// The stock engine: the movement log and the levels it projects, what a stock operation must
// know of a variant, the average purchase cost, and undoing a document's movements.
//
// Invariants:
//  1. For every key (variant, warehouse, COALESCE(batch, 0)) the level's qty_milli equals the sum
//     of the log's qty_milli at that key: apply_stock_movement is the only function that moves
//     stock, and it writes the level and its log row together.
//  2. The log is append-only (its triggers refuse UPDATE and DELETE): a document's stock effect is
//     undone by booking the opposite of its net movements, never by removing rows.
//  3. Only an outgoing movement that would leave its level below zero can be refused, and only
//     when the caller does not allow negative stock.
// REQUIRES (all): connection locked; all but load_stock_facts (which a purchase order's line check
// reads outside one) run in the caller's write transaction; nothing here opens a transaction, so a
// failure rolls back with the caller's whole operation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::stock {

enum class MovementKind {
    opening,
    sale,
    sale_reversal,
    purchase,
    purchase_reversal,
    return_in,
    return_out,
    buyback,
    adjustment,
    damage,
    transfer_in,
    transfer_out,
    open_pack_in,
    open_pack_out,
    supply_use,
    write_off,
    job_card_issue,
};
std::string_view to_text(MovementKind kind);

// The kind of document behind a movement, and what source_id points to.
enum class SourceType {
    invoice,          // invoices.id
    purchase,         // purchase_orders.id
    transfer,         // stock_transfers.id
    credit_note,      // returns.id; stored as "return"
    supplier_return,  // supplier_returns.id
    open_pack,        // no id
    adjustment,       // no id
};
std::string_view to_text(SourceType source);

struct StockMovement {
    std::int64_t variant_id = 0;
    std::int64_t warehouse_id = 0;
    std::optional<std::int64_t> batch_id;   // none: the stock held outside batches
    std::optional<std::int64_t> serial_id;  // serialised goods move 1000 milli-units per serial
    MovementKind kind = MovementKind::adjustment;
    std::int64_t qty_milli = 0;  // above zero in, below zero out
    std::int64_t unit_cost_paisa = 0;
    SourceType source_type = SourceType::adjustment;
    std::optional<std::int64_t> source_id;
    std::string reason;
    std::int64_t user_id = 0;
    std::string at;             // the command's instant text
    std::string business_date;  // the command's business date
};

// Books one movement: moves its level and appends its log row. Answers the level after it.
// "errors.outOfStock" (nothing written) when the movement takes stock out, the level would end
// below zero and `allow_negative` is not set.
// REQUIRES: inside the caller's write transaction.
Result<std::int64_t> apply_stock_movement(db::Db& db, const StockMovement& movement, bool allow_negative);

struct StockFacts {
    std::int64_t product_id = 0;
    std::optional<std::int64_t> unit_id;  // the product's base (stock) unit
    bool is_fractional = false;           // false when the product has no unit
    bool has_batches = false;
    bool is_serialized = false;
};

// "errors.productGone" when the variant or its product is missing or deleted, or the product is
// not a stock product (services, packages and memberships never move stock).
Result<StockFacts> load_stock_facts(db::Db& db, std::int64_t variant_id);

// Keeps the variant's cost_paisa the weighted average over the stock on hand (all warehouses and
// batches) when goods come in at a known unit cost; with no positive stock, no old cost or no
// incoming quantity the new cost is simply the incoming one. Call it before booking the incoming
// movement. Answers the new cost.
// REQUIRES: inside the caller's write transaction.
Result<std::int64_t> update_variant_cost(db::Db& db, std::int64_t variant_id, std::int64_t qty_milli,
                                         std::int64_t unit_cost_paisa, const std::string& at);

// Undoes what a document still holds in stock: books, with negative stock allowed, the opposite
// of the net of each (variant, warehouse, batch, serial) group of its movements, under the same
// source, in the order of each group's first movement. A second call books nothing.
// REQUIRES: inside the caller's write transaction.
Result<void> reverse_source_movements(db::Db& db, SourceType source_type, std::int64_t source_id, MovementKind kind,
                                      const std::string& reason, std::int64_t user_id, const std::string& at,
                                      const std::string& business_date);

}  // namespace tdm::stock
