// Unit conversion and unit choices: the one place that finds the factor between two units and
// the units a product can be bought or sold in, with their prices.
//
// A stored row of unit_conversions means 1 from-unit = factor_milli / 1000 to-units. A row with
// product_id NULL holds for every product (shop-wide); any other row is that product's own pack
// size and points at the product's base unit (products.unit_id), in which stock is counted.
//
// Invariants:
//  1. A factor comes from chains of at most three rows, each row walked either way. The chain
//     with the fewest rows wins; among equally short chains the first found wins, and at every
//     unit the product's own rows are tried before the shop-wide ones.
//  2. A chain's value is an exact fraction (128-bit, lowest terms after every step), rounded once
//     at the end to whole milli-units, halves away from zero. A result outside 1..INT64_MAX, or a
//     chain whose exact fraction does not fit in 128 bits, is "no factor".
//  3. unit_choices lists the base unit first (factor 1000, always sellable), then the product's
//     pack rows by factor and id, then (when asked) every active unit the shop-wide rows lead to
//     the base unit, by unit id. A unit already offered is not offered again as a shop unit.
//
// Callers: purchasing converts a purchase unit with convert_factor_milli(product, unit, base);
// the invoice engine takes unit_choices(product, variant retail price, false) and pairs them with
// discounted_unit_prices(choices, product_unit_conversions(product, base), variant discount).
//
// REQUIRES (every function that takes a Db): connection locked (the queries run in the caller's
// transaction when it has one). Nothing here writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/stock/unit_conversions.h"

namespace tdm::stock {

// One unit a product can be bought or sold in. `source` is "base", "product" (the product's own
// pack size) or "shop" (a shop-wide conversion).
struct UnitChoice {
    std::int64_t unitId = 0;
    std::string code;
    std::string name;
    bool isFractional = false;
    std::int64_t factorMilli = 1000;  // base milli-units in one of this unit
    std::string source;
    bool sellable = false;        // offered at the counter; the base unit always is
    std::int64_t pricePaisa = 0;  // own price of the pack, else base price x factor
};
TDM_RECORD(UnitChoice, unitId, code, name, isFractional, factorMilli, source, sellable, pricePaisa)

// The stored rows, as the unit store reads them.
using ConversionEdge = repo::ConversionEdge;
using PackUnit = repo::PackUnit;
using UnitInfo = repo::UnitInfo;

// A unit choice with the discounted price of one such unit, when there is one.
struct DiscountedChoice {
    UnitChoice choice;
    std::optional<std::int64_t> discountedPricePaisa;
};

// The product's own rows first (by id), then the shop-wide rows (by id): the search's tie-break.
// Without a product only the shop-wide rows are loaded.
Result<std::vector<ConversionEdge>> load_conversions(db::Db& db, std::optional<std::int64_t> product_id);

// 1 `from` = answer / 1000 `to`; none when no chain of at most three edges joins them. The same
// unit on both sides answers 1000 without looking at the edges. Edges with a factor below 1 are
// never walked.
std::optional<std::int64_t> find_conversion_path(const std::vector<ConversionEdge>& edges, std::int64_t from,
                                                 std::int64_t to);

// load_conversions + find_conversion_path.
Result<std::optional<std::int64_t>> convert_factor_milli(db::Db& db, std::optional<std::int64_t> product_id,
                                                         std::int64_t from, std::int64_t to);

// The product's pack rows that point at `base_unit_id`, by factor and then id.
Result<std::vector<PackUnit>> product_unit_conversions(db::Db& db, std::int64_t product_id, std::int64_t base_unit_id);

// Code, name and fractional flag of a unit, active or not. Validation "errors.saleUnit" when no
// unit has the id.
Result<UnitInfo> unit_info(db::Db& db, std::int64_t unit_id);

// The units the product is bought or sold in (see invariant 3), priced from `base_price_paisa`.
// A product that does not exist or has no base unit has no choices (an empty list). Fails as a
// whole on a database fault, on a unit that no longer exists ("errors.saleUnit"), and on a unit
// price that does not fit in 64 bits (internal).
Result<std::vector<UnitChoice>> unit_choices(db::Db& db, std::int64_t product_id, std::int64_t base_price_paisa,
                                             bool include_shop_units);

// The choices of a live product priced from its main (default) variant's retail price, shop-wide
// units included (the purchase screens). NotFound when the product does not exist, is deleted or
// has no default variant.
Result<std::vector<UnitChoice>> main_variant_unit_choices(db::Db& db, std::int64_t product_id);

// Each choice, in order, with its discounted price per unit: none when a pack row of that unit has
// its own price or when the variant has no discounted price; else the unit price of the discounted
// price and the choice's factor. Fails only when a price does not fit in 64 bits (internal).
Result<std::vector<DiscountedChoice>> discounted_unit_prices(const std::vector<UnitChoice>& choices,
                                                             const std::vector<PackUnit>& packs,
                                                             std::optional<std::int64_t> discounted_price_paisa);

// price x factor / 1000, rounded to the nearest paisa, halves away from zero; none when the
// result does not fit in 64 bits.
std::optional<std::int64_t> unit_price(std::int64_t price_paisa, std::int64_t factor_milli);

}  // namespace tdm::stock
