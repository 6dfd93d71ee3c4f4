// Receiving goods and direct stock-in: purchase units converted into stock, the average cost and
// its rounding, partial and full receipts, new selling prices with their history, batches,
// serial numbers, and the payment that may come with a receipt.
#include <gtest/gtest.h>

#include <algorithm>

#include "commands/purchases_shop.h"

namespace tdm::testing {
namespace {

// Drives the receive_purchase_order and stock_in commands and checks both their answers and the
// tables they write. A test adds products, saves an order, builds receipt lines from that order's
// item ids, and then compares the returned view with stock, cost, price history, serials and the
// supplier's balance. Quantities are in thousandths, so 1000 is one unit, and money is in whole
// paisa. SetUp gives each test its own supplier, and the stock-in tests further down reuse the
// same fixture.
class Receiving : public PurchasesShop {
protected:
    void SetUp() override {
        PurchasesShop::SetUp();
        supplier = add_supplier("Ace Traders");
    }
    // Goes through `ok`, so it is for receipts that must succeed; refused ones pass receive_args
    // to error_key or error_code instead. The default payment has amount 0.
    Json receive(std::int64_t po, const Json& lines, bool close = false, const Json& payment = pay(0)) {
        return ok("receive_purchase_order", receive_args(po, lines, close, payment));
    }
    // Counts only rows whose source is a purchase order, so a price change logged from elsewhere
    // would not be seen here.
    std::int64_t history_rows(std::int64_t variant, const std::string& field) {
        return number("SELECT COUNT(*) FROM product_prices_history WHERE variant_id = ?1 AND field = ?2 "
                      "AND source_type = 'purchase_order'",
                      variant, field);
    }
    // Counts log rows, not units: three serialized units received together give 3, while two units
    // received without serials give 1.
    std::int64_t movements(std::int64_t variant) {
        return number("SELECT COUNT(*) FROM inventory_log WHERE variant_id = ?1 AND kind = 'purchase'", variant);
    }

