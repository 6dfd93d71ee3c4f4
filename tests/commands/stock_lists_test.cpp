// The stock list (value rounding, search, low and negative stock, one warehouse, paging, and the
// kept order and stock sums following every write) and the stock log (document numbers,
// warehouse filter, order and paging).
#include <gtest/gtest.h>

#include <functional>

#include "commands/stock_shop.h"

namespace tdm::testing {
namespace {

// Runs the stock_list and stock_log commands against a shop built row by row and compares the
// returned JSON pages with what those rows call for. StockLists packs its arguments into a filter
// object and reduces a page to its names in order, so many tests are tables of a filter and the
// names it must give. StockLog does the same for one variant's movements, read field by field.
// Several tests are sequences: a step writes, lists, and leaves its rows to the next one, so steps
// can't be reordered or dropped alone. Quantities are in thousandths: 1500 is one and a half
// units.
class StockLists : public StockShop {
protected:
    // A null warehouse, limit or offset is sent as JSON null, not left out of the filter. A null
    // warehouse means the stock of the warehouses taken together.
    Json list(const std::string& q, bool low = false, bool negative = false, Json wh = nullptr, Json limit = nullptr,
              Json offset = nullptr) {
        return ok("stock_list", {{"filter",
                                  {{"q", q},
                                   {"warehouseId", wh},
                                   {"lowStock", low},
                                   {"negative", negative},
                                   {"limit", limit},
                                   {"offset", offset}}}});
    }
    // Keeps the rows in page order, so comparing the result with a list checks the sorting as well
    // as which rows came back.
    static std::vector<std::string> names(const Json& page) {
        std::vector<std::string> out;
        for (const auto& r : page["rows"]) out.push_back(r["name"]);
        return out;
    }
};

// Value is cost times quantity over 1000: 333 x 1500 gives 499.5 and rounds to 500, 1 x 499 gives
// 0.499 and rounds to 0, and 1 x 500 is exactly a half and goes up to 1. Stock below zero is worth
// 0, not a negative amount.
TEST_F(StockLists, value_is_positive_stock_times_cost_rounded_half_away_from_zero) {
    struct Case {
        std::int64_t cost;
        std::int64_t qty;
        std::int64_t value;
    };
    const Case cases[] = {{333, 1500, 500}, {1, 499, 0}, {1, 500, 1}, {150, -2000, 0}, {150, 0, 0}, {7, 2000, 14}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.cost) + " x " + std::to_string(c.qty));
        // Takes the previous case out of the list: its levels are deleted and its product marked
        // deleted, so that the one row asserted below is this case's own.
        exec("DELETE FROM stock_levels");
        exec("UPDATE products SET deleted_at = 'x'");
        const auto v = item({.name = "Valued", .fractional = true, .cost = c.cost});
        // The zero case books nothing, so it also checks that a variant without a stock level is
        // listed, with quantity and value 0.
        if (c.qty != 0) book(v, c.qty);
        const auto rows = list("")["rows"];
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0]["qtyMilli"], c.qty);
        EXPECT_EQ(rows[0]["valuePaisa"], c.value);
    }
}

TEST_F(StockLists, a_row_carries_its_product_unit_pack_and_damaged_count) {
    const auto drum = item({.name = "Drum", .code = "DR"});
    const auto v = item({.name = "Loose oil",
                         .code = "LO",
                         .sku = "LO-1L",
                         .fractional = true,
                         .cost = 100,
                         .retail = 150,
                         .reorder_point = 2000});
    // Makes the drum the pack that the loose oil is opened from, holding 209000 thousandths, that
    // is 209 units. The drum is marked deleted next, so its name has to be found without the
    // condition that keeps deleted products off the list.
    exec("UPDATE products SET parent_product_id = " + std::to_string(product_of(drum)) +
         ", pack_qty_milli = 209000 WHERE id = " + std::to_string(product_of(v)));
    exec("UPDATE products SET deleted_at = 'x' WHERE id = " + std::to_string(product_of(drum)));
    book(v, 2500);
    // No WHERE is needed: the one booking above made the only stock level there is.
    exec("UPDATE stock_levels SET damaged_milli = 500");
    const auto rows = list("")["rows"];
    ASSERT_EQ(rows.size(), 1u);  // the deleted drum is not listed, yet still names the pack
    const auto& r = rows[0];
    EXPECT_EQ(r["variantId"], v);
    // The variant's SKU takes the place of the product code LO in the row.
    EXPECT_EQ(r["code"], "LO-1L");
    EXPECT_TRUE(r["unitCode"].is_string());
    EXPECT_EQ(r["isFractional"], true);
    EXPECT_EQ(r["damagedMilli"], 500);
    // 2500 x 100 / 1000 = 250, so the 500 damaged are not taken off the value.
    EXPECT_EQ(r["valuePaisa"], 250);
    EXPECT_EQ(r["retailPricePaisa"], 150);
    EXPECT_EQ(r["reorderPointMilli"], 2000);
    EXPECT_EQ(r["opensFrom"], "Drum");
    EXPECT_EQ(r["packQtyMilli"], 209000);
}

