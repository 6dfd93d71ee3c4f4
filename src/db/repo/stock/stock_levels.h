// What stock adjustments and pack openings read of a stock level and a variant, and the one
// column of a level they write themselves: the damaged count. The saleable quantity of a level
// moves only through the stock engine (services/stock/stock.h).
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

struct LevelCounts {
    std::int64_t qty_milli = 0;
    std::int64_t damaged_milli = 0;
};

// The level of (variant, warehouse, batch or none); both 0 when it has no row.
Result<LevelCounts> read_stock_level(db::Db& db, std::int64_t variant_id, std::int64_t warehouse_id,
                                     std::optional<std::int64_t> batch_id);

// Adds `delta_milli` to the level's damaged count, and stamps its updated_at when `at` is given.
// A level without a row is left as it is.
Result<void> add_damaged(db::Db& db, std::int64_t variant_id, std::int64_t warehouse_id,
                         std::optional<std::int64_t> batch_id, std::int64_t delta_milli,
                         const std::optional<std::string>& at);

// The variant's stored weighted-average cost per base unit, deleted or not; a database error
// when no variant has the id.
Result<std::int64_t> variant_cost(db::Db& db, std::int64_t variant_id);

// The sum of the variant's levels in the warehouse (every batch and none); 0 without levels.
Result<std::int64_t> variant_stock_in_warehouse(db::Db& db, std::int64_t variant_id, std::int64_t warehouse_id);

// What opening a pack reads of a loose variant's live product: the pack product it opens from and
// how many loose base units one pack gives; both none for a product that is no loose item.
struct PackLink {
    std::optional<std::int64_t> pack_product_id;
    std::optional<std::int64_t> pack_qty_milli;
};
// None when the variant is missing or its product is deleted. The variant's own deleted mark is
// not looked at: a loose row the screen still shows can be opened into as long as its product lives.
Result<std::optional<PackLink>> find_pack_link(db::Db& db, std::int64_t loose_variant_id);
// The product's live default variant, if any.
Result<std::optional<std::int64_t>> default_variant_of(db::Db& db, std::int64_t product_id);

// Whether the batch exists and belongs to the variant.
Result<bool> batch_of_variant(db::Db& db, std::int64_t batch_id, std::int64_t variant_id);

}  // namespace tdm::repo