    std::int64_t supplier = 0;
};

TEST_F(Receiving, cartons_arrive_as_pieces_and_the_order_owes_what_came) {
    auto filter = add_product({.name = "Filter", .unit = "pcs"});
    // The factor is in thousandths of the base unit, so 12000 makes one carton 12 pieces.
    add_pack_unit(filter, "carton", 12000);
    auto po = ok("save_purchase_order",
                 save_args(order(supplier, {po_line(filter, 3000, 120000, {{"unitId", unit_id("carton")}})},
                                 {{"otherChargesPaisa", 5000}, {"discountPaisa", 2000}}),
                           true));
    const std::int64_t id = po["id"];

    // Two of the three cartons arrive: 2 x 12 = 24 pieces in stock, each costing 120000 / 12 =
    // 10000, and 2 x 120000 = 240000 is owed.
    auto partial = receive(id, {receive_line(item_id(po, 0), 2000)});
    EXPECT_EQ(partial["status"], "partial");
    EXPECT_EQ(partial["receivedDate"], "2026-10-09");
    // The order item counts in its own unit, cartons, while stock counts in pieces.
    EXPECT_EQ(partial["items"][0]["qtyReceivedMilli"], 2000);
    EXPECT_EQ(stock_of(filter), 24000);
    EXPECT_EQ(cost_of(filter), 10000);
    EXPECT_EQ(partial["payablePaisa"], 240000);  // no charges or discount before the order is complete
    expect_balance_matches_ledger(supplier);
    EXPECT_EQ(stored_balance(supplier), 240000);

    // A receipt line carries what arrives now, not the running total, so the last carton is sent
    // as 1000 and not 3000.
    auto full = receive(id, {receive_line(item_id(po, 0), 1000)});
    EXPECT_EQ(full["status"], "received");
    EXPECT_EQ(stock_of(filter), 36000);
    // The order is now complete, so its charges and discount count for the first time: 3 x 120000
    // + 5000 - 2000 = 363000.
    EXPECT_EQ(full["payablePaisa"], 360000 + 5000 - 2000);
    EXPECT_EQ(stored_balance(supplier), 363000);
    expect_balance_matches_ledger(supplier);
    // A zero line with closing asked for still meets the lock: a received order takes no further
    // receipt, not even an empty one.
    EXPECT_EQ(error_key("receive_purchase_order", receive_args(id, {receive_line(item_id(po, 0), 0)}, true)),
              "errors.poLocked");
}

TEST_F(Receiving, unit_cost_and_base_quantity_round_half_away_from_zero) {
    // The last two fields are compared only when `key` is empty; a refused case must leave stock
    // at 0 instead.
    struct Case {
        std::string unit;  // the product's own unit
        std::int64_t factor;
        std::int64_t ordered;
        std::int64_t received;
        std::int64_t price;
        const char* key;  // empty: received
        std::int64_t base_qty;
        std::int64_t unit_cost;
    };
    // Unit cost is the price divided by the factor: 1000 / 3 = 333.3 gives 333, 1000 / 6 = 166.7
    // gives 167, and 10 / 1.5 = 6.67 gives 7. One box of 1.5 pieces is refused because pieces must
    // be whole, but two boxes make 3. Litres may be split, and 0.333 x 1.5 = 0.4995 is the exact
    // half that rounds up to 500 thousandths.
    const std::vector<Case> cases = {
        {"pcs", 3000, 1000, 1000, 1000, "", 3000, 333},
        {"pcs", 6000, 1000, 1000, 1000, "", 6000, 167},
        {"pcs", 1500, 2000, 1000, 10, "errors.wholeUnits", 0, 0},
        {"pcs", 1500, 2000, 2000, 10, "", 3000, 7},
        {"l", 1500, 1000, 333, 10, "", 500, 7},
    };
    for (const auto& c : cases) {
        auto variant = add_product({.name = "Item " + std::to_string(c.factor) + c.key, .unit = c.unit});
        // The pack size belongs to the product, so the same "box" can hold a different amount in
        // each case.
        add_pack_unit(variant, "box", c.factor);
        auto po = save_order(supplier, {po_line(variant, c.ordered, c.price, {{"unitId", unit_id("box")}})});
        auto args = receive_args(po["id"], {receive_line(item_id(po, 0), c.received)});
        if (std::string(c.key).empty()) {
            ok("receive_purchase_order", args);
            EXPECT_EQ(stock_of(variant), c.base_qty) << c.factor;
            // The logged cost is per base unit, not per box, and the variant is received only
            // once, so one row is expected.
            EXPECT_EQ(number("SELECT unit_cost_paisa FROM inventory_log WHERE variant_id = ?1", variant), c.unit_cost)
                << c.factor;
        } else {
            EXPECT_EQ(error_key("receive_purchase_order", args), c.key) << c.factor;
            EXPECT_EQ(stock_of(variant), 0);
        }
    }
}

TEST_F(Receiving, quantities_are_checked_and_a_refused_line_undoes_the_whole_receipt) {
    auto a = add_product({.name = "A", .unit = "pcs"});
    auto b = add_product({.name = "B", .unit = "pcs"});
    // The cases below all run against this one order, so each refusal must leave it untouched for
    // the next case and for the successful receipt at the end.
    auto po = save_order(supplier, {po_line(a, 2000, 10), po_line(b, 1000, 10)});
    // Orders the same product as the first order, so a line naming this item is refused for its
    // order and not for its variant.
    auto other = save_order(supplier, {po_line(a, 1000, 10)});
    const std::int64_t id = po["id"];
    struct Case {
        const char* what;
        Json lines;
        bool close;
        Json payment;
        const char* key;
    };
    const Json store_credit{{"amountPaisa", 100}, {"paymentTypeId", payment_type("store_credit")}, {"reference", ""}};
    // In the third case the line for B is good and comes first, so B's stock shows whether it is
    // undone when A asks for 3000 of 2000. In the repeated-item case each line fits alone, but
    // 1000 + 2000 together pass the 2000 ordered. The last case has a valid closing, and only the
    // payment type is refused.
    const std::vector<Case> cases = {
        {"nothing typed", Json::array(), false, pay(0), "errors.nothingReceived"},
        {"only zeros", {receive_line(item_id(po, 0), 0)}, false, pay(0), "errors.nothingReceived"},
        {"more than ordered after a good line",
         {receive_line(item_id(po, 1), 1000), receive_line(item_id(po, 0), 3000)},
         false,
         pay(0),
         "errors.receiveQuantity"},
        {"negative", {receive_line(item_id(po, 0), -1000)}, false, pay(0), "errors.receiveQuantity"},
        {"another order's item", {receive_line(item_id(other, 0), 1000)}, false, pay(0), "errors.receiveQuantity"},
        {"the same item twice past its quantity",
         {receive_line(item_id(po, 0), 1000), receive_line(item_id(po, 0), 2000)},
         false,
         pay(0),
         "errors.receiveQuantity"},
        {"bad date",
         {receive_line(item_id(po, 0), 1000, {{"expiryDate", "2026-13-01"}})},
         false,
         pay(0),
         "errors.dateFormat"},
        {"a refused payment undoes the closing", Json::array(), true, store_credit, "errors.paymentType"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_key("receive_purchase_order", receive_args(id, c.lines, c.close, c.payment)), c.key) << c.what;
    }
    // After all the refusals nothing may remain: no stock for either product, no received quantity
    // on any item, and the order still open.
    EXPECT_EQ(stock_of(a) + stock_of(b), 0);
    EXPECT_EQ(count("SELECT COALESCE(SUM(qty_received_milli), 0) FROM purchase_order_items"), 0);
    EXPECT_EQ(text("SELECT status FROM purchase_orders WHERE id = ?1", id), "ordered");

    // A zero line with an unknown item is skipped unread.
    auto view = receive(id, {receive_line(999999, 0), receive_line(item_id(po, 0), 2000)});
    EXPECT_EQ(view["status"], "partial");
    // Closing with nothing more: received, owing only what came.
    auto closed = receive(id, Json::array(), true);
    // An empty list is accepted here because closing is asked for; without it the same list gives
    // errors.nothingReceived.
    EXPECT_EQ(closed["status"], "received");
    // Two of A at 10 make 20; the one B that never came is not owed.
    EXPECT_EQ(closed["payablePaisa"], 20);
}

TEST_F(Receiving, refused_orders_and_days_write_nothing) {
    auto a = add_product({.name = "A", .unit = "pcs"});
    auto cancelled = save_order(supplier, {po_line(a, 1000, 10)});
    ok("cancel_purchase_order", {{"id", cancelled["id"]}, {"reason", "not needed"}});
    EXPECT_EQ(error_key("receive_purchase_order",
                        receive_args(cancelled["id"], {receive_line(item_id(cancelled, 0), 1000)})),
              "errors.poLocked");
    // An unknown order is told apart by its error code, whereas a locked one is told apart by its
    // message key.
    EXPECT_EQ(error_code("receive_purchase_order", receive_args(999999, Json::array(), true)), "not_found");

    // A draft can be received straight away, but not on a closed day.
    auto draft = ok("save_purchase_order", save_args(order(supplier, {po_line(a, 1000, 10)}), false));
    // This is the day the receipt would be dated, the same day the other tests see as
    // receivedDate.
    close_day("2026-10-09");
    EXPECT_EQ(error_key("receive_purchase_order", receive_args(draft["id"], {receive_line(item_id(draft, 0), 1000)})),
              "errors.dayClosed");
    // With the day open again the identical receipt succeeds, which shows that the closed day was
    // the only reason for the refusal.
    exec("DELETE FROM day_closes");
    EXPECT_EQ(receive(draft["id"], {receive_line(item_id(draft, 0), 1000)})["status"], "received");

    set_module("purchase_orders", false);
    // The order is already received and would answer errors.poLocked, so module_off shows that the
    // module is checked first.
    EXPECT_EQ(error_code("receive_purchase_order", receive_args(draft["id"], Json::array(), true)), "module_off");
}

TEST_F(Receiving, cost_averages_and_new_prices_leave_their_history) {
    auto oil = add_product({.name = "Oil", .pricePaisa = 10000, .costPaisa = 6000, .unit = "pcs", .stockMilli = 10000});
    // Gives the variant a discounted price, so the receipt has something to clear.
    exec("UPDATE product_variants SET discounted_price_paisa = 9500 WHERE id = " + std::to_string(oil));
    // New prices are asked for with a retail price but no discounted one, so the old discount is
    // removed rather than kept.
    auto po = save_order(supplier, {po_line(oil, 10000, 8000, {{"updatePrices", true}, {"retailPricePaisa", 12000}})});
    receive(po["id"], {receive_line(item_id(po, 0), 5000)});

    EXPECT_EQ(cost_of(oil), 6667);  // (6000 x 10 + 8000 x 5) / 15, rounded
    EXPECT_EQ(number("SELECT retail_price_paisa FROM product_variants WHERE id = ?1", oil), 12000);
    EXPECT_EQ(number("SELECT discounted_price_paisa IS NULL FROM product_variants WHERE id = ?1", oil), 1);
    EXPECT_EQ(history_rows(oil, "cost"), 1);
    EXPECT_EQ(history_rows(oil, "retail"), 1);
    // Clearing the discount is logged as well: the row keeps the old 9500, has no new value, and
    // points back to the order through source_id.
    EXPECT_EQ(number("SELECT old_paisa FROM product_prices_history WHERE field = 'discounted' AND new_paisa IS NULL "
                     "AND source_id = ?1",
                     po["id"].get<std::int64_t>()),
              9500);

    // The second receipt keeps the first receipt's snapshot; the same retail price writes no row.
    auto second = receive(po["id"], {receive_line(item_id(po, 0), 5000)});
    // The cost was already 6667 when this second receipt arrived, yet the item still reports 6000,
    // the value from before the order's first receipt.
    EXPECT_EQ(second["items"][0]["oldCostPaisa"], 6000);
    EXPECT_EQ(second["items"][0]["oldRetailPaisa"], 10000);
    EXPECT_EQ(history_rows(oil, "retail"), 1);
    EXPECT_EQ(history_rows(oil, "discounted"), 1);

    // Without updatePrices the variant's prices stay; an unchanged cost writes no cost row.
    auto flat = add_product({.name = "Flat", .pricePaisa = 500, .costPaisa = 300, .unit = "pcs", .stockMilli = 1000});
    // po_line sets updatePrices to false, so the 900 and 800 given here must not reach the
    // variant. The cost averages to (300 x 1 + 300 x 1) / 2 = 300, which is no change.
    auto keep =
        save_order(supplier, {po_line(flat, 1000, 300, {{"retailPricePaisa", 900}, {"discountedPricePaisa", 800}})});
    receive(keep["id"], {receive_line(item_id(keep, 0), 1000)});
    EXPECT_EQ(number("SELECT retail_price_paisa FROM product_variants WHERE id = ?1", flat), 500);
    // Counts rows from every source and field, which is stricter than history_rows.
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_prices_history WHERE variant_id = " + std::to_string(flat)), 0);
}

TEST_F(Receiving, batches_are_found_or_made_and_a_shared_batch_number_is_a_plain_refusal) {
    set_module("batches_expiry", true);
    auto syrup = add_product({.name = "Syrup", .unit = "pcs", .batches = true});
    // The same product stands on the order twice; the batch number is what keeps the two items
    // apart.
    auto po = save_order(supplier,
                         {po_line(syrup, 5000, 10, {{"batchNo", "A"}}), po_line(syrup, 5000, 10, {{"batchNo", "B"}})});
    // One item may be split over several lines. The first two become one batch once the spaces
    // around " A " are trimmed, and the third makes a second batch because its expiry differs.
    receive(po["id"], {receive_line(item_id(po, 0), 1000, {{"batchNo", " A "}, {"expiryDate", "2027-01-01"}}),
                       receive_line(item_id(po, 0), 1000, {{"batchNo", "A"}, {"expiryDate", "2027-01-01"}}),
                       receive_line(item_id(po, 0), 1000, {{"batchNo", "A"}, {"expiryDate", "2028-01-01"}})});
    EXPECT_EQ(count("SELECT COUNT(*) FROM batches WHERE batch_no = 'A'"), 2);  // same number, other expiry
    receive(po["id"], {receive_line(item_id(po, 1), 1000)});                   // no number, no date: no batch
    EXPECT_EQ(count("SELECT COUNT(*) FROM stock_levels WHERE batch_id IS NULL"), 1);

    // Giving item B the batch number item A carries would break the one-item-per-batch rule.
    EXPECT_EQ(error_key("receive_purchase_order",
                        receive_args(po["id"], {receive_line(item_id(po, 1), 1000, {{"batchNo", "A"}})})),
              "errors.duplicateLine");
    // Three units for the first item and one for the second; the refused line added nothing.
    EXPECT_EQ(stock_of(syrup), 4000);

    // With the module off the batch details are still kept on the order item, but no batch row is
    // made for them.
    set_module("batches_expiry", false);
    auto later = receive(po["id"], {receive_line(item_id(po, 1), 1000, {{"batchNo", "C"}, {"mfgDate", "2026-09-01"}})});
    EXPECT_EQ(later["items"][1]["batchNo"], "C");
    EXPECT_EQ(later["items"][1]["mfgDate"], "2026-09-01");
    EXPECT_EQ(count("SELECT COUNT(*) FROM batches WHERE batch_no = 'C'"), 0);
}

TEST_F(Receiving, serials_come_in_one_per_unit) {
    set_module("serials", true);
    auto phone = add_product({.name = "Phone", .unit = "pcs", .serialized = true});
    // A serial that was sold may come back in, while one still in stock, like HERE1 below, may
    // not.
    auto sold = add_serial(phone, "OLD1");
    exec("UPDATE serials SET status = 'sold' WHERE id = " + std::to_string(sold));
    add_serial(phone, "HERE1");
    auto po = save_order(supplier, {po_line(phone, 3000, 1000)});
    const auto item = item_id(po, 0);
    struct Case {
        Json serials;
        const char* key;
    };
    // Serials are compared by a key that ignores case and dashes. The blank entry is dropped,
    // leaving two serials for three units; "abc-1" and "ABC1" share a key; "--" leaves nothing to
    // compare; 41 characters is too long; and "here-1" matches the HERE1 in stock.
    const std::vector<Case> cases = {
        {{"A1", " ", "B1"}, "errors.serialsCount"},     {{"abc-1", "ABC1", "X"}, "errors.serialInvalid"},
        {{"--", "Y", "X"}, "errors.serialInvalid"},     {{std::string(41, 'Z'), "Y", "X"}, "errors.serialInvalid"},
        {{"here-1", "Y", "X"}, "errors.serialInStock"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_key("receive_purchase_order",
                            receive_args(po["id"], {receive_line(item, 3000, {{"serials", c.serials}})})),
                  c.key)
            << c.serials.dump();
    }
    // " n-1 " is stored trimmed but otherwise as typed, while "old1" finds the sold serial and
    // keeps its stored spelling, OLD1.
    auto view = receive(po["id"], {receive_line(item, 3000, {{"serials", {" n-1 ", "old1", "N2"}}})});
    auto serials = view["items"][0]["serials"].get<std::vector<std::string>>();
    // Sorted so the check does not depend on the order of the answer; capitals sort before small
    // letters, which puts "n-1" last.
    std::sort(serials.begin(), serials.end());
    EXPECT_EQ(serials, (std::vector<std::string>{"N2", "OLD1", "n-1"}));
    // The existing serial row is reused: the same id now points to this order item and is back in
    // stock.
    EXPECT_EQ(number("SELECT purchase_order_item_id FROM serials WHERE id = ?1", sold), item);
    EXPECT_EQ(text("SELECT status FROM serials WHERE id = ?1", sold), "in_stock");
    // Each serialized unit gets its own stock movement.
    EXPECT_EQ(movements(phone), 3);
    EXPECT_EQ(number("SELECT COUNT(*) FROM serials WHERE serial_key = 'N1'"), 1);

    // With the module off the serials are not looked at.
    set_module("serials", false);
    auto plain = save_order(supplier, {po_line(phone, 2000, 1000)});
    receive(plain["id"], {receive_line(item_id(plain, 0), 2000, {{"serials", {"Q"}}})});
    // Two units came with one serial and were not refused, and they add a single movement: 3 + 1 =
    // 4.
    EXPECT_EQ(movements(phone), 4);
}

TEST_F(Receiving, a_receipt_may_pay_the_supplier) {
    auto a = add_product({.name = "A", .unit = "pcs"});
    auto po = save_order(supplier, {po_line(a, 2000, 5000)});
    // Goods worth 2 x 5000 = 10000 arrive and 4000 is paid in the same call, so 6000 stays owed.
    auto view = receive(po["id"], {receive_line(item_id(po, 0), 2000)}, false, pay(4000, "CHQ 7"));
    EXPECT_EQ(view["paidPaisa"], 4000);
    ASSERT_EQ(view["payments"].size(), 1u);
    EXPECT_EQ(view["payments"][0]["reference"], "CHQ 7");
    EXPECT_EQ(stored_balance(supplier), 6000);
    expect_balance_matches_ledger(supplier);
    EXPECT_EQ(text("SELECT after_json FROM audit_log WHERE action = 'receive'"),
              R"({"payablePaisa":10000,"status":"received"})");
}

// Adds nothing to the fixture; it only groups these tests under their own name.
class StockIn : public Receiving {};

TEST_F(StockIn, goods_without_an_order_are_received_in_full_at_once) {
    set_module("purchase_orders", false);  // not needed here
    set_module("serials", true);
    auto tv = add_product({.name = "TV", .unit = "pcs", .serialized = true});
    auto cable = add_product({.name = "Cable", .unit = "pcs"});
    // The two TV lines share product and price and are merged into one item with both serials, so
    // three lines give two items. The total is 2 x 30000 + 4 x 250 = 61000.
    auto view =
        stock_in_order(std::nullopt, {po_line(tv, 1000, 30000, {{"serials", {"T1"}}}), po_line(cable, 4000, 250),
                                      po_line(tv, 1000, 30000, {{"serials", {"T2"}}})});
    EXPECT_EQ(view["status"], "received");
    EXPECT_EQ(view["orderDate"], "2026-10-09");
    EXPECT_EQ(view["receivedDate"], "2026-10-09");
    ASSERT_EQ(view["items"].size(), 2u);
    EXPECT_EQ(view["items"][0]["serials"], Json({"T1", "T2"}));
    EXPECT_EQ(view["items"][0]["qtyReceivedMilli"], 2000);
    EXPECT_EQ(view["payablePaisa"], 61000);
    EXPECT_EQ(view["paidPaisa"], 61000);  // nobody to owe: paid in full
    EXPECT_EQ(stock_of(tv), 2000);
    EXPECT_EQ(text("SELECT after_json FROM audit_log WHERE action = 'stock_in'"),
              R"({"lines":2,"paidPaisa":61000,"payablePaisa":61000,"poNo":"PO-2610-00001"})");
    // One stock-in leaves one audit row for the order, not separate rows for saving and receiving
    // it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE entity = 'purchase_order'"), 1);
}

TEST_F(StockIn, refusals_leave_no_order_and_no_number) {
    set_module("serials", true);
    auto tv = add_product({.name = "TV", .unit = "pcs", .serialized = true});
    auto cable = add_product({.name = "Cable", .unit = "pcs"});
    add_serial(tv, "T9");
    // Without a supplier the whole amount counts as paid, so a payment of its own is refused.
    EXPECT_EQ(error_key("stock_in", {{"input", order(std::nullopt, {po_line(cable, 1000, 10)})}, {"pay", pay(5)}}),
              "errors.paymentNeedsSupplier");
    EXPECT_EQ(error_key("stock_in",
                        {{"input", order(supplier, {po_line(tv, 2000, 10, {{"serials", {"T1"}}})})}, {"pay", pay(0)}}),
              "errors.serialsCount");
    // "t-9" has the same key as the T9 already in stock.
    EXPECT_EQ(error_key("stock_in",
                        {{"input", order(supplier, {po_line(tv, 1000, 10, {{"serials", {"t-9"}}})})}, {"pay", pay(0)}}),
              "errors.serialInStock");
    close_day("2026-10-09");
    EXPECT_EQ(error_key("stock_in", {{"input", order(supplier, {po_line(cable, 1000, 10)})}, {"pay", pay(0)}}),
              "errors.dayClosed");
    // Needed for the successful stock-in below, which falls on the same day.
    exec("DELETE FROM day_closes");
    EXPECT_EQ(count("SELECT COUNT(*) FROM purchase_orders"), 0);
    EXPECT_EQ(stock_of(cable), 0);

    // Getting the first order number shows that none of the refused attempts used one up. The
    // supplier is then owed 2 x 1000 - 500 = 1500.
    auto paid = stock_in_order(supplier, {po_line(cable, 2000, 1000)}, pay(500));
    EXPECT_EQ(paid["poNo"], "PO-2610-00001");
    EXPECT_EQ(paid["paidPaisa"], 500);
    EXPECT_EQ(stored_balance(supplier), 1500);
    expect_balance_matches_ledger(supplier);
}

}  // namespace
}  // namespace tdm::testing