TEST_F(StockLists, search_matches_names_literally_and_codes_whole) {
    item({.name = "Oil 50% off", .code = "OIL-A"});
    item({.name = "Oil 500ml", .code = "OIL-B", .sku = "SKU-77"});
    item({.name = "Brake pad", .code = "BRK", .barcode = "AbC123"});
    item({.name = "Wash", .code = "WSH", .kind = "service"});
    item({.name = "Old", .code = "OLD"});
    exec("UPDATE products SET deleted_at = 'x' WHERE name = 'Old'");
    // Being inactive, as product and as variant, doesn't take an item off the list; being deleted
    // or a service does. That is why Dormant appears for the blank searches below while Old and
    // Wash do not.
    item({.name = "Dormant", .product_active = false, .variant_active = false});
    struct Case {
        const char* q;
        std::vector<std::string> names;
    };
    // Were the % in "50%" a wildcard, "Oil 500ml" would match too. A query of blanks counts as no
    // query. "Oil 50% off" sorts before "Oil 500ml" because % comes before 0 in ASCII.
    const Case cases[] = {
        {"", {"Brake pad", "Dormant", "Oil 50% off", "Oil 500ml"}},
        {"   ", {"Brake pad", "Dormant", "Oil 50% off", "Oil 500ml"}},
        {"50%", {"Oil 50% off"}},
        {"oil", {"Oil 50% off", "Oil 500ml"}},
        {"oil-b", {"Oil 500ml"}},   // the product code, though the row shows the SKU
        {"sku-77", {"Oil 500ml"}},  // a SKU whatever the case
        {"AbC123", {"Brake pad"}},  // a barcode only in its own case
        {"abc123", {}},
        {"BR", {"Brake pad"}},  // part of a name
        {"OIL-", {}},           // part of a code matches nothing
        {"wash", {}},
        {"old", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.q);
        const auto page = list(c.q);
        EXPECT_EQ(names(page), c.names);
        // No limit is sent and the few rows fit one page, so the total must equal the number of
        // names.
        EXPECT_EQ(page["total"], c.names.size());
    }
}

// Low means at or below the reorder point, so 5000 in stock with a point of 5000 is low, and so is
// a variant without levels, whose stock counts as 0. A variant with no reorder point is not low
// even at -1000.
TEST_F(StockLists, low_and_negative_stock_of_one_warehouse_or_all) {
    const auto second = warehouse("Shop 2");
    const auto low = item({.name = "a low", .reorder_point = 5000});
    item({.name = "b no levels", .reorder_point = 1000});
    const auto zero_point = item({.name = "c negative, no point"});
    const auto split = item({.name = "d split", .reorder_point = 5000});
    book(low, 5000);
    book(zero_point, -1000);
    // Main holds 9000 and the second warehouse 3000 - 1000 - 4000 = -2000. Together that is 7000,
    // above the point of 5000, so "d split" is neither low nor negative overall but is both in the
    // second warehouse.
    book(split, 9000);
    book(split, 3000, second);
    book(split, -1000, second, std::nullopt);
    book(split, -4000, second);
    struct Case {
        bool low;
        bool negative;
        Json wh;
        std::vector<std::string> names;
    };
    // With both flags set a row must meet both conditions. Over the warehouses together nothing
    // does: the one negative variant has no reorder point, and the low ones are not below zero.
    const Case cases[] = {
        {true, false, nullptr, {"a low", "b no levels"}},
        {false, true, nullptr, {"c negative, no point"}},
        {true, false, second, {"a low", "b no levels", "d split"}},
        {false, true, second, {"d split"}},
        {true, true, second, {"d split"}},
        {true, true, nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + std::to_string(c.negative) + c.wh.dump());
        EXPECT_EQ(names(list("", c.low, c.negative, c.wh)), c.names);
    }
    // One warehouse lists every variant, with its own levels only.
    const auto rows = list("", false, false, second)["rows"];
    // Row 0 is "a low", whose 5000 lies in the main warehouse and so shows as 0 here; row 3 is "d
    // split" with its -2000.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0]["qtyMilli"], 0);
    EXPECT_EQ(rows[3]["qtyMilli"], -2000);
}

