// Stock adjustments: what each mode books on the level and on the damaged count, the refusals
// that leave nothing behind, the note of a count, and serials coming in and going out.
#include <gtest/gtest.h>

#include "commands/stock_shop.h"

namespace tdm::testing {
namespace {

// Drives adjust_stock through its modes and checks the reply against the stored level, damaged
// count, movement log, audit log and serial rows. Quantities are in thousandths, so 1000 is one
// unit. Each test prepares its stock with the fixture's helpers, notes the movement count where it
// matters, runs the command and reads the tables back. Refusals are checked twice: by their key,
// and by what they must leave unchanged.
class StockAdjust : public StockShop {
protected:
    // Warehouse and batch are left out; a test that needs one adds it to "input" afterwards. The
    // reason is long enough to pass the reason check, so a refusal comes from what the test
    // varies.
    Json input(std::int64_t variant, const std::string& mode, std::int64_t qty, Json serials = Json::array()) {
        return {{"input",
                 {{"variantId", variant},
                  {"mode", mode},
                  {"qtyMilli", qty},
                  {"reason", "shelf check"},
                  {"serials", serials}}}};
    }
    // A level of 5000 with 1000 of it damaged, at a cost of 150.
    std::int64_t stocked() {
        const auto v = item({.cost = 150});
        book(v, 5000);
        // Without a WHERE this sets the damaged count of every level in the shop, and it changes
        // nothing unless book() has made the row. Call stocked() before preparing other levels
        // whose damaged count matters.
        exec("UPDATE stock_levels SET damaged_milli = 1000");
        return v;
    }
};

// From a level of 5000 and 1000 damaged, add and remove shift the level by the quantity, while
// count takes it as the new level: 7000 books a change of 2000. Damage takes 2000 off the level
// and puts it on the damaged count, giving 3000 and 3000. Dispose_damaged lowers only the damaged
// count, and write_off only the level.
TEST_F(StockAdjust, each_mode_moves_the_level_and_the_damaged_count_its_own_way) {
    struct Case {
        const char* mode;
        std::int64_t qty;
        std::int64_t level_after;
        std::int64_t damaged_after;
        // The signed change of the level alone, so disposing of damaged stock gives 0.
        std::int64_t change;
        const char* kind;  // "" when nothing is booked
    };
    const Case cases[] = {
        {"add", 3000, 8000, 1000, 3000, "adjustment"},
        {"remove", 2000, 3000, 1000, -2000, "adjustment"},
        {"count", 7000, 7000, 1000, 2000, "adjustment"},
        {"count", 0, 0, 1000, -5000, "adjustment"},
        {"count", 5000, 5000, 1000, 0, ""},
        {"damage", 2000, 3000, 3000, -2000, "damage"},
        {"dispose_damaged", 1000, 5000, 0, 0, ""},
        {"write_off", 5000, 0, 1000, -5000, "write_off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.qty));
        // A new variant for each case, so every row of the table starts from the same figures.
        const auto v = stocked();
        // Read after stocked(), so that anything the preparation logs is not counted as the
        // adjustment's.
        const auto logged = movements();
        auto result = ok("adjust_stock", input(v, c.mode, c.qty));
        EXPECT_EQ(result,
                  (Json{{"qtyMilli", c.level_after}, {"damagedMilli", c.damaged_after}, {"changeMilli", c.change}}));
        EXPECT_EQ(level(v), c.level_after);
        EXPECT_EQ(damaged(v), c.damaged_after);
        if (*c.kind) {
            EXPECT_EQ(movements(), logged + 1);
            EXPECT_EQ(*text("SELECT kind FROM inventory_log ORDER BY id DESC LIMIT 1"), c.kind);
            EXPECT_EQ(number("SELECT qty_milli FROM inventory_log ORDER BY id DESC LIMIT 1"), c.change);
            // Adjusted stock moves at the current cost and leaves that cost alone.
            EXPECT_EQ(number("SELECT unit_cost_paisa FROM inventory_log ORDER BY id DESC LIMIT 1"), 150);
            EXPECT_EQ(number("SELECT cost_paisa FROM product_variants WHERE id = ?1", v), 150);
        } else {
            EXPECT_EQ(movements(), logged);
        }
    }
    // Every adjustment leaves one audit entry, also one that booked nothing.
    EXPECT_EQ(audits("adjust"), 8);
}

TEST_F(StockAdjust, refusals_leave_the_level_the_log_and_the_audit_untouched) {
    const auto v = stocked();
    const auto fractional = item({.fractional = true});
    const auto other = item({});
    // A batch that exists but belongs to another product is answered like one that is gone.
    const auto foreign_batch = batch(other, "B1", std::nullopt);
    const auto logged = movements();
    struct Case {
        Json args;
        const char* key;
    };
    // The arguments are taken by value, so each case changes its own copy.
    auto with = [&](Json args, const char* field, Json value) {
        args["input"][field] = value;
        return args;
    };
    // Several quantities sit just past a bound: 6000 against a level of 5000, 2000 against 1000
    // damaged, 1500 for a product sold in whole units. The services and empty products are made
    // while the table is built, before the first refusal is tried.
    const Case cases[] = {
        {with(input(v, "add", 1000), "reason", "ok"), "errors.reasonRequired"},
        {input(999999, "add", 1000), "errors.productGone"},
        {input(item({.kind = "service"}), "add", 1000), "errors.productGone"},
        {with(input(v, "add", 1000), "warehouseId", 999), "errors.warehouse"},
        {with(input(v, "add", 1000), "batchId", foreign_batch), "errors.batchGone"},
        {input(v, "add", 0), "errors.quantity"},
        {input(v, "dispose_damaged", 0), "errors.quantity"},
        {input(v, "count", -1000), "errors.quantity"},
        {input(v, "add", 1500), "errors.wholeUnits"},
        {input(v, "dispose_damaged", 2000), "errors.damagedQuantity"},
        {input(item({}), "dispose_damaged", 1000), "errors.damagedQuantity"},
        {input(v, "remove", 6000), "errors.outOfStock"},
        {input(v, "damage", 6000), "errors.outOfStock"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.dump());
        EXPECT_EQ(error_key("adjust_stock", c.args), c.key);
    }
    // The cases share one variant with no reset between them, so anything a refused call had
    // booked would show in these totals.
    EXPECT_EQ(level(v), 5000);
    EXPECT_EQ(damaged(v), 1000);
    EXPECT_EQ(movements(), logged);
    EXPECT_EQ(audits("adjust"), 0);
    // A fraction of a fractional unit is booked.
    EXPECT_EQ(ok("adjust_stock", input(fractional, "add", 1500))["qtyMilli"], 1500);
}

// A whole-unit product moves in whole units, but a batch left holding part of a unit (after a
// unit conversion) can still be written off whole when it expires.
TEST_F(StockAdjust, an_expired_batch_holding_part_of_a_unit_is_written_off_whole) {
    const auto v = item({});
    const auto lot = batch(v, "B7", std::string("2026-01-31"));
    // Booked by the helper, because the command itself refuses part of a unit for this product.
    book(v, 2500, std::nullopt, lot);
    auto from_batch = [&](const std::string& mode, std::int64_t qty) {
        auto args = input(v, mode, qty);
        args["input"]["batchId"] = lot;
        return args;
    };
    // The exception needs three things together: the write_off mode, a named batch, and a quantity
    // equal to all it holds. Each refusal here lacks one of them: 1500 is only part of 2500,
    // remove is another mode, and the last names no batch.
    EXPECT_EQ(error_key("adjust_stock", from_batch("write_off", 1500)), "errors.wholeUnits");
    EXPECT_EQ(error_key("adjust_stock", from_batch("remove", 2500)), "errors.wholeUnits");
    EXPECT_EQ(error_key("adjust_stock", input(v, "write_off", 2500)), "errors.wholeUnits");
    EXPECT_EQ(level(v, lot), 2500);
    EXPECT_EQ(ok("adjust_stock", from_batch("write_off", 2500))["qtyMilli"], 0);
    EXPECT_EQ(level(v, lot), 0);
}

TEST_F(StockAdjust, a_count_is_noted_as_such_and_audited_with_both_sides) {
    const auto v = stocked();
    // An inactive warehouse can still be counted. It has no level for this product yet, so the
    // count starts from zero although the variant has 5000 elsewhere.
    const auto second = warehouse("Back room", /*active=*/false);
    auto args = input(v, "count", 3000);
    args["input"]["warehouseId"] = second;
    args["input"]["reason"] = "  yearly count  ";
    ok("adjust_stock", args);
    EXPECT_EQ(level(v, std::nullopt, second), 3000);
    EXPECT_EQ(*text("SELECT reason FROM inventory_log ORDER BY id DESC LIMIT 1"), "Stock count: yearly count");
    EXPECT_EQ(*text("SELECT reason FROM audit_log WHERE action = 'adjust'"), "Stock count: yearly count");
    // The stored JSON is compared as text, so key order and spacing count too. Both sides describe
    // the level of the counted warehouse, not the product's total.
    EXPECT_EQ(*text("SELECT before_json FROM audit_log WHERE action = 'adjust'"), R"({"damagedMilli":0,"qtyMilli":0})");
    EXPECT_EQ(*text("SELECT after_json FROM audit_log WHERE action = 'adjust'"),
              R"({"batchId":null,"damagedMilli":0,"mode":"count","qtyMilli":3000,"warehouseId":)" +
                  std::to_string(second) + "}");
}

TEST_F(StockAdjust, serials_come_in_as_new_or_returned_rows_and_leave_written_off) {
    set_module("serials", true);
    const auto v = item({.serialized = true});
    // The third argument is the key serials are matched by: upper case, without spaces or hyphens.
    // That is how "sn old 1" finds "SN-OLD-1" below.
    const auto sold = serial(v, "SN-OLD-1", "SNOLD1", "sold");
    // Blank entries are dropped and the rest trimmed; a sold serial typed differently comes back.
    auto in = ok("adjust_stock", input(v, "add", 3000, {" ab-12 ", "", "sn old 1", "AB13"}));
    EXPECT_EQ(in["qtyMilli"], 3000);
    EXPECT_EQ(number("SELECT COUNT(*) FROM serials WHERE variant_id = ?1 AND status = 'in_stock'", v), 3);
    // The row keeps the serial as typed, apart from the trimmed ends; only the key is normalised.
    EXPECT_EQ(*text("SELECT serial FROM serials WHERE serial_key = 'AB12'"), "ab-12");
    EXPECT_EQ(*text("SELECT status FROM serials WHERE id = ?1", sold), "in_stock");
    // Three units come in as three movements of 1000, each tied to its serial, not as one of 3000.
    EXPECT_EQ(number("SELECT COUNT(*) FROM inventory_log WHERE serial_id IS NOT NULL AND qty_milli = 1000"), 3);

    struct Case {
        const char* mode;
        std::int64_t qty;
        Json serials;
        const char* key;
    };
    // The quantity must match the number of serials, and "--" leaves nothing for a key. In the
    // pairs both spellings share a key, so the second meets what the first has just done: NEW7 is
    // already in stock, AB13 has already left.
    const Case refused[] = {
        {"add", 2000, {"NEW9"}, "errors.serialsCount"},
        {"add", 1000, {"ab12"}, "errors.serialInStock"},
        {"add", 1000, {"--"}, "errors.serialInvalid"},
        {"add", 2000, {"NEW7", "new-7"}, "errors.serialInStock"},
        {"remove", 1000, {"ZZ99"}, "errors.serialNotInStock"},
        {"remove", 2000, {"AB13", "ab 13"}, "errors.serialNotInStock"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.serials.dump());
        EXPECT_EQ(error_key("adjust_stock", input(v, c.mode, c.qty, c.serials)), c.key);
    }
    // Still three rows, so NEW7 did not stay behind when its twin was refused: one bad serial
    // undoes the whole adjustment.
    EXPECT_EQ(number("SELECT COUNT(*) FROM serials WHERE variant_id = ?1", v), 3);
    EXPECT_EQ(level(v), 3000);

    // Every outgoing mode writes the serial off where it is.
    ok("adjust_stock", input(v, "remove", 1000, {"AB12"}));
    ok("adjust_stock", input(v, "damage", 1000, {"AB13"}));
    ok("adjust_stock", input(v, "write_off", 1000, {"SNOLD1"}));
    EXPECT_EQ(number("SELECT COUNT(*) FROM serials WHERE variant_id = ?1 AND status = 'written_off'", v), 3);
    EXPECT_EQ(level(v), 0);
    // All three modes end in the same serial status; only damage adds its unit to the damaged
    // count.
    EXPECT_EQ(damaged(v), 1000);
}

TEST_F(StockAdjust, a_serial_elsewhere_is_not_here_and_the_serial_path_may_go_below_zero) {
    set_module("serials", true);
    const auto v = item({.serialized = true});
    const auto second = warehouse("Shop 2");
    // The serial is in stock, but in the second warehouse. The removal below names no warehouse,
    // so it does not find it.
    serial(v, "IN-OTHER", "INOTHER", "in_stock", second);
    serial(v, "HERE-1", "HERE1");
    EXPECT_EQ(error_key("adjust_stock", input(v, "remove", 1000, {"in-other"})), "errors.serialNotInStock");
    // No stock booked at this level, yet the serial is in stock here: the level goes below zero.
    EXPECT_EQ(ok("adjust_stock", input(v, "remove", 1000, {"here-1"}))["qtyMilli"], -1000);

    // With the module off the serial list is ignored and the plain rule holds.
    set_module("serials", false);
    // The level is still -1000 from the removal above, so the plain rule refuses another one.
    // Adding 2000 then brings it to 1000.
    EXPECT_EQ(error_key("adjust_stock", input(v, "remove", 1000, {"X"})), "errors.outOfStock");
    EXPECT_EQ(ok("adjust_stock", input(v, "add", 2000, {"ignored"}))["qtyMilli"], 1000);
}

TEST_F(StockAdjust, needs_the_inventory_permission) {
    const auto v = stocked();
    // Signed in only after the stock is prepared. The same request passes in the tests above, so
    // the role is what refuses it.
    sign_in_as(Role::cashier);
    EXPECT_EQ(error_key("adjust_stock", input(v, "add", 1000)), "errors.forbidden");
}

}  // namespace
}  // namespace tdm::testing
