/*
 * Converts between units and builds the list of units a product can be priced in. Conversions are
 * edges of a graph that find_conversion_path walks in both directions, holding exact fractions and
 * rounding only at the end. unit_choices puts the base unit first, then the product's packs, then
 * shop units that reach the base unit by such a path. Factors are in thousandths, so 12000 means
 * twelve, and prices are scaled through unit_price.
 */
#include "services/stock/units.h"

#include <algorithm>
#include <limits>

#include "core/money.h"
#include "db/contracts.h"

namespace tdm::stock {

namespace {

// Counted in edges: a unit three conversions away is found, one four away is not.
constexpr int kLongestChain = 3;
using Int128 = __int128;

// How many units of the unit reached one start unit holds, in lowest terms.
struct Fraction {
    Int128 num = 1;
    Int128 den = 1;
};

Int128 magnitude(Int128 v) { return v < 0 ? -v : v; }

// Euclid's algorithm; gcd(12000, 1000) is 1000, which lets scale turn 12000/1000 into 12/1.
Int128 gcd(Int128 a, Int128 b) {
    a = magnitude(a);
    b = magnitude(b);
    while (b != 0) {
        Int128 t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// value x mul / div in lowest terms; none when a product leaves 128 bits.
std::optional<Fraction> scale(Fraction value, std::int64_t mul, std::int64_t div) {
    Fraction out;
    if (__builtin_mul_overflow(value.num, static_cast<Int128>(mul), &out.num)) return std::nullopt;
    if (__builtin_mul_overflow(value.den, static_cast<Int128>(div), &out.den)) return std::nullopt;
    // Reducing after each step keeps the terms small, so that later multiplications along the
    // chain are less likely to overflow.
    Int128 g = gcd(out.num, out.den);
    if (g >= 2) {
        out.num /= g;
        out.den /= g;
    }
    return out;
}

// value x 1000 rounded half upward; none outside 1..INT64_MAX.
std::optional<std::int64_t> to_milli(Fraction value) {
    Int128 scaled;
    if (__builtin_mul_overflow(value.num, static_cast<Int128>(1000), &scaled)) return std::nullopt;
    Int128 q = scaled / value.den;
    Int128 rem = scaled % value.den;
    // The same test as twice the remainder against the divisor, without a doubling that could
    // overflow. 2/3 gives 666 with remainder 2, and 2 >= 1 rounds it up to 667; 1/3 stays at 333.
    // It relies on both terms being positive.
    if (rem >= value.den - rem) q += 1;
    if (q < 1 || q > std::numeric_limits<std::int64_t>::max()) return std::nullopt;
    return static_cast<std::int64_t>(q);
}

struct Reached {
    std::int64_t unit;
    Fraction value;
};

}  // namespace

Result<std::vector<ConversionEdge>> load_conversions(db::Db& db, std::optional<std::int64_t> product_id) {
    TDM_REQUIRES_LOCK(db);
    return repo::conversion_edges(db, product_id);
}

// Breadth-first search for how many `to` units one `from` unit holds, in thousandths. With carton
// to box at 12000 and box to piece at 10000, a carton gives 12/1, then 120/1, and the answer is
// 120000. The shortest chain wins; among chains of equal length the order of the edges decides.
std::optional<std::int64_t> find_conversion_path(const std::vector<ConversionEdge>& edges, std::int64_t from,
                                                 std::int64_t to) {
    if (from == to) return 1000;
    std::vector<Reached> frontier{{from, Fraction{}}};
    std::vector<std::int64_t> visited{from};
    for (int level = 0; level < kLongestChain; ++level) {
        std::vector<Reached> next;
        for (const Reached& entry : frontier) {
            for (const ConversionEdge& edge : edges) {
                // Factors below 1 are skipped because the reverse direction divides by them and
                // to_milli needs positive terms.
                if (edge.factorMilli < 1) continue;
                std::int64_t unit;
                std::optional<Fraction> value;
                if (edge.fromUnitId == entry.unit) {
                    unit = edge.toUnitId;
                    value = scale(entry.value, edge.factorMilli, 1000);
                } else if (edge.toUnitId == entry.unit) {
                    unit = edge.fromUnitId;
                    // Walked backwards, the edge is inverted: a factor of 4000 makes one target
                    // unit a quarter of the source unit.
                    value = scale(entry.value, 1000, edge.factorMilli);
                } else {
                    continue;
                }
                // An overflow ends the whole search with no answer, even if another chain might
                // still reach the target.
                if (!value) return std::nullopt;
                if (unit == to) return to_milli(*value);
                // Keeps cycles, including the way straight back over the same edge, from being
                // walked again.
                if (std::find(visited.begin(), visited.end(), unit) != visited.end()) continue;
                visited.push_back(unit);
                next.push_back({unit, *value});
            }
        }
        if (next.empty()) return std::nullopt;
        frontier = std::move(next);
    }
    return std::nullopt;
}

Result<std::optional<std::int64_t>> convert_factor_milli(db::Db& db, std::optional<std::int64_t> product_id,
                                                         std::int64_t from, std::int64_t to) {
    TDM_REQUIRES_LOCK(db);
    auto edges = TRY(load_conversions(db, product_id));
    return find_conversion_path(edges, from, to);
}

Result<std::vector<PackUnit>> product_unit_conversions(db::Db& db, std::int64_t product_id, std::int64_t base_unit_id) {
    TDM_REQUIRES_LOCK(db);
    return repo::product_pack_rows(db, product_id, base_unit_id);
}

Result<UnitInfo> unit_info(db::Db& db, std::int64_t unit_id) {
    TDM_REQUIRES_LOCK(db);
    auto info = TRY(repo::find_unit_info(db, unit_id));
    if (!info) return AppError::validation("errors.saleUnit");
    return std::move(*info);
}

// Price of one unit holding factor_milli base units, rounded half away from zero: 999 at 500 is
// 499.5 and gives 500, while -999 gives -500. None when the result does not fit in 64 bits; the
// 128-bit product itself cannot overflow.
std::optional<std::int64_t> unit_price(std::int64_t price_paisa, std::int64_t factor_milli) {
    Int128 exact = static_cast<Int128>(price_paisa) * factor_milli;
    Int128 q = exact / 1000;
    Int128 rem = exact % 1000;
    if (magnitude(rem) >= 500) q += exact < 0 ? -1 : 1;
    if (q < std::numeric_limits<std::int64_t>::min() || q > std::numeric_limits<std::int64_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(q);
}

namespace {

Result<std::int64_t> priced(std::int64_t price_paisa, std::int64_t factor_milli) {
    auto price = unit_price(price_paisa, factor_milli);
    if (!price) return AppError::validation(money::kAmountTooLarge);
    return *price;
}

Result<UnitChoice> choice_of(db::Db& db, std::int64_t unit_id, std::int64_t factor_milli, const char* source,
                             bool sellable, std::int64_t price_paisa) {
    auto info = TRY(unit_info(db, unit_id));
    return UnitChoice{unit_id,  std::move(info.code), std::move(info.name), info.isFractional, factor_milli, source,
                      sellable, price_paisa};
}

bool offered(const std::vector<UnitChoice>& choices, std::int64_t unit_id) {
    return std::any_of(choices.begin(), choices.end(), [&](const UnitChoice& c) { return c.unitId == unit_id; });
}

}  // namespace

Result<std::vector<UnitChoice>> unit_choices(db::Db& db, std::int64_t product_id, std::int64_t base_price_paisa,
                                             bool include_shop_units) {
    TDM_REQUIRES_LOCK(db);
    std::vector<UnitChoice> choices;
    auto base = TRY(repo::product_base_unit(db, product_id));
    // A product without a base unit gets an empty list, not an error.
    if (!base) return choices;
    choices.push_back(TRY(choice_of(db, *base, 1000, "base", true, base_price_paisa)));

    for (const PackUnit& pack : TRY(product_unit_conversions(db, product_id, *base))) {
        // A pack's own price is taken as it stands, even if it is 0. Otherwise the base price is
        // scaled: 250 at a factor of 12000 gives 3000.
        std::int64_t price =
            pack.salePricePaisa ? *pack.salePricePaisa : TRY(priced(base_price_paisa, pack.factorMilli));
        choices.push_back(TRY(choice_of(db, pack.unitId, pack.factorMilli, "product", pack.sellable, price)));
    }
    if (!include_shop_units) return choices;

    // Only shop-wide rows make a shop choice: a product's own rows are its pack units above.
    auto edges = TRY(load_conversions(db, std::nullopt));
    const auto active = TRY(repo::active_unit_ids(db));
    for (std::int64_t unit : active) {
        // The base unit and the packs take precedence, so a shop-wide conversion cannot add a
        // second entry for the same unit.
        if (offered(choices, unit)) continue;
        auto factor = find_conversion_path(edges, unit, *base);
        // A unit with no usable path to the base unit is left out; a price too large for 64 bits,
        // by contrast, fails the whole list.
        if (!factor) continue;
        std::int64_t price = TRY(priced(base_price_paisa, *factor));
        choices.push_back(TRY(choice_of(db, unit, *factor, "shop", false, price)));
    }
    return choices;
}

Result<std::vector<UnitChoice>> main_variant_unit_choices(db::Db& db, std::int64_t product_id) {
    TDM_REQUIRES_LOCK(db);
    auto price = TRY(repo::main_variant_retail_price(db, product_id));
    if (!price) return AppError::not_found();
    return unit_choices(db, product_id, *price, true);
}

Result<std::vector<DiscountedChoice>> discounted_unit_prices(const std::vector<UnitChoice>& choices,
                                                             const std::vector<PackUnit>& packs,
                                                             std::optional<std::int64_t> discounted_price_paisa) {
    std::vector<DiscountedChoice> out;
    out.reserve(choices.size());
    for (const UnitChoice& choice : choices) {
        bool own_price = std::any_of(packs.begin(), packs.end(), [&](const PackUnit& p) {
            return p.unitId == choice.unitId && p.salePricePaisa.has_value();
        });
        std::optional<std::int64_t> discounted;
        // A pack with its own price keeps it and gets no discounted one, as does every choice when
        // no discounted price is given. The rest scale the discounted base price by their factor,
        // not their listed price.
        if (!own_price && discounted_price_paisa) discounted = TRY(priced(*discounted_price_paisa, choice.factorMilli));
        out.push_back({choice, discounted});
    }
    return out;
}

}  // namespace tdm::stock