// "Alpha" and "alpha" are equal when case is ignored, so the one created first, with the lower
// variant id, comes first.
TEST_F(StockLists, pages_are_ordered_by_name_ignoring_case_then_variant) {
    for (const char* n : {"beta", "Alpha", "alpha", "Gamma", "delta"}) item({.name = n});
    EXPECT_EQ(names(list("")), (std::vector<std::string>{"Alpha", "alpha", "beta", "delta", "Gamma"}));
    struct Case {
        Json limit;
        Json offset;
        std::size_t rows;
    };
    // A limit of 0 or -3 is raised to 1 and an offset of -1 to 0. Offset 4 leaves one of the five
    // rows, and offset 9 leaves none while the total still says 5, since it counts the matches and
    // not the page.
    const Case cases[] = {{0, nullptr, 1}, {-3, nullptr, 1},   {2, 4, 1},
                          {2, -1, 2},      {1000, nullptr, 5}, {nullptr, 9, 0}};
    for (const auto& c : cases) {
        const auto page = list("", false, false, nullptr, c.limit, c.offset);
        EXPECT_EQ(page["rows"].size(), c.rows) << c.limit << " " << c.offset;
        EXPECT_EQ(page["total"], 5);
    }
}

// The list keeps its order and stock sums between calls; each step writes, then lists, so a
// kept order or sum that missed the write answers differently from the tables.
TEST_F(StockLists, order_and_search_follow_product_and_variant_writes) {
    item({.name = "Mid"});
    const auto beta = item({.name = "beta"});
    const auto zulu = item({.name = "Zulu"});
    EXPECT_EQ(names(list("")), (std::vector<std::string>{"beta", "Mid", "Zulu"}));
    // Taken by id because the product's name changes in the first step, and the variant itself
    // moves to another product near the end.
    const std::string zulu_variant = std::to_string(zulu);
    // A step with an empty write only lists again, with another search or the low filter, on the
    // rows the step before left.
    struct Step {
        std::string write;
        const char* q;
        bool low;
        std::vector<std::string> names;
    };
    // Each step starts from the rows the earlier ones left. The WHERE clauses tell 'Mid' from
    // 'mid' because SQLite compares text by case here, while the list's order ignores case. At the
    // end "MID" stands twice, for its own variant and the one moved in; alpha has no variant left
    // and drops out. Both are low once the point is 1000, as neither has stock.
    const Step steps[] = {
        {"UPDATE products SET name = 'alpha' WHERE name = 'Zulu'", "", false, {"alpha", "beta", "Mid"}},
        {"UPDATE products SET name = 'mid' WHERE name = 'beta'", "", false, {"alpha", "Mid", "mid"}},
        // Equal names ignoring case, by variant id whichever was written last.
        {"UPDATE products SET name = 'MID' WHERE name = 'Mid'", "", false, {"alpha", "MID", "mid"}},
        {"UPDATE products SET kind = 'service' WHERE name = 'alpha'", "", false, {"MID", "mid"}},
        {"UPDATE products SET kind = 'stock', deleted_at = 'x' WHERE name = 'alpha'", "", false, {"MID", "mid"}},
        {"UPDATE products SET deleted_at = NULL WHERE name = 'alpha'", "", false, {"alpha", "MID", "mid"}},
        {"UPDATE product_variants SET deleted_at = 'x' WHERE id = " + std::to_string(beta),
         "",
         false,
         {"alpha", "MID"}},
        {"INSERT INTO product_variants (uuid, product_id, is_default, sku, created_at, updated_at) "
         "SELECT 'SECOND', id, 0, 'ALPHA-2', 'x', 'x' FROM products WHERE name = 'alpha'",
         "",
         false,
         {"alpha", "alpha", "MID"}},
        {"", "alpha-2", false, {"alpha"}},
        {"UPDATE product_variants SET sku = 'NEW-SKU' WHERE sku = 'ALPHA-2'", "alpha-2", false, {}},
        {"", "new-sku", false, {"alpha"}},
        {"UPDATE product_variants SET barcode = '99X' WHERE sku = 'NEW-SKU'", "99X", false, {"alpha"}},
        {"UPDATE products SET code = 'CODE-M' WHERE name = 'MID'", "code-m", false, {"MID"}},
        {"UPDATE products SET name_2 = 'Second name' WHERE name = 'MID'", "second", false, {"MID"}},
        {"DELETE FROM product_variants WHERE sku = 'NEW-SKU'", "", false, {"alpha", "MID"}},
        // A variant moved to another product takes that product's name and place.
        {"UPDATE product_variants SET is_default = 0, product_id = (SELECT id FROM products WHERE name = 'MID') "
         "WHERE id = " +
             zulu_variant,
         "",
         false,
         {"MID", "MID"}},
        {"", "", true, {}},
        {"UPDATE products SET reorder_point_milli = 1000 WHERE name = 'MID'", "", true, {"MID", "MID"}},
    };
    // The list is asked for after every write, so what it keeps from the step before is in place
    // when the next write comes.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.write + " / " + step.q);
        if (!step.write.empty()) exec(step.write);
        const auto page = list(step.q, step.low);
        EXPECT_EQ(names(page), step.names);
        EXPECT_EQ(page["total"], step.names.size());
    }
}

