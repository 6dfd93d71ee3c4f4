// Unit conversion: the exact chain search over stored rows, the unit prices, and the units a
// product is offered in.
#include <gtest/gtest.h>

#include <limits>

#include "lookups/catalog_shop.h"
#include "services/stock/units.h"

namespace tdm::testing {
namespace {

using stock::ConversionEdge;
using stock::find_conversion_path;

TEST(UnitConversionSearch, chains_walked_both_ways_and_rounded_once) {
    // Units: 1 drum, 2 L, 3 lb, 4 oz, 5 gal_us, 6 ml, 7..11 a chain of single steps.
    const std::vector<ConversionEdge> edges = {
        {1, 2, 209000}, {3, 4, 16000}, {5, 6, 3785412}, {7, 8, 2000}, {8, 9, 2000}, {9, 10, 2000}, {10, 11, 2000},
    };
    // Legend: from, to, expected factor (none = no factor).
    struct Case {
        std::int64_t from, to;
        std::optional<std::int64_t> factor;
    } cases[] = {
        {1, 2, 209000},         // forward
        {2, 1, 5},              // reverse: 1000 / 209 = 4.78
        {4, 3, 63},             // 62.5: halves go up
        {6, 5, std::nullopt},   // 0.264 milli: below half a milli-unit
        {2, 2, 1000},           // same unit, no edge needed
        {42, 42, 1000},         // same unit that has no row
        {7, 10, 8000},          // three rows
        {7, 11, std::nullopt},  // four rows are never walked
        {11, 8, 125},           // three rows in reverse
        {1, 3, std::nullopt},   // no path
    };
    for (const auto& c : cases) {
        EXPECT_EQ(find_conversion_path(edges, c.from, c.to), c.factor) << c.from << " -> " << c.to;
    }
}

TEST(UnitConversionSearch, shortest_chain_then_first_found_wins) {
    // 1 -> 2 directly at 3000, and through 3 at 2000 x 2000 = 4000: one row beats two.
    EXPECT_EQ(find_conversion_path({{1, 3, 2000}, {3, 2, 2000}, {1, 2, 3000}}, 1, 2), 3000);
    // Two rows each way; the first edge in load order decides.
    EXPECT_EQ(find_conversion_path({{1, 3, 2000}, {1, 4, 5000}, {3, 2, 2000}, {4, 2, 2000}}, 1, 2), 4000);
    // A row from a unit to itself leads nowhere, and a row of factor 0 is never walked.
    EXPECT_EQ(find_conversion_path({{1, 1, 5000}, {2, 1, 0}, {1, 2, 7000}}, 1, 2), 7000);
}

TEST(UnitConversionSearch, exact_values_that_leave_the_integer_ranges_are_no_factor) {
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(find_conversion_path({{1, 2, big}}, 1, 2), big);
    EXPECT_EQ(find_conversion_path({{1, 2, big}, {2, 3, 2000}}, 1, 3), std::nullopt);  // above INT64_MAX
    // Three near-limit factors with no common divisor: the fraction leaves 128 bits.
    EXPECT_EQ(find_conversion_path({{1, 2, big}, {2, 3, big - 2}, {3, 4, big - 4}}, 1, 4), std::nullopt);
}

TEST(UnitConversionSearch, unit_prices_round_half_away_from_zero) {
    EXPECT_EQ(stock::unit_price(12345, 2500), 30863);  // 30862.5
    EXPECT_EQ(stock::unit_price(1, 500), 1);
    EXPECT_EQ(stock::unit_price(1, 499), 0);
    EXPECT_EQ(stock::unit_price(-1, 500), -1);
    EXPECT_EQ(stock::unit_price(0, 209000), 0);
    EXPECT_EQ(stock::unit_price(std::numeric_limits<std::int64_t>::max(), 1000),
              std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(stock::unit_price(std::numeric_limits<std::int64_t>::max(), 2000), std::nullopt);
}

class UnitConversion : public CatalogShop {
protected:
    Json convert(const std::string& from, const std::string& to) {
        return ok("convert_units", {{"fromUnitId", unit(from)}, {"toUnitId", unit(to)}});
    }
    std::optional<std::int64_t> factor(std::optional<std::int64_t> product, std::int64_t from, std::int64_t to) {
        auto conn = state->lock_db();
        auto r = stock::convert_factor_milli(*conn, product, from, to);
        EXPECT_TRUE(r) << r.error().display();
        return r ? *r : std::nullopt;
    }
};

TEST_F(UnitConversion, seeded_shop_wide_rows) {
    EXPECT_EQ(convert("gal_us", "fl_oz"), 127998);  // two rows through ml beat three through qt and pt
    EXPECT_EQ(convert("gal_us", "L"), 3785);
    EXPECT_EQ(convert("g", "lb"), 2);                // reverse edge: 1 / 453.592 lb = 0.0022 lb
    EXPECT_EQ(convert("lb", "kg"), 454);             // 453.592 g, reverse kg to g
    EXPECT_EQ(convert("gallon", "fl_oz"), nullptr);  // the gallon has no shop-wide row
    EXPECT_EQ(convert("kg", "kg"), 1000);
    EXPECT_EQ(ok("convert_units", {{"fromUnitId", 9998}, {"toUnitId", 9998}}), 1000);
    EXPECT_EQ(ok("convert_units", {{"fromUnitId", 9998}, {"toUnitId", 9999}}), nullptr);
}

TEST_F(UnitConversion, a_products_own_row_is_tried_before_the_shop_wide_one) {
    std::int64_t can = unit("can"), litre = unit("L");
    auto paint = add_product({.unit = litre});
    add_pack(paint, can, litre, 4000);
    insert("INSERT INTO unit_conversions (uuid, product_id, from_unit_id, to_unit_id, factor_milli, created_at, "
           "updated_at) VALUES ('01JA0TEST00000000000000001', NULL, ?1, ?2, 5000, ?3, ?3)",
           can, litre, std::string(kStartInstant));
    EXPECT_EQ(factor(paint, can, litre), 4000);
    EXPECT_EQ(factor(std::nullopt, can, litre), 5000);
    EXPECT_EQ(convert("can", "L"), 5000);
}

TEST_F(UnitConversion, product_units_lists_base_packs_then_shop_units) {
    std::int64_t litre = unit("L"), can = unit("can"), drum = unit("drum"), kg = unit("kg"), gal = unit("gal_us");
    auto oil = add_product({.unit = litre});
    add_variant(oil, 12345);
    add_pack(oil, drum, litre, 209000, true, 0);  // own price 0 stays 0
    add_pack(oil, can, litre, 2500);              // no own price: base price x factor
    add_pack(oil, gal, litre, 3800);              // a pack row wins over the shop-wide chain
    add_pack(oil, kg, unit("ml"), 900);           // points at another unit: never offered
    exec("UPDATE units SET is_active = 0 WHERE code IN ('can', 'qt')");

    auto choices = ok("product_units", {{"productId", oil}});
    // Legend: code, factor, source, sellable, price.
    struct Expected {
        const char* code;
        std::int64_t factor;
        const char* source;
        bool sellable;
        std::int64_t price;
    } expected[] = {
        {"L", 1000, "base", true, 12345},
        {"can", 2500, "product", false, 30863},  // switched off, still offered as a pack
        {"gal_us", 3800, "product", false, 46911},
        {"drum", 209000, "product", true, 0},
        {"ml", 1, "shop", false, 12},  // shop units by unit id; qt is switched off
        {"fl_oz", 30, "shop", false, 370},
        {"pt", 473, "shop", false, 5839},
        {"gal_uk", 4546, "shop", false, 56120},
    };
    ASSERT_EQ(choices.size(), std::size(expected)) << choices.dump();
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& c = choices[i];
        const auto& e = expected[i];
        EXPECT_EQ(c["code"], e.code) << i;
        EXPECT_EQ(c["factorMilli"], e.factor) << e.code;
        EXPECT_EQ(c["source"], e.source) << e.code;
        EXPECT_EQ(c["sellable"], e.sellable) << e.code;
        EXPECT_EQ(c["pricePaisa"], e.price) << e.code;
    }
    EXPECT_EQ(choices[0], Json::parse(R"({"unitId":2,"code":"L","name":"Litre","isFractional":true,
        "factorMilli":1000,"source":"base","sellable":true,"pricePaisa":12345})"));
}

TEST_F(UnitConversion, product_units_of_products_that_cannot_be_offered) {
    auto loose = add_product({});
    add_variant(loose, 500);
    EXPECT_EQ(ok("product_units", {{"productId", loose}}), Json::array());  // no base unit

    auto gone = add_product({.unit = unit("pcs"), .deleted = true});
    add_variant(gone, 500);
    EXPECT_EQ(error_code("product_units", {{"productId", gone}}), "not_found");
    auto bare = add_product({.unit = unit("pcs")});
    add_variant(bare, 500, /*is_default=*/false);
    EXPECT_EQ(error_code("product_units", {{"productId", bare}}), "not_found");
    EXPECT_EQ(error_code("product_units", {{"productId", 9999}}), "not_found");

    auto conn = state->lock_db();
    auto none = stock::unit_choices(*conn, 9999, 100, true);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST_F(UnitConversion, a_pack_row_of_a_missing_unit_fails_the_whole_list) {
    auto item = add_product({.unit = unit("pcs")});
    add_variant(item, 500);
    exec("PRAGMA foreign_keys = OFF");
    add_pack(item, 777, unit("pcs"), 6000);
    exec("PRAGMA foreign_keys = ON");
    EXPECT_EQ(error_key("product_units", {{"productId", item}}), "errors.saleUnit");
}

TEST_F(UnitConversion, discounted_prices_per_unit) {
    std::int64_t pcs = unit("pcs"), box = unit("box"), carton = unit("carton");
    auto soap = add_product({.unit = pcs});
    add_pack(soap, box, pcs, 6000, true, 1000);  // own price: no discount follows
    add_pack(soap, carton, pcs, 24500, true);
    auto conn = state->lock_db();
    auto choices = *stock::unit_choices(*conn, soap, 200, false);
    auto packs = *stock::product_unit_conversions(*conn, soap, pcs);
    ASSERT_EQ(choices.size(), 3u);

    auto discounted = *stock::discounted_unit_prices(choices, packs, 150);
    ASSERT_EQ(discounted.size(), 3u);
    EXPECT_EQ(discounted[0].discountedPricePaisa, 150);
    EXPECT_EQ(discounted[1].choice.code, "box");
    EXPECT_EQ(discounted[1].discountedPricePaisa, std::nullopt);
    EXPECT_EQ(discounted[2].discountedPricePaisa, 3675);  // 150 x 24.5

    auto undiscounted = *stock::discounted_unit_prices(choices, packs, std::nullopt);
    for (const auto& d : undiscounted) {
        EXPECT_EQ(d.discountedPricePaisa, std::nullopt);
    }
}

TEST_F(UnitConversion, commands_need_a_session) {
    sign_out();
    EXPECT_EQ(error_code("convert_units", {{"fromUnitId", 1}, {"toUnitId", 2}}), "not_authenticated");
    EXPECT_EQ(error_code("product_units", {{"productId", 1}}), "not_authenticated");
}

}  // namespace
}  // namespace tdm::testing
