// Ending purchases and sending goods back: cancelling open orders, deleting purchases with their
// stock, serials and payments, and debit notes with their numbers, portions and totals.
#include <gtest/gtest.h>

#include "commands/purchases_shop.h"

namespace tdm::testing {
namespace {

// Runs cancel_purchase_order, delete_purchase and return_to_supplier on purchases and stock
// prepared by the helpers, then reads back stock, serials, audit entries and the supplier's
// balance. The tests share one supplier and one plain item made in SetUp, and DebitNotes builds on
// the same fixture. Quantities are in thousandths and money in paisa, so 10000 at 500 is payable
// as 5000. Tests about closed days move the clock past the day they close, then empty day_closes
// to show that the same deletion goes through.
class ClosingPurchases : public PurchasesShop {
protected:
    void SetUp() override {
        PurchasesShop::SetUp();
        supplier = add_supplier("Ace Traders");
        item = add_product({.name = "Filter", .unit = "pcs"});
    }
    // The default reason is an acceptable one, so a refusal comes from the state of the purchase.
    std::string delete_error(const Json& id, const std::string& reason = "wrong supplier") {
        return error_key("delete_purchase", {{"id", id}, {"reason", reason}});
    }

    std::int64_t supplier = 0;
    std::int64_t item = 0;
};

TEST_F(ClosingPurchases, only_open_orders_cancel) {
    auto draft = ok("save_purchase_order", save_args(order(supplier, {po_line(item, 1000, 10)}), false));
    auto view = ok("cancel_purchase_order", {{"id", draft["id"]}, {"reason", "  not needed  "}});
    EXPECT_EQ(view["status"], "cancelled");
    // The earlier status is stored as a JSON string, hence the quotes. Only one cancellation has
    // been made so far, so the query needs no id.
    EXPECT_EQ(text("SELECT before_json FROM audit_log WHERE action = 'cancel'"), "\"draft\"");
    EXPECT_EQ(text("SELECT reason FROM audit_log WHERE action = 'cancel'"), "not needed");

    auto partial = save_order(supplier, {po_line(item, 2000, 10)});
    ok("receive_purchase_order", receive_args(partial["id"], {receive_line(item_id(partial, 0), 1000)}));
    auto received = stock_in_order(supplier, {po_line(item, 1000, 10)});
    auto deleted = save_order(supplier, {po_line(item, 1000, 10)});
    ok("delete_purchase", {{"id", deleted["id"]}, {"reason", "typed twice"}});
    // Partly received, fully received, already cancelled and deleted orders all give the same key.
    // A deleted order is therefore told apart from an unknown id, which gives not_found.
    for (const auto& id : {partial["id"], received["id"], draft["id"], deleted["id"]}) {
        EXPECT_EQ(error_key("cancel_purchase_order", {{"id", id}, {"reason", "not needed"}}), "errors.poLocked") << id;
    }
    EXPECT_EQ(error_code("cancel_purchase_order", {{"id", 999999}, {"reason", "not needed"}}), "not_found");
    // This order is already cancelled, yet the answer is about the reason: the reason is checked
    // before the state.
    EXPECT_EQ(error_key("cancel_purchase_order", {{"id", draft["id"]}, {"reason", "no"}}), "errors.reasonRequired");
}

TEST_F(ClosingPurchases, deleting_reverses_stock_even_below_zero_and_keeps_prices) {
    set_module("batches_expiry", true);
    // The cost starts at 0 and the price at 900, so the 500 and 1200 found after the deletion can
    // only have come from this purchase.
    auto syrup = add_product({.name = "Syrup", .pricePaisa = 900, .costPaisa = 0, .unit = "pcs", .batches = true});
    auto po = stock_in_order(supplier,
                             {po_line(syrup, 10000, 500,
                                      {{"batchNo", "B"}, {"updatePrices", true}, {"retailPricePaisa", 1200}})},
                             pay(1000));
    const std::int64_t id = po["id"];
    const std::int64_t batch = number("SELECT id FROM batches WHERE batch_no = 'B'");
    exec("UPDATE stock_levels SET qty_milli = 6000 WHERE batch_id = " + std::to_string(batch));  // 4 sold since

    ok("delete_purchase", {{"id", id}, {"reason", "  wrong supplier "}});
    EXPECT_EQ(number("SELECT qty_milli FROM inventory_log WHERE kind = 'purchase_reversal' AND batch_id = ?1", batch),
              -10000);
    // The reversal takes back the full 10000 received, not just what is left: 6000 - 10000 =
    // -4000.
    EXPECT_EQ(number("SELECT qty_milli FROM stock_levels WHERE batch_id = ?1", batch), -4000);
    EXPECT_EQ(cost_of(syrup), 500);
    EXPECT_EQ(number("SELECT retail_price_paisa FROM product_variants WHERE id = ?1", syrup), 1200);
    EXPECT_EQ(count("SELECT COUNT(*) FROM supplier_payments WHERE deleted_at IS NULL"), 0);
    // The payable of 5000 and the payment of 1000 both drop out of the balance.
    EXPECT_EQ(stored_balance(supplier), 0);
    expect_balance_matches_ledger(supplier);

    // A deleted purchase can still be read. It keeps its status and gains the reason, while its
    // payable and payments are gone; the audit entry below preserves the 5000.
    auto view = ok("get_purchase_order", {{"id", id}});
    EXPECT_EQ(view["deleteReason"], "wrong supplier");
    EXPECT_EQ(view["status"], "received");
    EXPECT_EQ(view["payablePaisa"], 0);
    EXPECT_TRUE(view["payments"].empty());
    EXPECT_EQ(text("SELECT before_json FROM audit_log WHERE action = 'delete' AND entity = 'purchase_order'"),
              R"({"payablePaisa":5000,"poNo":"PO-2610-00001"})");
    EXPECT_EQ(delete_error(id), "errors.notFound");
}

TEST_F(ClosingPurchases, deleting_is_refused_while_a_serial_has_left_or_a_day_is_closed) {
    set_module("serials", true);
    auto phone = add_product({.name = "Phone", .unit = "pcs", .serialized = true});
    auto po = stock_in_order(supplier, {po_line(phone, 2000, 100, {{"serials", {"P1", "P2"}}})});
    const std::int64_t serial = number("SELECT id FROM serials WHERE serial_key = 'P1'");
    const std::int64_t branch = add_warehouse("Branch");
    struct Case {
        // An unfinished statement ending in "WHERE id = ", to which the loop adds the serial's id.
        std::string change;
        const char* key;
    };
    // One of the two units being sold, or merely standing in another warehouse, is enough to
    // refuse the whole deletion.
    const std::vector<Case> cases = {
        {"UPDATE serials SET status = 'sold' WHERE id = ", "errors.serialsSold"},
        {"UPDATE serials SET warehouse_id = " + std::to_string(branch) + " WHERE id = ", "errors.serialsSold"},
    };
    for (const auto& c : cases) {
        exec(c.change + std::to_string(serial));
        EXPECT_EQ(delete_error(po["id"]), c.key) << c.change;
        // Puts back both columns whichever case changed them, so the next case and the final
        // deletion start with the unit in stock at home.
        exec("UPDATE serials SET status = 'in_stock', warehouse_id = " + std::to_string(warehouse()) +
             " WHERE id = " + std::to_string(serial));
    }
    close_day("2026-10-09");
    move_clock_to("2026-10-11T08:00:00.000Z");
    EXPECT_EQ(delete_error(po["id"]), "errors.dayClosed");
    exec("DELETE FROM day_closes");

    ok("delete_purchase", {{"id", po["id"]}, {"reason", "wrong supplier"}});
    // The serial rows are kept and marked returned, not removed.
    EXPECT_EQ(count("SELECT COUNT(*) FROM serials WHERE status = 'returned'"), 2);
    EXPECT_EQ(stock_of(phone), 0);
    // The reversal is booked on the day of the deletion, not on the day the goods came in.
    EXPECT_EQ(text("SELECT business_date FROM inventory_log WHERE kind = 'purchase_reversal' LIMIT 1"), "2026-10-11");
}

TEST_F(ClosingPurchases, a_live_payment_on_a_closed_day_blocks_the_deletion) {
    auto po = save_order(supplier, {po_line(item, 1000, 10)});
    // Nothing of this order is received, so the payment is what ties it to the day closed next.
    ok("pay_supplier", {{"input", {{"supplierId", supplier}, {"poId", po["id"]}, {"pay", pay(5)}, {"note", ""}}}});
    close_day("2026-10-09");
    move_clock_to("2026-10-10T08:00:00.000Z");
    EXPECT_EQ(delete_error(po["id"]), "errors.dayClosed");
    exec("DELETE FROM day_closes");
    ok("delete_purchase", {{"id", po["id"]}, {"reason", "wrong supplier"}});
    // With no goods received there is no stock to reverse, so no log row is written.
    EXPECT_EQ(count("SELECT COUNT(*) FROM inventory_log WHERE kind = 'purchase_reversal'"), 0);
    EXPECT_EQ(stored_balance(supplier), 0);
}

class DebitNotes : public ClosingPurchases {
protected:
    // Builds the arguments for return_to_supplier. An entry in changes replaces a default such as
    // reason or supplierId, or adds a field such as warehouseId.
    Json note(const Json& lines, const Json& changes = Json::object()) {
        Json input{{"supplierId", supplier}, {"lines", as_list(lines)}, {"reason", "damaged"}};
        for (const auto& [key, value] : changes.items()) input[key] = value;
        return {{"input", input}};
    }
    // One returned line. Without unitCostPaisa the product's own cost applies: 1000 of an oil
    // costing 333 comes to 333.
    static Json back(std::int64_t variant, std::int64_t qty, const Json& changes = Json::object()) {
        Json l{{"variantId", variant}, {"qtyMilli", qty}};
        for (const auto& [key, value] : changes.items()) l[key] = value;
        return l;
    }
};

TEST_F(DebitNotes, notes_are_numbered_on_across_months_and_total_their_rounded_items) {
    auto oil = add_product({.name = "Oil", .costPaisa = 333, .unit = "l", .stockMilli = 10000});
    // The counter holds the last number used, so 6 makes the next note 00007. It runs on into
    // November, where only the year and month part changes.
    exec("INSERT INTO app_meta (key, value) VALUES ('seq_supplier_return', '6')");
    auto first = ok("return_to_supplier", note({back(oil, 1500), back(oil, 1500)}));
    EXPECT_EQ(first["returnNo"], "DN-2610-00007");
    // Rounding happens per item before adding; rounding the sum instead would give 999.
    EXPECT_EQ(first["totalPaisa"], 1000);  // 499.5 rounds to 500 on each item
    EXPECT_EQ(first["items"][0]["totalPaisa"], 500);
    EXPECT_EQ(first["supplier"], "Ace Traders");
    // A given cost of 0 is used as it is and does not fall back to the product's cost.
    auto given = ok("return_to_supplier", note({back(oil, 1000, {{"unitCostPaisa", 0}})}));
    EXPECT_EQ(given["returnNo"], "DN-2610-00008");
    EXPECT_EQ(given["totalPaisa"], 0);
    move_clock_to("2026-11-02T08:00:00.000Z");
    EXPECT_EQ(ok("return_to_supplier", note({back(oil, 1000)}))["returnNo"], "DN-2611-00009");
    // 10000 - 1500 - 1500 - 1000 - 1000 = 5000; the free return moves stock too.
    EXPECT_EQ(stock_of(oil), 5000);
    EXPECT_EQ(stored_balance(supplier), -1000 - 0 - 333);
    expect_balance_matches_ledger(supplier);
    EXPECT_EQ(text("SELECT after_json FROM audit_log WHERE action = 'return' ORDER BY id LIMIT 1"),
              R"({"returnNo":"DN-2610-00007","totalPaisa":1000})");
}

TEST_F(DebitNotes, stock_leaves_earliest_expiry_first_and_never_below_zero) {
    auto syrup = add_product({.name = "Syrup", .costPaisa = 100, .unit = "pcs", .batches = true});
    add_batch(syrup, "A", "2026-01-01", 2000);  // already expired: still first
    add_batch(syrup, "B", "2027-01-01", 5000);
    // Batch C has no expiry date, so it comes after the dated batches.
    exec("INSERT INTO batches (uuid, variant_id, batch_no, created_at, updated_at) VALUES ('c', " +
         std::to_string(syrup) + ", 'C', 'x', 'x')");
    stock_in(syrup, 3000, number("SELECT id FROM batches WHERE batch_no = 'C'"));
    stock_in(syrup, 1000);

    auto view = ok("return_to_supplier", note({back(syrup, 9000)}));
    std::vector<std::pair<std::string, std::int64_t>> portions;
    // Reading batchNo as a string works because each portion here comes from a batch; it is null
    // for stock without one.
    for (const auto& i : view["items"]) portions.emplace_back(i["batchNo"].get<std::string>(), i["qtyMilli"]);
    // The 9000 empty A and B and take 2000 of C's 3000, leaving the stock without a batch
    // untouched.
    EXPECT_EQ(portions, (std::vector<std::pair<std::string, std::int64_t>>{{"A", 2000}, {"B", 5000}, {"C", 2000}}));

    // 1 in batch C and 1 without batch remain: asking for 3 runs out, and nothing of the note stays.
    EXPECT_EQ(error_key("return_to_supplier", note({back(syrup, 3000)})), "errors.outOfStock");
    EXPECT_EQ(count("SELECT COUNT(*) FROM supplier_returns"), 1);
    // The refused note used up no number: the counter still stands at the first note.
    EXPECT_EQ(text("SELECT value FROM app_meta WHERE key = 'seq_supplier_return'"), "1");
    EXPECT_EQ(stock_of(syrup), 2000);
}

TEST_F(DebitNotes, inputs_are_checked_in_order) {
    set_module("serials", true);
    auto phone = add_product({.name = "Phone", .unit = "pcs", .serialized = true});
    add_serial(phone, "A1");
    add_serial(phone, "B2");
    auto gone = add_supplier("Gone");
    exec("UPDATE suppliers SET deleted_at = 'x' WHERE id = " + std::to_string(gone));
    struct Case {
        const char* what;
        // The arguments are built with the table, so the inactive warehouse is added before the
        // first case runs.
        Json args;
        const char* key;
    };
    // Pieces must be whole, so 1500 is refused here though it passes for oil sold by the litre.
    // Blank serials are dropped before counting, leaving 2 for a quantity of 3. Case and hyphens
    // are ignored, which makes "A1" and "a-1" one unit.
    const std::vector<Case> cases = {
        {"short reason", note({back(item, 1000)}, {{"reason", " ab "}}), "errors.reasonRequired"},
        {"deleted supplier", note({back(item, 1000)}, {{"supplierId", gone}}), "errors.supplierGone"},
        {"no lines", note(Json::array()), "errors.noLines"},
        {"inactive warehouse", note({back(item, 1000)}, {{"warehouseId", add_warehouse("Shut", false)}}),
         "errors.warehouse"},
        {"negative cost", note({back(item, 1000, {{"unitCostPaisa", -1}})}), "errors.priceNegative"},
        {"fraction of a piece", note({back(item, 1500)}), "errors.quantity"},
        {"blank serial does not count", note({back(phone, 3000, {{"serials", {"A1", " ", "b-2"}}})}),
         "errors.serialsCount"},
        {"same unit twice", note({back(phone, 2000, {{"serials", {"A1", "a-1"}}})}), "errors.serialInvalid"},
        {"serial not here", note({back(phone, 1000, {{"serials", {"Z9"}}})}), "errors.serialNotInStock"},
        {"the second line finds the first's serial gone",
         note({back(phone, 1000, {{"serials", {"A1"}}}), back(phone, 1000, {{"serials", {"A1"}}})}),
         "errors.serialNotInStock"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_key("return_to_supplier", c.args), c.key) << c.what;
    // This includes the last case, where the first line alone would have been accepted: a note is
    // stored whole or not at all.
    EXPECT_EQ(count("SELECT COUNT(*) FROM supplier_returns"), 0);

    // "b-2" finds the unit stored as B2, and the view shows the stored spelling.
    auto view = ok("return_to_supplier", note({back(phone, 1000, {{"serials", {"b-2"}}, {"unitCostPaisa", 400}})}));
    EXPECT_EQ(view["items"][0]["serial"], "B2");
    EXPECT_TRUE(view["items"][0]["batchNo"].is_null());
    EXPECT_EQ(text("SELECT status FROM serials WHERE serial_key = 'B2'"), "returned");
    EXPECT_EQ(stored_balance(supplier), -400);
}

}  // namespace
}  // namespace tdm::testing