TEST_F(StockLists, low_and_negative_filters_follow_stock_writes) {
    const auto second = warehouse("Shop 2");
    // The point of 3800 is chosen for the later steps. After -1000 and +5000, a has 4000 and is
    // not low; taking over b's -500 brings it to 3500, which is low but not negative; deleting the
    // second warehouse's levels puts it back at 4000.
    const auto a = item({.name = "a", .reorder_point = 3800});
    const auto b = item({.name = "b", .reorder_point = 2000});
    // The three lists are the names expected after the write: negative and low over the warehouses
    // together, then negative in the second warehouse alone.
    struct Step {
        const char* what;
        std::function<void()> write;
        std::vector<std::string> negative;
        std::vector<std::string> low;
        std::vector<std::string> negative_in_second;
    };
    const Step steps[] = {
        {"no levels", [] {}, {}, {"a", "b"}, {}},
        {"a sold below zero", [&] { book(a, -1000); }, {"a"}, {"a", "b"}, {}},
        {"a bought", [&] { book(a, 5000); }, {}, {"b"}, {}},
        {"b sold below zero in the second", [&] { book(b, -500, second); }, {"b"}, {"b"}, {"b"}},
        {"b's levels moved to a",
         [&] {
             // Moves a level row without a booking, so the sums of two variants change in one
             // write: b loses its -500 and a gains it, in the second warehouse.
             exec("UPDATE stock_levels SET variant_id = " + std::to_string(a) +
                  " WHERE variant_id = " + std::to_string(b));
         },
         {},
         {"a", "b"},
         {"a"}},
        {"the second's levels deleted",
         [&] { exec("DELETE FROM stock_levels WHERE warehouse_id = " + std::to_string(second)); },
         {},
         {"b"},
         {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.write();
        EXPECT_EQ(names(list("", false, true)), step.negative);
        EXPECT_EQ(names(list("", true, false)), step.low);
        EXPECT_EQ(names(list("", false, true, second)), step.negative_in_second);
    }
}

// A write rolled back after the list was read inside its transaction, and a write committed by
// another connection, are both listed as the tables hold them afterwards.
TEST_F(StockLists, list_shows_rolled_back_and_elsewhere_committed_writes_as_the_tables_hold_them) {
    item({.name = "b", .reorder_point = 1000});
    const auto c = item({.name = "c", .reorder_point = 1000});
    book(c, 5000);
    // Changes both things the list depends on: the name moves c ahead of b, and the quantity turns
    // its stock from 5000 to -1. One booking made one level, so the sum is -1 too.
    const std::string write = "UPDATE products SET name = 'a' WHERE name = 'c'; "
                              "UPDATE stock_levels SET qty_milli = -1 WHERE variant_id = " +
                              std::to_string(c) + ";";
    // Once written, the renamed variant is negative and low with -1, and b is low with no stock.
    // Otherwise c has 5000, above its point of 1000, and only b is low.
    auto expect_written = [&](bool written) {
        using Names = std::vector<std::string>;
        EXPECT_EQ(names(list("")), (written ? Names{"a", "b"} : Names{"b", "c"}));
        EXPECT_EQ(names(list("", false, true)), (written ? Names{"a"} : Names{}));
        EXPECT_EQ(names(list("", true, false)), (written ? Names{"a", "b"} : Names{"b"}));
    };
    // In the first round this test has not listed anything before BEGIN, so the first read sees
    // uncommitted rows that ROLLBACK then takes away. In the second round the list was already
    // read after the first rollback.
    for (const char* when : {"first read inside the transaction", "kept from before the transaction"}) {
        SCOPED_TRACE(when);
        exec("BEGIN");
        exec(write);
        expect_written(true);
        exec("ROLLBACK");
        expect_written(false);
    }

    std::string file;
    {
        // The connection is held only while the path is read and is given back at the end of the
        // block, before the list is asked for again. The path is copied into a string, so it
        // outlasts the block.
        auto conn = state->lock_db();
        file = sqlite3_db_filename(conn->handle(), "main");
    }
    {
        // A second connection to the same database file. With no BEGIN, SQLite commits each update
        // by itself, and the state's own connection runs neither of them, yet the list must show
        // both.
        auto other = db::Db::open(file);
        ASSERT_TRUE(other);
        ASSERT_TRUE((*other)->exec(write));
    }
    expect_written(true);
}

// The null q is sent while still signed in, so the refusal comes from the filter. After signing
// out q is a string, so the error comes from the missing session.
TEST_F(StockLists, stock_list_takes_only_a_signed_in_session_and_a_whole_filter) {
    EXPECT_EQ(run("stock_list", {{"filter", {{"q", nullptr}, {"lowStock", false}, {"negative", false}}}}).outcome,
              commands::Outcome::refused);
    sign_out();
    EXPECT_EQ(error_key("stock_list", {{"filter", {{"q", ""}, {"lowStock", false}, {"negative", false}}}}),
              "errors.notAuthenticated");
}

// Reads the movements of one variant, newest first, where StockLists reads the stock they add up
// to.
class StockLog : public StockShop {
protected:
    Json log(std::int64_t variant, Json wh = nullptr, Json limit = nullptr, Json offset = nullptr) {
        return ok("stock_log", {{"variantId", variant}, {"warehouseId", wh}, {"limit", limit}, {"offset", offset}});
    }
};

TEST_F(StockLog, rows_name_their_document_batch_serial_and_user_newest_first) {
    const auto v = item({});
    const auto second = warehouse("Shop 2");
    const auto b = batch(v, "LOT-9", std::nullopt);
    // The invoice is already marked deleted when inserted; the log must still find its number.
    const auto invoice = insert("INSERT INTO invoices (uuid, invoice_no, seq, business_date, warehouse_id, created_at, "
                                "updated_at, deleted_at) VALUES (?1, 'INV-7', 7, '2026-10-09', ?2, 'x', 'x', 'x')",
                                uuid(), main_wh);
    book(v, 3000, std::nullopt, b, stock::SourceType::invoice, invoice);     // a deleted invoice still names itself
    book(v, 2000, second, std::nullopt, stock::SourceType::purchase, 4242);  // no such order
    // Given no warehouse, batch or source id. Its balance of -1000 leaves out the 3000 in the same
    // warehouse, because those are kept under batch LOT-9.
    book(v, -1000, std::nullopt, std::nullopt, stock::SourceType::open_pack);
    const auto page = log(v);
    EXPECT_EQ(page["total"], 3);
    const auto& rows = page["rows"];
    // Newest first turns the booking order around: row 0 is the opened pack, row 1 the purchase,
    // row 2 the invoice.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["kind"], "sale");
    EXPECT_EQ(rows[0]["reference"], nullptr);
    EXPECT_EQ(rows[0]["sourceType"], "open_pack");
    EXPECT_EQ(rows[0]["sourceId"], nullptr);
    EXPECT_EQ(rows[0]["balanceAfterMilli"], -1000);  // its own level, not the others'
    EXPECT_EQ(rows[1]["warehouse"], "Shop 2");
    EXPECT_EQ(rows[1]["reference"], nullptr);
    // A source id that matches no document is still given as stored; only the reference is null.
    EXPECT_EQ(rows[1]["sourceId"], 4242);
    EXPECT_EQ(rows[2]["reference"], "INV-7");
    EXPECT_EQ(rows[2]["batchNo"], "LOT-9");
    EXPECT_EQ(rows[2]["serial"], nullptr);
    EXPECT_TRUE(rows[2]["userName"].is_string());

    // The total follows the warehouse filter: one of the three movements was in the second shop.
    const auto one = log(v, second);
    EXPECT_EQ(one["total"], 1);
    EXPECT_EQ(one["rows"][0]["qtyMilli"], 2000);
    // A limit of 0 is raised to 1, and offset 1 skips the newest row, which leaves the purchase of
    // 2000. In the next line the offset of -4 counts as 0, so the three rows come back.
    EXPECT_EQ(log(v, nullptr, 0, 1)["rows"][0]["qtyMilli"], 2000);
    EXPECT_EQ(log(v, nullptr, 5, -4)["rows"].size(), 3u);
    // An unknown variant gives an empty page, not an error.
    EXPECT_EQ(log(987654), (Json{{"rows", Json::array()}, {"total", 0}}));
}

}  // namespace
}  // namespace tdm::testing
