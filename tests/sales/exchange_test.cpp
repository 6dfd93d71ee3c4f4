// Exchanges: the value of the goods back, the settlement table, and one transaction for the
// credit note, the new bill and the exchange row.
#include "sales/sales_shop.h"

namespace tdm::testing {
namespace {

// Fixture for the exchange tests. SetUp gives every test a fresh shop with the exchanges module
// on, one product and one customer. The helpers build on each other: sale_of makes the bill goods
// come back from, item_of finds its line, back describes a returned quantity, and input joins
// these with a draft for the new bill.
class Exchanges : public SalesShop {
protected:
    // The base SetUp has to run first, because the module switch, the product and the customer are
    // all written to the shop it prepares. Twenty shirts are in stock at 1000 paisa each.
    void SetUp() override {
        SalesShop::SetUp();
        set_module("exchanges", true);
        shirt = add_product({.name = "Shirt", .pricePaisa = 1000, .stockMilli = 20000});
        ali = add_customer("Ali");
    }
    // Quantities travel in thousandths, so 3 shirts become 3000 at 1000 paisa per whole shirt, a
    // bill of 3000 paisa. An empty customer makes a walk-in sale.
    std::int64_t sale_of(std::int64_t shirts, std::optional<std::int64_t> customer) {
        return save_sale(draft(Json::array({line(shirt, shirts * 1000, 1000)}), customer));
    }
    // ORDER BY line_no makes the choice certain: the id is that of the bill's first line.
    std::int64_t item_of(std::int64_t invoice) {
        return number("SELECT id FROM invoice_items WHERE invoice_id = ?1 ORDER BY line_no LIMIT 1", invoice);
    }
    // Empty lines mean that everything still returnable on the invoice comes back, so most tests
    // leave them out. The customer here belongs to the new bill and must match that of the
    // original sale.
    Json input(std::int64_t invoice, std::int64_t new_shirts, std::optional<std::int64_t> customer,
               const std::string& settlement = "refunded", const Json& lines = Json::array()) {
        return {{"invoiceId", invoice},
                {"lines", lines},
                {"reason", "wrong size"},
                {"draft", draft(Json::array({line(shirt, new_shirts * 1000, 1000)}), customer)},
                {"settlement", settlement}};
    }
    Json value(std::int64_t invoice, const Json& lines = Json::array()) {
        return ok("exchange_value", {{"invoiceId", invoice}, {"lines", lines}});
    }
    // The quantity is in thousandths, while the shirt counts taken by sale_of and input are whole
    // pieces.
    static Json back(std::int64_t item, std::int64_t qty) {
        return {{"invoiceItemId", item}, {"qtyMilli", qty}, {"restock", true}};
    }

