// What unit conversion reads: the stored conversion rows (a product's own and the shop-wide
// ones), a unit's code, name and fractional flag, the shop's active units, and a product's base
// unit and main retail price. Reads only; walking the rows into factors is services/stock/units.h.
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// One stored conversion row, walkable both ways: 1 from-unit = factorMilli / 1000 to-units.
struct ConversionEdge {
    std::int64_t fromUnitId = 0;
    std::int64_t toUnitId = 0;
    std::int64_t factorMilli = 0;
};

// A product's own pack row (the product editor's purchase unit): `factorMilli` base milli-units in
// one `unitId`; its own price when `salePricePaisa` is set.
struct PackUnit {
    std::int64_t unitId = 0;
    std::int64_t factorMilli = 0;
    bool sellable = false;
    std::optional<std::int64_t> salePricePaisa;
};

struct UnitInfo {
    std::string code;
    std::string name;
    bool isFractional = false;
};

// The product's own rows first (by id), then the shop-wide rows (by id). Without a product only
// the shop-wide rows.
Result<std::vector<ConversionEdge>> conversion_edges(db::Db& db, std::optional<std::int64_t> product_id);
// The product's pack rows that point at `base_unit_id`, by factor and then id.
Result<std::vector<PackUnit>> product_pack_rows(db::Db& db, std::int64_t product_id, std::int64_t base_unit_id);
// The unit, active or not; none when no unit has the id.
Result<std::optional<UnitInfo>> find_unit_info(db::Db& db, std::int64_t unit_id);
// The product's base (stock) unit, deleted or not; none when the product is missing or has none.
Result<std::optional<std::int64_t>> product_base_unit(db::Db& db, std::int64_t product_id);
// The retail price of a live product's default variant; none when there is no such variant.
Result<std::optional<std::int64_t>> main_variant_retail_price(db::Db& db, std::int64_t product_id);
// Ids of the active units, ascending.
Result<std::vector<std::int64_t>> active_unit_ids(db::Db& db);

}  // namespace tdm::repo
