// What the stock check reads and writes: every movement's and every level's quantity by key
// (variant, warehouse, batch with 0 for none), in no order, and a level set by its key. The
// check compares and repairs; the stock engine's invariant (levels equal the log's sums) is what
// it restores.
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

struct KeyedQuantity {
    std::int64_t variant_id = 0;
    std::int64_t warehouse_id = 0;
    std::int64_t batch_key = 0;  // the batch id, 0 for none (batch ids start at 1)
    std::int64_t qty_milli = 0;
};
// Called once per row; a failure stops the scan and is answered.
using KeyedQuantityVisitor = std::function<Result<void>(const KeyedQuantity&)>;

// Visits every inventory_log row: the whole log, so rows are visited, not collected.
Result<void> visit_logged_quantities(db::Db& db, const KeyedQuantityVisitor& visit);
// Visits every stock_levels row.
Result<void> visit_level_quantities(db::Db& db, const KeyedQuantityVisitor& visit);

// Sets the level of (variant, warehouse, batch or none); false when no level row has the key.
Result<bool> set_stock_level_by_key(db::Db& db, std::int64_t variant_id, std::int64_t warehouse_id,
                                    std::optional<std::int64_t> batch_id, std::int64_t qty_milli,
                                    const std::string& at);

}  // namespace tdm::repo