    std::int64_t shirt = 0;
    std::int64_t ali = 0;
};

// An empty request is worth the whole bill, 3 x 1000 = 3000 paisa, the same as naming the full
// 3000 thousandths. The second sale exists only to supply a line id that is real but belongs to
// another invoice.
TEST_F(Exchanges, value_of_the_goods_back) {
    auto sale = sale_of(3, ali);
    auto other = sale_of(1, ali);
    auto item = item_of(sale);
    EXPECT_EQ(value(sale), 3000);
    EXPECT_EQ(value(sale, Json::array({back(item, 3000)})), 3000);
    EXPECT_EQ(value(sale, Json::array({back(item, 1000)})), 1000);
    // Legend: requested line, expected refusal.
    for (const auto& bad : {back(item, 0), back(item, -1000), back(item, 3001), back(item_of(other), 1000)}) {
        EXPECT_EQ(error_key("exchange_value", {{"invoiceId", sale}, {"lines", Json::array({bad})}}),
                  "errors.returnQuantity")
            << bad.dump();
    }
    make_clock_suspect();
    EXPECT_EQ(value(sale), 3000);  // reads only: the write gate does not apply
    // The clock is still suspect here, so the answer module_off also shows that the module check
    // applies to this read while the clock check does not.
    set_module("exchanges", false);
    EXPECT_EQ(error_code("exchange_value", {{"invoiceId", sale}, {"lines", Json::array()}}), "module_off");
}

// The difference is the new bill less the 2000 paisa of goods back. Above zero the settlement is
// collected, whatever was asked; at zero it is none; only below zero does the requested way of
// giving money back count. With 1 new shirt, 1000 - 2000 = -1000, and store credit lowers Ali's
// balance by that amount.
TEST_F(Exchanges, settlement_table) {
    // Legend: shirts on the new bill (two come back), input settlement, stored settlement,
    // difference, change of Ali's balance, the credit note's value used by the new bill and left over.
    struct Case {
        std::int64_t new_shirts;
        std::string asked;
        std::string settled;
        std::int64_t difference;
        std::int64_t balance_change;
        std::int64_t used;
        std::int64_t left;
    };
    const std::vector<Case> cases = {
        {2, "refunded", "none", 0, 0, 2000, 0},
        {3, "refunded", "collected", 1000, 0, 2000, 0},
        {3, "store_credit", "collected", 1000, 0, 2000, 0},
        {1, "refunded", "refunded", -1000, 0, 1000, 1000},
        {1, "store_credit", "store_credit", -1000, -1000, 1000, 1000},
    };
    for (const auto& c : cases) {
        auto sale = sale_of(2, ali);
        // Ali is shared by all the cases and keeps the store credit of earlier ones, so each case
        // measures the change and not the balance itself.
        auto before = balance_of(ali);
        auto result = ok("exchange", {{"input", input(sale, c.new_shirts, ali, c.asked)}});
        std::string label = std::to_string(c.new_shirts) + " " + c.asked;
        EXPECT_EQ(result["settlement"], c.settled) << label;
        EXPECT_EQ(result["differencePaisa"], c.difference) << label;
        EXPECT_EQ(result["creditNote"]["totalPaisa"], 2000) << label;
        // The answer reports cash even where the settlement is store credit or none, while the
        // stored row says exchange, as the query after the loop shows.
        EXPECT_EQ(result["creditNote"]["refundMethod"], "cash") << label;
        EXPECT_EQ(result["creditNote"]["exchangeInvoiceNo"], result["invoice"]["invoice"]["invoiceNo"]) << label;
        EXPECT_EQ(result["invoice"]["invoice"]["totalPaisa"], c.new_shirts * 1000) << label;
        EXPECT_EQ(balance_of(ali) - before, c.balance_change) << label;
        // The credit note tells what the new bill took and what went back, and how.
        EXPECT_EQ(result["creditNote"]["exchangeUsedPaisa"], c.used) << label;
        EXPECT_EQ(result["creditNote"]["exchangeLeftPaisa"], c.left) << label;
        EXPECT_EQ(result["creditNote"]["exchangeSettlement"], c.settled) << label;
    }
    // One credit note for each of the five cases, stored under the method exchange.
    EXPECT_EQ(number("SELECT COUNT(*) FROM returns WHERE refund_method = 'exchange'"), 5);
    // 20 in; five bills of 2 out and back in; 2 + 3 + 3 + 1 + 1 out on the new bills.
    EXPECT_EQ(stock_of(shirt), 10000);
}

// The credit is worked out from the goods that come back, not taken from the draft. Two shirts
// give 2000, so a new bill of 3000 leaves 1000 to collect; had the 999999 been used, the
// difference would have been negative.
TEST_F(Exchanges, the_credit_replaces_what_the_counter_sent) {
    auto sale = sale_of(2, ali);
    auto in = input(sale, 3, ali);
    in["draft"]["exchangeCreditPaisa"] = 999999;
    auto result = ok("exchange", {{"input", in}});
    EXPECT_EQ(result["differencePaisa"], 1000);
    // The flag is needed because the loop would pass without checking anything if the bill had no
    // exchange payment at all.
    bool paid_by_exchange = false;
    for (const auto& p : result["invoice"]["payments"]) {
        if (p["code"] == "exchange") {
            EXPECT_EQ(p["amountPaisa"], 2000);
            paid_by_exchange = true;
        }
    }
    EXPECT_TRUE(paid_by_exchange);
    // The comparison is on the exact text, so the key order, the lack of spaces and the set of
    // fields are all fixed by this test. A field added to the audit entry has to be added here
    // too.
    auto after = text("SELECT after_json FROM audit_log WHERE action = 'exchange'");
    EXPECT_EQ(after, "{\"differencePaisa\":1000,\"newInvoiceId\":" + result["invoice"]["invoice"]["id"].dump() +
                         ",\"returnId\":" + result["creditNote"]["id"].dump() + ",\"settlement\":\"collected\"}");
}

// Each case breaks one rule, and since a refusal changes nothing, the same two sales serve for all
// of them. The reason of two letters is too short, the settlement is case-sensitive, and none is
// only ever a result, not something that can be asked for.
TEST_F(Exchanges, refusals_in_order) {
    auto sale = sale_of(2, ali);
    auto walkin = sale_of(2, std::nullopt);
    auto gone = sale_of(1, ali);
    ok("delete_invoice", {{"id", gone}, {"reason", "typed twice"}});

    auto short_reason = input(sale, 2, ali);
    short_reason["reason"] = "ab";
    // Legend: input, expected error key.
    const std::vector<std::pair<Json, std::string>> cases = {
        {short_reason, "errors.reasonRequired"},
        {input(sale, 2, ali, "Refunded"), "errors.exchange"},
        {input(sale, 2, ali, "none"), "errors.exchange"},
        {input(9999, 2, ali), "errors.notFound"},
        {input(gone, 1, ali), "errors.notFound"},
        {input(sale, 2, std::nullopt), "errors.exchangeCustomer"},
        {input(walkin, 2, ali), "errors.exchangeCustomer"},
        {input(sale, 2, add_customer("Bilal")), "errors.exchangeCustomer"},
        {input(sale, 2, ali, "refunded", Json::array({back(item_of(sale), 5000)})), "errors.returnQuantity"},
        {input(sale, 0, ali), "errors.quantity"},
        {input(walkin, 1, std::nullopt, "store_credit"), "errors.refundNeedsCustomer"},
    };
    // Counted after the setup, because the three sales and the deletion have already written
    // invoices and stock movements of their own.
    auto invoices = count("SELECT COUNT(*) FROM invoices");
    auto log = count("SELECT COUNT(*) FROM inventory_log");
    for (const auto& [in, key] : cases) EXPECT_EQ(error_key("exchange", {{"input", in}}), key) << in.dump();

    // Nothing of a refused exchange survives, not even a number.
    EXPECT_EQ(count("SELECT COUNT(*) FROM returns"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM exchanges"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices"), invoices);
    EXPECT_EQ(count("SELECT COUNT(*) FROM inventory_log"), log);
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action IN ('exchange', 'return')"), 0);
    // The walk-in sale that was refused store credit goes through as a refund: 2 shirts back, 1
    // taken, 1000 paisa returned. The numbers prove the rollback, since the credit note is the
    // first and the new bill follows directly on the three sales of the setup.
    auto done = ok("exchange", {{"input", input(walkin, 1, std::nullopt, "refunded")}});
    EXPECT_EQ(done["creditNote"]["returnNo"], "CN-2610-00001");
    EXPECT_EQ(done["invoice"]["invoice"]["invoiceNo"], "INV-2610-00004");
    EXPECT_EQ(done["settlement"], "refunded");

    make_clock_suspect();
    EXPECT_EQ(error_code("exchange", {{"input", input(sale, 2, ali)}}), "clock");
    // Clears the suspect clock, so that the module switch is the only thing left to refuse the
    // next call.
    exec("DELETE FROM app_meta WHERE key = 'last_seen_utc'");
    set_module("exchanges", false);
    EXPECT_EQ(error_code("exchange", {{"input", input(sale, 2, ali)}}), "module_off");
}

// Once a plain return has taken everything back, asking for the value is still allowed and gives
// 0, but an exchange is refused.
TEST_F(Exchanges, nothing_left_to_return) {
    auto sale = sale_of(2, ali);
    ok("create_return",
       {{"input", {{"invoiceId", sale}, {"lines", Json::array()}, {"refundMethod", "cash"}, {"reason", "all back"}}}});
    EXPECT_EQ(value(sale), 0);
    EXPECT_EQ(error_key("exchange", {{"input", input(sale, 1, ali)}}), "errors.nothingToReturn");
}

// An even exchange of 2 shirts for 2 ties both bills down. The new one can be neither edited nor
// deleted, and the original cannot be deleted because of its credit note.
TEST_F(Exchanges, the_new_bill_is_locked_and_the_original_has_a_credit_note) {
    auto sale = sale_of(2, ali);
    auto result = ok("exchange", {{"input", input(sale, 2, ali)}});
    std::int64_t new_bill = result["invoice"]["invoice"]["id"];
    // The draft is the bill's own, sent back unchanged, so the refusal comes from the lock and not
    // from anything in the content.
    auto d = ok("invoice_draft", {{"id", new_bill}});
    EXPECT_EQ(error_key("edit_invoice", {{"id", new_bill}, {"draft", d}, {"reason", "fix it"}}),
              "errors.exchangeLocked");
    EXPECT_EQ(error_key("delete_invoice", {{"id", new_bill}, {"reason", "fix it"}}), "errors.exchangeLocked");
    EXPECT_EQ(error_key("delete_invoice", {{"id", sale}, {"reason", "fix it"}}), "errors.invoiceHasReturns");
    EXPECT_EQ(text("SELECT refund_method FROM returns"), "exchange");
    auto notes = ok("list_returns", {{"invoiceId", sale}});
    EXPECT_EQ(notes[0]["refundMethod"], "cash");
    // A reprint from the original invoice still names the bill the goods back paid for.
    EXPECT_EQ(notes[0]["exchangeInvoiceNo"], result["invoice"]["invoice"]["invoiceNo"]);
    EXPECT_EQ(notes[0]["exchangeUsedPaisa"], 2000);
    EXPECT_EQ(notes[0]["exchangeLeftPaisa"], 0);
}

}  // namespace
}  // namespace tdm::testing
