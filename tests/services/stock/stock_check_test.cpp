// The stock check and recount: levels compared with their movement sums key by key (a null batch
// only with a null batch), rewritten to them, and audited only when something changed.
#include <gtest/gtest.h>

#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

// Log rows and level rows are inserted separately and straight into the tables, so a test can make
// them disagree in ways the stock engine would not.
class StockCheck : public ShopFixture {
protected:
    std::int64_t wh1 = 0;
    std::int64_t wh2 = 0;
    std::int64_t v1 = 0;
    std::int64_t v2 = 0;
    std::int64_t batch = 0;

    void SetUp() override {
        ShopFixture::SetUp();
        // Both commands are for admins only; a test of other roles signs in again.
        sign_in_as(Role::admin);
        wh1 = number("SELECT id FROM warehouses WHERE is_default = 1");
        wh2 = insert("INSERT INTO warehouses (uuid, name, created_at, updated_at) VALUES ('w2', 'Two', 'x', 'x')");
        auto product = insert("INSERT INTO products (uuid, name, created_at, updated_at) VALUES ('p', 'P', 'x', 'x')");
        v1 = insert("INSERT INTO product_variants (uuid, product_id, is_default, created_at, updated_at) "
                    "VALUES ('v1', ?1, 1, 'x', 'x')",
                    product);
        v2 = insert("INSERT INTO product_variants (uuid, product_id, created_at, updated_at) VALUES ('v2', ?1, 'x', "
                    "'x')",
                    product);
        batch = insert("INSERT INTO batches (uuid, variant_id, created_at, updated_at) VALUES ('b', ?1, 'x', 'x')", v1);
    }
    // Writes a balance of 0 whatever the quantity. The check still finds agreement in the tests
    // below, so it adds up the quantities and does not rely on the stored balance.
    void logged(std::int64_t variant, std::int64_t warehouse, std::optional<std::int64_t> batch_id, std::int64_t qty) {
        insert("INSERT INTO inventory_log (uuid, at, business_date, variant_id, warehouse_id, batch_id, kind, "
               "qty_milli, "
               "balance_after_milli, source_type) VALUES (?1, 'x', '2026-10-09', ?2, ?3, ?4, 'adjustment', ?5, 0, "
               "'adjustment')",
               uuid(), variant, warehouse, batch_id, qty);
    }
    // The 'before' stamp marks a level nobody has rewritten; a recount that touches the row
    // replaces it.
    void leveled(std::int64_t variant, std::int64_t warehouse, std::optional<std::int64_t> batch_id, std::int64_t qty,
                 std::int64_t damaged = 0) {
        insert("INSERT INTO stock_levels (variant_id, warehouse_id, batch_id, qty_milli, damaged_milli, updated_at) "
               "VALUES (?1, ?2, ?3, ?4, ?5, 'before')",
               variant, warehouse, batch_id, qty, damaged);
    }
    std::int64_t recount_audits() { return count("SELECT COUNT(*) FROM audit_log WHERE action = 'recount'"); }
};

TEST_F(StockCheck, agreeing_levels_give_nothing_to_do) {
    // The two movements add up to 2000, the level outside batches. The 700 below belongs to a
    // batch of the same variant and warehouse; if the two keys were merged, the sum would be 2700
    // and neither level would agree.
    logged(v1, wh1, std::nullopt, 3000);
    logged(v1, wh1, std::nullopt, -1000);
    leveled(v1, wh1, std::nullopt, 2000, 500);  // damaged counts are never compared
    leveled(v2, wh2, std::nullopt, 0);          // a zero level without movements agrees
    logged(v1, wh1, batch, 700);
    leveled(v1, wh1, batch, 700);

    EXPECT_EQ(ok("stock_check"), (Json{{"rows", Json::array()}, {"total", 0}}));
    EXPECT_EQ(ok("recount_stock"), 0);
    EXPECT_EQ(recount_audits(), 0);
    // Levels that already agree are not even stamped again.
    EXPECT_EQ(count("SELECT COUNT(*) FROM stock_levels WHERE updated_at <> 'before'"), 0);
}

