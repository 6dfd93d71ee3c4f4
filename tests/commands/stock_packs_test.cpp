// Opening packs: the loose quantity and cost rounded half away from zero, pack stock taken from
// unexpired batches earliest first, the loose variant's average cost, and refusals that leave
// nothing behind.
#include <gtest/gtest.h>

#include "commands/stock_shop.h"

namespace tdm::testing {
namespace {

// Runs open_pack against a seeded shop and compares its answer with the levels, log rows, audit
// row and variant costs it leaves in the database. The fixture holds one current pair of variants:
// make_pair creates a new pair and overwrites both ids, so book and open then act on the newest
// one. A test first books stock for the pack, then sends open's arguments through ok or error_key.
// Stock must be booked before an opening can succeed, since a fresh pair holds none.
class StockPacks : public StockShop {
protected:
    std::int64_t pack = 0;   // the pack variant (a drum)
    std::int64_t loose = 0;  // the loose variant (litres)

    void SetUp() override {
        StockShop::SetUp();
        set_module("loose_units", true);
        make_pair(209'000, 20'900, /*pack_fractional=*/false);
    }

    // Links product to product, not variant to variant: the loose product names the pack's product
    // as its parent and carries how much one pack yields. The loose variant starts at cost 0.
    // Earlier pairs stay in the database.
    void make_pair(std::int64_t pack_qty, std::int64_t pack_cost, bool pack_fractional) {
        pack = item({.name = "Oil drum", .fractional = pack_fractional, .cost = pack_cost});
        loose = item({.name = "Oil loose", .fractional = true});
        exec("UPDATE products SET parent_product_id = " + std::to_string(product_of(pack)) +
             ", pack_qty_milli = " + std::to_string(pack_qty) + " WHERE id = " + std::to_string(product_of(loose)));
    }
    Json open(std::int64_t packs) { return {{"input", {{"looseVariantId", loose}, {"packsMilli", packs}}}}; }
};

TEST_F(StockPacks, a_drum_gives_its_litres_at_its_cost_spread_over_them) {
    book(pack, 3000);
    // 20'900 paisa over 209 litres is 100 paisa a litre, and one pack of three leaves 2000.
    EXPECT_EQ(ok("open_pack", open(1000)),
              (Json{{"packLeftMilli", 2000}, {"looseNowMilli", 209'000}, {"looseCostPaisa", 100}}));
    EXPECT_EQ(number("SELECT COUNT(*) FROM inventory_log WHERE source_type = 'open_pack' AND reason = 'Opened'"), 2);
    EXPECT_EQ(number("SELECT qty_milli FROM inventory_log WHERE kind = 'open_pack_out'"), -1000);
    EXPECT_EQ(number("SELECT unit_cost_paisa FROM inventory_log WHERE kind = 'open_pack_out'"), 20'900);
    EXPECT_EQ(number("SELECT unit_cost_paisa FROM inventory_log WHERE kind = 'open_pack_in'"), 100);
    // Compared as text, so the key order counts as well. The audit row hangs on the loose variant
    // and names the pack inside.
    EXPECT_EQ(*text("SELECT after_json FROM audit_log WHERE action = 'open_pack' AND entity_id = ?1",
                    std::to_string(loose)),
              R"({"looseMilli":209000,"packVariantId":)" + std::to_string(pack) + R"(,"packsMilli":1000})");
}

TEST_F(StockPacks, loose_quantity_and_cost_round_half_away_from_zero) {
    struct Case {
        std::int64_t pack_qty;
        std::int64_t pack_cost;
        std::int64_t packs;
        std::int64_t loose_qty;
        std::int64_t loose_cost;
    };
    // Loose quantity is pack_qty × packs / 1000, so 1500 × 2500 / 1000 = 3750. Loose cost is
    // pack_cost × 1000 / pack_qty and does not depend on how many packs are opened, which is why
    // the first two rows share 667.
    const Case cases[] = {
        {1500, 1000, 2500, 3750, 667},  // 666.67 -> 667
        {1500, 1000, 1001, 1502, 667},  // 1501.5 -> 1502
        {3000, 1000, 1000, 3000, 333},  // 333.33 -> 333
        {2000, 1001, 1000, 2000, 501},  // 500.5 -> 501
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pack_qty) + " x " + std::to_string(c.packs));
        // A new pair for each row, so loose stock starts at zero and nothing from the row before
        // is added or averaged in. The pack is fractional because 2500 and 1001 are not whole
        // packs.
        make_pair(c.pack_qty, c.pack_cost, /*pack_fractional=*/true);
        book(pack, 10'000);
        auto opened = ok("open_pack", open(c.packs));
        EXPECT_EQ(opened["looseNowMilli"], c.loose_qty);
        EXPECT_EQ(opened["looseCostPaisa"], c.loose_cost);
        EXPECT_EQ(opened["packLeftMilli"], 10'000 - c.packs);
    }
}

TEST_F(StockPacks, the_loose_cost_is_averaged_with_the_loose_stock_of_every_warehouse) {
    make_pair(10'000, 1000, false);  // 100 paisa a loose unit
    exec("UPDATE product_variants SET cost_paisa = 120 WHERE id = " + std::to_string(loose));
    book(loose, 4000);
    book(loose, 6000, warehouse("Shop 2"));
    book(pack, 1000);
    ok("open_pack", open(1000));
    // (120 × 10000 + 100 × 10000) / 20000 = 110. Weighing only the main warehouse's 4000 would
    // give about 106.
    EXPECT_EQ(number("SELECT cost_paisa FROM product_variants WHERE id = ?1", loose), 110);

    // No loose stock yet: the loose cost is simply the pack's share.
    make_pair(10'000, 1000, false);
    book(pack, 1000);
    ok("open_pack", open(1000));
    EXPECT_EQ(number("SELECT cost_paisa FROM product_variants WHERE id = ?1", loose), 100);
}

TEST_F(StockPacks, packs_leave_unexpired_batches_earliest_first_then_the_stock_without_batch) {
    const auto expired = batch(pack, "OLD", "2020-01-01");
    const auto first = batch(pack, "A", "2027-01-01");
    const auto next = batch(pack, "B", "2027-06-01");
    book(pack, 5000, std::nullopt, expired);
    // The later expiry is booked before the earlier one, so booking order cannot pass for expiry
    // order.
    book(pack, 1000, std::nullopt, next);
    book(pack, 1000, std::nullopt, first);
    book(pack, 1000);
    ok("open_pack", open(3000));
    EXPECT_EQ(level(pack, expired), 5000);
    EXPECT_EQ(level(pack, first), 0);
    EXPECT_EQ(level(pack, next), 0);
    EXPECT_EQ(level(pack), 0);
    // group_concat skips NULL, so the row without a batch is turned into 0 to stay visible.
    auto st_order = text("SELECT group_concat(COALESCE(batch_id, 0), ',') FROM (SELECT batch_id FROM inventory_log "
                         "WHERE kind = 'open_pack_out' ORDER BY id)");
    EXPECT_EQ(*st_order, std::to_string(first) + "," + std::to_string(next) + ",0");

    // The expired batch is never opened: with the rest gone there is not enough stock.
    EXPECT_EQ(error_key("open_pack", open(1000)), "errors.outOfStock");
}

TEST_F(StockPacks, refusals_leave_nothing_behind) {
    book(pack, 1000);
    // Counted after the booking, so that only rows added by a refused opening would change it.
    const auto logged = movements();
    const auto plain = item({});
    struct Case {
        Json args;
        const char* key;
    };
    const Case cases[] = {
        {open(2000), "errors.outOfStock"},
        {open(500), "errors.quantity"},
        {open(0), "errors.quantity"},
        {open(-1000), "errors.quantity"},
        {{{"input", {{"looseVariantId", plain}, {"packsMilli", 1000}}}}, "errors.notALooseItem"},
        {{{"input", {{"looseVariantId", 99999}, {"packsMilli", 1000}}}}, "errors.productGone"},
        {{{"input", {{"looseVariantId", loose}, {"packsMilli", 1000}, {"warehouseId", 999}}}}, "errors.warehouse"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.dump());
        EXPECT_EQ(error_key("open_pack", c.args), c.key);
    }
    // A pack product without a live default variant.
    exec("UPDATE product_variants SET deleted_at = 'x' WHERE id = " + std::to_string(pack));
    EXPECT_EQ(error_key("open_pack", open(1000)), "errors.productGone");
    EXPECT_EQ(movements(), logged);
    EXPECT_EQ(audits("open_pack"), 0);
    EXPECT_EQ(number("SELECT cost_paisa FROM product_variants WHERE id = ?1", loose), 0);

    set_module("loose_units", false);
    // Zero packs would be errors.quantity, so this answer also shows that the module is checked
    // before the input.
    EXPECT_EQ(error_code("open_pack", open(0)), "module_off");
}

}  // namespace
}  // namespace tdm::testing
