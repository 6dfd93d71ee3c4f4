// Supplier payments and the supplier's ledger: the payment rules, paid amounts following live
// payments, the statement's order and texts, and the stored balance agreeing with the ledger
// after every kind of change.
#include <gtest/gtest.h>

#include <functional>

#include "commands/purchases_shop.h"

namespace tdm::testing {
namespace {

// Drives the supplier payment, return and purchase commands through the shop fixture and checks
// what they leave behind, both in the returned ledger and in the tables. SetUp gives each test one
// supplier and one product, and payment() builds the arguments that the tests then bend one field
// at a time. A positive balance is money the shop owes: received goods raise it, while payments
// and returned goods lower it. Most checks depend on the order of the calls, because every command
// changes the balance the next one starts from.
class SupplierLedger : public PurchasesShop {
protected:
    void SetUp() override {
        PurchasesShop::SetUp();
        supplier = add_supplier("Ace Traders");
        item = add_product({.name = "Filter", .unit = "pcs"});
    }
    // Each key in changes replaces the whole value under input, with no deep merge. A test that
    // overrides "pay" must therefore supply the complete object, and the amount argument no longer
    // counts.
    Json payment(std::int64_t amount, const Json& changes = Json::object()) {
        Json input{{"supplierId", supplier}, {"pay", pay(amount)}, {"note", ""}};
        for (const auto& [key, value] : changes.items()) input[key] = value;
        return {{"input", input}};
    }
    void add_opening(std::int64_t amount, const std::string& date, const std::string& note) {
        insert("INSERT INTO supplier_opening_balances (uuid, supplier_id, amount_paisa, as_of_date, note, created_at, "
               "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6)",
               uuid(), supplier, amount, date, note, now_text());
    }