TEST_F(StockCheck, mismatches_are_listed_in_key_order_and_recounted_once) {
    leveled(v2, wh2, std::nullopt, 5000);  // no movement at all
    logged(v1, wh2, std::nullopt, 1000);   // movements without a level row
    logged(v1, wh1, batch, 400);
    leveled(v1, wh1, batch, 100);
    logged(v1, wh1, std::nullopt, 900);  // the no-batch key of the same variant and warehouse
    leveled(v1, wh1, std::nullopt, 800, 300);

    // The rows above were inserted in another order, so the listing has to sort: by variant, then
    // warehouse, then batch, with no batch first. A missing level row counts as 0, and so does a
    // key without movements.
    const Json expected = Json::array({
        {{"variantId", v1}, {"warehouseId", wh1}, {"batchId", nullptr}, {"levelMilli", 800}, {"logMilli", 900}},
        {{"variantId", v1}, {"warehouseId", wh1}, {"batchId", batch}, {"levelMilli", 100}, {"logMilli", 400}},
        {{"variantId", v1}, {"warehouseId", wh2}, {"batchId", nullptr}, {"levelMilli", 0}, {"logMilli", 1000}},
        {{"variantId", v2}, {"warehouseId", wh2}, {"batchId", nullptr}, {"levelMilli", 5000}, {"logMilli", 0}},
    });
    EXPECT_EQ(ok("stock_check"), (Json{{"rows", expected}, {"total", 4}}));
    // Pages of three: every mismatch once, in the same order, each page with the whole count.
    Json paged = Json::array();
    // With four mismatches the pages hold three rows, one row and none; the empty page must still
    // report a total of 4.
    for (int offset : {0, 3, 6}) {
        const auto page = ok("stock_check", {{"limit", 3}, {"offset", offset}});
        EXPECT_EQ(page["total"], 4) << offset;
        for (const auto& row : page["rows"]) paged.push_back(row);
    }
    EXPECT_EQ(paged, expected);

    // Answers the number of keys that were corrected, and the check that follows finds nothing
    // left.
    EXPECT_EQ(ok("recount_stock"), 4);
    EXPECT_EQ(ok("stock_check"), (Json{{"rows", Json::array()}, {"total", 0}}));
    // The level without any movement is set to 0 and its row is kept; the movements without a
    // level get a new row with 1000.
    EXPECT_EQ(number("SELECT qty_milli FROM stock_levels WHERE variant_id = ?1 AND warehouse_id = ?2", v2, wh2), 0);
    EXPECT_EQ(number("SELECT qty_milli FROM stock_levels WHERE variant_id = ?1 AND warehouse_id = ?2", v1, wh2), 1000);
    // The batch condition is needed because this variant has two level rows in the warehouse. The
    // damaged count stays at 300 while the quantity beside it is rewritten.
    EXPECT_EQ(number("SELECT damaged_milli FROM stock_levels WHERE variant_id = ?1 AND batch_id IS NULL AND "
                     "warehouse_id = ?2",
                     v1, wh1),
              300);
    // Relies on the fixture's clock giving the same text here as it did during the recount.
    EXPECT_EQ(count("SELECT COUNT(*) FROM stock_levels WHERE updated_at = '" + now_text() + "'"), 4);
    EXPECT_EQ(count("SELECT COUNT(*) FROM inventory_log"), 3);  // the log is never written

    // Stops the test when the count is wrong, since the lines below dereference the single audit
    // row.
    ASSERT_EQ(recount_audits(), 1);
    EXPECT_EQ(*text("SELECT entity || ':' || entity_id || ':' || COALESCE(after_json, 'null') FROM audit_log "
                    "WHERE action = 'recount'"),
              "stock:0:null");
    // Spells out the first mismatch as stored, with its members in alphabetical order and the
    // figures from before the recount.
    std::string before = R"([{"batchId":null,"levelMilli":800,"logMilli":900,"variantId":)" + std::to_string(v1) +
                         R"(,"warehouseId":)" + std::to_string(wh1) + "},";
    // Searching backwards from position 0 can only match at the start, so this is a test for the
    // prefix; the other rows follow it.
    EXPECT_EQ(text("SELECT before_json FROM audit_log WHERE action = 'recount'")->rfind(before, 0), 0u);

    // With nothing to correct there is also no second audit row.
    EXPECT_EQ(ok("recount_stock"), 0);
    EXPECT_EQ(recount_audits(), 1);
}

TEST_F(StockCheck, only_an_admin_may_check_or_recount) {
    // The level has no movements behind it, so a recount that got through would set it to 0 and
    // the check of 5000 below would fail.
    leveled(v1, wh1, std::nullopt, 5000);
    for (Role role : {Role::manager, Role::cashier}) {
        sign_in_as(role);
        EXPECT_EQ(error_code("stock_check"), "forbidden");
        EXPECT_EQ(error_code("recount_stock"), "forbidden");
    }
    EXPECT_EQ(number("SELECT qty_milli FROM stock_levels"), 5000);
    // Without a session the refusal has a different code from that for a role that is too low.
    sign_out();
    EXPECT_EQ(error_code("recount_stock"), "not_authenticated");
}

TEST_F(StockCheck, recount_works_while_the_clock_awaits_confirmation) {
    leveled(v1, wh1, std::nullopt, 5000);
    // Written as an upsert because the key may already exist from the set-up.
    exec("INSERT INTO app_meta (key, value) VALUES ('last_seen_utc', '2026-10-10T08:15:00.000Z') "
         "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    // The one level without movements is corrected although the stored instant has been changed.
    EXPECT_EQ(ok("recount_stock"), 1);
}

}  // namespace
}  // namespace tdm::testing