    std::int64_t supplier = 0;
    std::int64_t item = 0;
};

TEST_F(SupplierLedger, payments_follow_their_rules) {
    auto other = add_supplier("Other");
    auto others_order = save_order(other, {po_line(item, 1000, 10)});
    auto deleted_order = save_order(supplier, {po_line(item, 1000, 10)});
    ok("delete_purchase", {{"id", deleted_order["id"]}, {"reason", "typed twice"}});
    // The type is switched off but its row stays, so the "switched off" case still finds an id for
    // card and is refused for its state.
    exec("UPDATE payment_types SET is_active = 0 WHERE code = 'card'");
    // Sixty characters is the longest reference accepted. The cases add one more to get 61, and
    // the accepted payment below pads the same sixty with spaces, which are trimmed before the
    // length counts.
    const std::string sixty(60, 'r');
    struct Case {
        const char* what;
        Json args;
        const char* key;
    };
    // Each case breaks one rule and leaves the rest of the payment valid, so the key names the
    // rule that refused it. An order of another supplier, a deleted order and an unknown id share
    // one key.
    const std::vector<Case> cases = {
        {"zero", payment(0), "errors.paymentAmount"},
        {"negative", payment(-5), "errors.paymentAmount"},
        {"store credit",
         payment(10,
                 {{"pay", {{"amountPaisa", 10}, {"paymentTypeId", payment_type("store_credit")}, {"reference", ""}}}}),
         "errors.paymentType"},
        {"switched off",
         payment(10, {{"pay", {{"amountPaisa", 10}, {"paymentTypeId", payment_type("card")}, {"reference", ""}}}}),
         "errors.paymentType"},
        {"reference too long", payment(10, {{"pay", pay(10, sixty + "r")}}), "errors.tooLong"},
        {"note too long", payment(10, {{"note", std::string(201, 'n')}}), "errors.tooLong"},
        {"another supplier's order", payment(10, {{"poId", others_order["id"]}}), "errors.poGone"},
        {"a deleted order", payment(10, {{"poId", deleted_order["id"]}}), "errors.poGone"},
        {"no such order", payment(10, {{"poId", 999999}}), "errors.poGone"},
        {"no such supplier", payment(10, {{"supplierId", 999999}}), "errors.supplierGone"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_key("pay_supplier", c.args), c.key) << c.what;
    // A refusal must leave no row behind. This also lets the checks below take index 0 as the
    // first accepted payment.
    EXPECT_EQ(count("SELECT COUNT(*) FROM supplier_payments"), 0);

    // One paisa, a 60-character reference in spaces, a 200-character note: all accepted.
    auto ledger =
        ok("pay_supplier", payment(1, {{"pay", pay(1, "  " + sixty + "  ")}, {"note", std::string(200, 'n')}}));
    EXPECT_EQ(ledger["payments"][0]["reference"], sixty);
    EXPECT_EQ(ledger["payments"][0]["paymentType"], "Cash");
    EXPECT_EQ(ledger["entries"][0]["reference"], "Cash " + sixty);
    EXPECT_EQ(ledger["balancePaisa"], -1);  // paying more than owed: the supplier owes the shop
    expect_balance_matches_ledger(supplier);

    // The close comes last because it blocks any further payment dated on that day.
    close_day("2026-10-09");
    EXPECT_EQ(error_key("pay_supplier", payment(10)), "errors.dayClosed");
}

TEST_F(SupplierLedger, an_orders_paid_amount_follows_its_live_payments) {
    // Two units at 5000 make an order of 10000. The payments of 3000 and 20000 add up to 23000, so
    // the paid amount is a plain sum and is not capped at the order's total.
    auto po = save_order(supplier, {po_line(item, 2000, 5000)});
    const std::int64_t id = po["id"];
    auto first = ok("pay_supplier", payment(3000, {{"poId", id}}));
    ok("pay_supplier", payment(20000, {{"poId", id}}));  // more than the order owes is accepted
    EXPECT_EQ(number("SELECT paid_paisa FROM purchase_orders WHERE id = ?1", id), 23000);
    // This ledger was returned by the first payment, before the second existed, so index 0 is
    // certainly the payment of 3000.
    const auto& entry = first["entries"][0];
    EXPECT_EQ(entry["kind"], "payment");
    EXPECT_EQ(entry["poId"], id);
    EXPECT_EQ(entry["paymentId"], first["payments"][0]["id"]);
    EXPECT_EQ(entry["date"], "2026-10-09");
    EXPECT_EQ(first["payments"][0]["poNo"], po["poNo"]);

    const std::int64_t payment_id = first["payments"][0]["id"];
    // The reason is measured after trimming: " ab " leaves two characters and is refused, " abc "
    // leaves three and is stored without its spaces.
    EXPECT_EQ(error_key("delete_supplier_payment", {{"id", payment_id}, {"reason", " ab "}}), "errors.reasonRequired");
    auto after = ok("delete_supplier_payment", {{"id", payment_id}, {"reason", " abc "}});
    EXPECT_EQ(after["payments"].size(), 1u);
    // Only the deleted payment leaves the sum: 23000 - 3000 = 20000.
    EXPECT_EQ(number("SELECT paid_paisa FROM purchase_orders WHERE id = ?1", id), 20000);
    EXPECT_EQ(text("SELECT delete_reason FROM supplier_payments WHERE id = ?1", payment_id), "abc");
    EXPECT_EQ(error_code("delete_supplier_payment", {{"id", payment_id}, {"reason", "again"}}), "not_found");
    expect_balance_matches_ledger(supplier);
    // The audit text is compared character by character, so a new field, another key order or
    // added spacing breaks this check.
    EXPECT_EQ(text("SELECT before_json FROM audit_log WHERE action = 'delete_payment'"),
              "{\"amountPaisa\":3000,\"paymentId\":" + std::to_string(payment_id) + "}");
}

// The lock goes by the payment's own day, not by today. With the clock on the 10th the payment of
// the 9th is still refused, while a new payment passes. After the reopening, -500 - 700 + 500
// leaves -700.
TEST_F(SupplierLedger, a_payment_of_a_closed_day_stays_until_the_day_reopens) {
    ok("pay_supplier", payment(500));
    // Read while there is just one payment; after the second, this query would no longer name a
    // single row.
    const std::int64_t payment_id = number("SELECT id FROM supplier_payments");
    close_day("2026-10-09");
    move_clock_to("2026-10-10T08:00:00.000Z");
    EXPECT_EQ(error_key("delete_supplier_payment", {{"id", payment_id}, {"reason", "wrong amount"}}),
              "errors.dayClosed");
    ok("pay_supplier", payment(700));  // today is open
    exec("DELETE FROM day_closes");
    ok("delete_supplier_payment", {{"id", payment_id}, {"reason", "wrong amount"}});
    EXPECT_EQ(stored_balance(supplier), -700);
}

TEST_F(SupplierLedger, the_statement_runs_in_date_and_kind_order) {
    // Another supplier's note takes return id 1, so this supplier's note and payment differ in id.
    auto other = add_supplier("Other");
    insert("INSERT INTO supplier_returns (uuid, return_no, seq, supplier_id, warehouse_id, business_date, total_paisa, "
           "reason, created_at, updated_at) VALUES (?1, 'OLD', 0, ?2, ?3, '2026-10-01', 0, 'old', ?4, ?4)",
           uuid(), other, warehouse(), now_text());
    // The later opening goes in first, so the expected order can only come from sorting by date.
    add_opening(100000, "2026-10-09", "carried over");
    add_opening(-5000, "2026-10-01", "credit from last year");
    auto po =
        ok("stock_in", {{"input", order(supplier, {po_line(item, 10000, 1000)}, {{"supplierInvoiceNo", "INV-9"}})},
                        {"pay", pay(2000, "REF1")}});
    // No unit cost is given here, yet the entry is expected at -1000, the price at which one unit
    // was bought.
    ok("return_to_supplier", {{"input",
                               {{"supplierId", supplier},
                                {"lines", Json::array({Json{{"variantId", item}, {"qtyMilli", 1000}}})},
                                {"reason", "damaged box"}}}});
    ok("save_purchase_order", save_args(order(supplier, {po_line(item, 1000, 10)}), false));  // a draft owes nothing
    // A deleted opening must not appear; if counted, it would add a sixth entry and 999 to the
    // balance.
    exec("INSERT INTO supplier_opening_balances (uuid, supplier_id, amount_paisa, as_of_date, created_at, updated_at, "
         "deleted_at) VALUES ('gone', " +
         std::to_string(supplier) + ", 999, '2026-10-09', 'x', 'x', 'x')");

    auto l = ledger(supplier);
    std::vector<std::string> kinds;
    for (const auto& e : l["entries"]) kinds.push_back(e["kind"]);
    // Four of the entries share 2026-10-09, so their places are settled by kind: opening,
    // purchase, payment, return.
    EXPECT_EQ(kinds, (std::vector<std::string>{"opening", "opening", "purchase", "payment", "return"}));
    EXPECT_EQ(l["entries"][0]["amountPaisa"], -5000);
    EXPECT_EQ(l["entries"][2]["reference"], po["poNo"].get<std::string>() + " / INV-9");
    EXPECT_EQ(l["entries"][2]["amountPaisa"], 10000);
    EXPECT_EQ(l["entries"][3]["reference"], "Cash REF1");
    // The two escaped bytes are the UTF-8 form of a middle dot.
    EXPECT_EQ(l["entries"][4]["reference"], "DN-2610-00001 \xC2\xB7 damaged box");
    EXPECT_EQ(l["entries"][4]["amountPaisa"], -1000);
    // Each value adds its entry to the one before: -5000 + 100000 = 95000, + 10000 = 105000, -
    // 2000 = 103000, - 1000 = 102000.
    const std::vector<std::int64_t> running = {-5000, 95000, 105000, 103000, 102000};
    for (std::size_t i = 0; i < running.size(); ++i) EXPECT_EQ(l["entries"][i]["balancePaisa"], running[i]) << i;
    EXPECT_EQ(l["balancePaisa"], 102000);
}

TEST_F(SupplierLedger, the_stored_balance_equals_the_ledger_after_every_change) {
    set_module("serials", true);
    auto phone = add_product({.name = "Phone", .unit = "pcs", .serialized = true});
    auto po = save_order(supplier, {po_line(item, 4000, 1000), po_line(phone, 1000, 5000)});
    const std::int64_t id = po["id"];
    struct Step {
        const char* what;
        std::function<void()> run;
        std::int64_t balance;
    };
    // Declared outside the steps because the second step sets it and the fifth reads it, both
    // through a reference capture.
    std::int64_t payment_id = 0;
    // Balances carry over, so the steps cannot be reordered. 1000 received less 300 paid gives
    // 700, and 200 more paid gives 500. Goods for 3000 + 5000 give 8500, and returning 2 x 750
    // gives 7000. Deleting the 200 payment gives 7200. Deleting the purchase takes back 9000 of
    // goods and the 300 paid with them, leaving only the debit note, -1500.
    const std::vector<Step> steps = {
        {"partial receipt",
         [&] { ok("receive_purchase_order", receive_args(id, {receive_line(item_id(po, 0), 1000)}, false, pay(300))); },
         700},
        {"payment on account", [&] { payment_id = ok("pay_supplier", payment(200))["payments"][1]["id"]; }, 500},
        {"full receipt",
         [&] {
             ok("receive_purchase_order",
                receive_args(id, {receive_line(item_id(po, 0), 3000),
                                  receive_line(item_id(po, 1), 1000, {{"serials", {"P1"}}})}));
         },
         8500},
        {"debit note",
         [&] {
             ok("return_to_supplier",
                {{"input",
                  {{"supplierId", supplier},
                   {"lines", Json::array({Json{{"variantId", item}, {"qtyMilli", 2000}, {"unitCostPaisa", 750}}})},
                   {"reason", "expired"}}}});
         },
         7000},
        {"payment deleted",
         [&] {
             ok("delete_supplier_payment", {{"id", payment_id}, {"reason", "bounced"}});
         },
         7200},
        {"purchase deleted",
         [&] {
             ok("delete_purchase", {{"id", id}, {"reason", "wrong supplier"}});
         },
         -1500},
    };
    for (const auto& step : steps) {
        step.run();
        EXPECT_EQ(stored_balance(supplier), step.balance) << step.what;
        // Checked inside the loop, so a step that lets the two drift apart fails at once, even if
        // a later step would hide it.
        expect_balance_matches_ledger(supplier);
    }
}

TEST_F(SupplierLedger, unknown_suppliers_have_no_ledger_and_deleted_ones_keep_theirs) {
    EXPECT_EQ(error_code("supplier_ledger", {{"supplierId", 999999}}), "not_found");
    // A known supplier without any entries gets an empty ledger with a zero balance, unlike an
    // unknown id, which is an error.
    auto empty = ledger(supplier);
    EXPECT_TRUE(empty["entries"].empty());
    EXPECT_TRUE(empty["payments"].empty());
    EXPECT_EQ(empty["balancePaisa"], 0);
    ok("pay_supplier", payment(100));
    // Marked as deleted directly in the table, after the payment, so there is a balance left to
    // read.
    exec("UPDATE suppliers SET deleted_at = 'x' WHERE id = " + std::to_string(supplier));
    EXPECT_EQ(ledger(supplier)["balancePaisa"], -100);
    EXPECT_EQ(ledger(supplier)["name"], "Ace Traders");
}

}  // namespace
}  // namespace tdm::testing
