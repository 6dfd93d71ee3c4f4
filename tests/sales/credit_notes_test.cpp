// Credit notes: refund arithmetic and numbering, the order of refusals, stock back into the lots
// the sale took, serials, commissions, earned points, warranties, the coupon and the balance.
#include "sales/sales_shop.h"

namespace tdm::testing {
namespace {

// Exercises create_return and list_returns. Most tests write an invoice straight into the tables
// with stored_invoice, which makes odd amounts and old dates easy; those about lots and serials
// save a real sale, because they need the records a sale leaves of where its stock came from.
// Requests are built from back for a line and input for the whole note, then go through credit
// when they must succeed or refused when an error key is expected. State adds up within a test: a
// later credit note sees what earlier ones took.
class CreditNotes : public SalesShop {
protected:
    struct StoredLine {
        std::string kind = "product";
        std::optional<std::int64_t> variant{};
        std::int64_t qty = 1000;
        std::int64_t lineTotal = 1000;
        std::int64_t tax = 0;
        std::int64_t cost = 0;
        std::string unit = "pcs";
    };
    // An invoice written straight into the tables, for arithmetic that a priced sale cannot
    // easily reach; answers the invoice id.
    std::int64_t stored_invoice(std::optional<std::int64_t> customer, const std::vector<StoredLine>& lines,
                                const std::string& date = "2026-10-09", std::int64_t total = 0) {
        // Takes the next free sequence so that several stored invoices, or one beside a saved
        // sale, do not share a number; an empty table gives 1.
        auto seq = number("SELECT COALESCE(MAX(seq), 0) + 1 FROM invoices");
        // The total is bound to both total_paisa and paid_paisa, so the invoice counts as fully
        // paid and leaves no debt. The later balance checks therefore show the credit notes alone.
        auto id = insert("INSERT INTO invoices (uuid, invoice_no, seq, business_date, customer_id, warehouse_id, "
                         "total_paisa, paid_paisa, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7, "
                         "?8, ?8)",
                         uuid(), "INV-X" + std::to_string(seq), seq, date, customer, warehouse(), total, now_text());
        int no = 0;
        for (const auto& l : lines) {
            // Lines are numbered from 1, which item_of relies on. No lots, commissions or points
            // are written along with them; a test that needs those adds its own.
            insert("INSERT INTO invoice_items (uuid, invoice_id, line_no, kind, variant_id, description, unit_id, "
                   "qty_milli, line_total_paisa, tax_paisa, cost_paisa) VALUES (?1, ?2, ?3, ?4, ?5, 'Line', "
                   "(SELECT id FROM units WHERE code = ?6), ?7, ?8, ?9, ?10)",
                   uuid(), id, ++no, l.kind, l.variant, l.unit, l.qty, l.lineTotal, l.tax, l.cost);
        }
        return id;
    }
    std::int64_t item_of(std::int64_t invoice, int line_no = 1) {
        return number("SELECT id FROM invoice_items WHERE invoice_id = ?1 AND line_no = ?2", invoice, line_no);
    }
    // An empty list of lines asks for everything still open on the invoice. The changes are
    // applied last, so they can replace a default such as the reason or add a field such as
    // paymentTypeId.
    static Json input(std::int64_t invoice, const Json& lines, const std::string& method = "cash",
                      const Json& changes = Json::object()) {
        Json in{{"invoiceId", invoice},
                {"lines", lines},
                {"refundMethod", method},
                {"reason", "customer changed mind"}};
        for (const auto& [key, value] : changes.items()) in[key] = value;
        return in;
    }
    // Quantities are milli-units, so 1000 is one piece; restock false stands for goods that do not
    // return to the shelf.
    static Json back(std::int64_t item, std::int64_t qty, bool restock = true) {
        return {{"invoiceItemId", item}, {"qtyMilli", qty}, {"restock", restock}};
    }
    Json credit(const Json& in) { return ok("create_return", {{"input", in}}); }
    std::string refused(const Json& in) { return error_key("create_return", {{"input", in}}); }
};

TEST_F(CreditNotes, partial_returns_refund_pro_rata_and_never_more_than_the_line) {
    auto inv = stored_invoice(std::nullopt, {{.qty = 3000, .lineTotal = 1001, .tax = 153}});
    auto item = item_of(inv);
    // Legend: refund and tax part of each single-unit credit note, in order; the last closes the line.
    const std::vector<std::pair<std::int64_t, std::int64_t>> expected = {{334, 51}, {334, 51}, {333, 51}};
    // 1001 x 1000 / 3000 is 333.67, refunded as 334. Rounding the third unit the same way would
    // pay 1002 in all, so the closing note gets what is left: 1001 - 668 = 333.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        auto note = credit(input(inv, Json::array({back(item, 1000)})));
        EXPECT_EQ(note["totalPaisa"], expected[i].first) << i;
        EXPECT_EQ(note["taxPaisa"], expected[i].second) << i;
        EXPECT_EQ(note["returnNo"], "CN-2610-0000" + std::to_string(i + 1));
    }
    EXPECT_EQ(number("SELECT SUM(total_paisa) FROM returns WHERE invoice_id = ?1", inv), 1001);
    // With the line used up, asking for everything finds nothing to return, while naming the line
    // is refused for its quantity; the two keys differ.
    EXPECT_EQ(refused(input(inv, Json::array())), "errors.nothingToReturn");
    EXPECT_EQ(refused(input(inv, Json::array({back(item, 1000)}))), "errors.returnQuantity");
}

TEST_F(CreditNotes, closing_return_takes_what_is_left_of_the_tax_too) {
    auto inv = stored_invoice(std::nullopt, {{.qty = 3000, .lineTotal = 1000, .tax = 100}});
    auto item = item_of(inv);
    // Two of three units carry 66.67 of the 100 tax, rounded to 67, and the refund rounds to 667.
    // The last unit then takes the remainders, 33 and 333.
    EXPECT_EQ(credit(input(inv, Json::array({back(item, 2000)})))["taxPaisa"], 67);
    auto last = credit(input(inv, Json::array({back(item, 1000)})));
    EXPECT_EQ(last["taxPaisa"], 33);
    EXPECT_EQ(last["totalPaisa"], 333);
    EXPECT_EQ(number("SELECT SUM(tax_paisa) FROM returns WHERE invoice_id = ?1", inv), 100);
}

TEST_F(CreditNotes, refusals_come_in_order) {
    auto ali = add_customer("Ali");
    auto walkin = stored_invoice(std::nullopt, {{.qty = 2000, .lineTotal = 2000}});
    auto old = stored_invoice(ali, {{.qty = 2000, .lineTotal = 2000}}, "2026-10-01");
    auto gone = stored_invoice(ali, {{.qty = 1000}});
    // A deleted invoice must be answered like an unknown id, hence the same key for both in the
    // cases below.
    exec("UPDATE invoices SET deleted_at = '2026-10-09T08:00:00.000Z' WHERE id = " + std::to_string(gone));
    // One line for each rule: a membership cannot be returned, pieces must be whole, and the
    // service and the litres may be split.
    auto mixed = stored_invoice(ali, {{.kind = "membership", .qty = 1000},
                                      {.kind = "product", .qty = 2000},
                                      {.kind = "service", .qty = 2000},
                                      {.kind = "product", .qty = 2000, .unit = "L"}});
    auto other = stored_invoice(ali, {{.qty = 1000}});

    // This role is bound by the return policy, which an admin is not, so the old invoice can be
    // refused here.
    sign_in_with(Role::cashier, {"can_edit_invoice"});
    // Legend: input, expected error key.
    const std::vector<std::pair<Json, std::string>> cases = {
        {input(walkin, Json::array(), "cash", {{"reason", "  ab  "}}), "errors.reasonRequired"},
        {input(walkin, Json::array(), "cash", {{"reason", std::string(201, 'r')}}), "errors.reasonRequired"},
        {input(9999, Json::array()), "errors.notFound"},
        {input(gone, Json::array()), "errors.notFound"},
        {input(walkin, Json::array(), "account"), "errors.refundNeedsCustomer"},
        {input(walkin, Json::array(), "store_credit"), "errors.refundNeedsCustomer"},
        {input(old, Json::array({back(item_of(old), 1000)})), "errors.returnPolicy"},
        {input(mixed, Json::array({back(item_of(mixed, 1), 1000)})), "errors.returnQuantity"},
        {input(mixed, Json::array({back(item_of(other), 1000)})), "errors.returnQuantity"},
        {input(mixed, Json::array({back(item_of(mixed, 2), 0)})), "errors.returnQuantity"},
        {input(mixed, Json::array({back(item_of(mixed, 2), 2001)})), "errors.returnQuantity"},
        {input(mixed, Json::array({back(item_of(mixed, 2), 1000), back(item_of(mixed, 2), 500)})),
         "errors.returnQuantity"},
        {input(mixed, Json::array({back(item_of(mixed, 2), 1500)})), "errors.wholeUnits"},
        {input(mixed, Json::array({back(item_of(mixed, 3), 1000), back(item_of(mixed, 2), 1500)})),
         "errors.wholeUnits"},
    };
    // Some cases break a rule while the rest of the request is fine. Naming a line twice is
    // refused although 1000 + 500 stays within the 2000 sold, and a good service line does not
    // save the note from a bad product line; the counts below show that nothing was kept of it.
    for (const auto& [in, key] : cases) EXPECT_EQ(refused(in), key) << in.dump();
    EXPECT_EQ(count("SELECT COUNT(*) FROM returns"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM return_items"), 0);

    // Fractional units and services take any quantity.
    credit(input(mixed, Json::array({back(item_of(mixed, 3), 1500), back(item_of(mixed, 4), 1500)})));
    // A refused credit note gives its number back.
    EXPECT_EQ(credit(input(walkin, Json::array()))["returnNo"], "CN-2610-00002");
}

TEST_F(CreditNotes, the_day_and_the_policy) {
    auto inv = stored_invoice(std::nullopt, {{.qty = 3000}}, "2026-10-01");  // 8 days ago
    auto item = item_of(inv);
    sign_in_with(Role::manager, {"can_edit_invoice"});
    // The invoice is also past the policy, so getting dayClosed proves that the closed day is
    // checked first. Reopening the day lets the policy refusal through.
    close_day("2026-10-09");
    EXPECT_EQ(refused(input(inv, Json::array())), "errors.dayClosed");
    exec("DELETE FROM day_closes");

    EXPECT_EQ(refused(input(inv, Json::array())), "errors.returnPolicy");
    // The invoice is exactly eight days old, so a limit of eight includes its last day.
    exec("UPDATE shop_settings SET return_policy_days = 8");
    credit(input(inv, Json::array({back(item, 1000)})));
    // Zero switches the limit off instead of allowing same-day returns only, which an invoice from
    // 2025 makes plain.
    exec("UPDATE shop_settings SET return_policy_days = 0");
    credit(input(stored_invoice(std::nullopt, {{.qty = 1000}}, "2025-01-01"), Json::array()));
    exec("UPDATE shop_settings SET return_policy_days = 7");
    EXPECT_EQ(refused(input(inv, Json::array())), "errors.returnPolicy");
    // The admin gets the same request through that the manager was just refused under a limit of
    // seven days.
    sign_in_as(Role::admin);
    credit(input(inv, Json::array()));

    // The admin's note has taken everything left on the invoice, yet the answer is forbidden:
    // permission is checked before there is any look at what can be returned.
    sign_in_with(Role::cashier, {});
    EXPECT_EQ(error_code("create_return", {{"input", input(inv, Json::array())}}), "forbidden");
}

TEST_F(CreditNotes, cash_refund_payment_type_must_pay_money) {
    auto inv = stored_invoice(std::nullopt, {{.qty = 5000}});
    // Cheque is switched off to show that an inactive type is refused just like an unknown id.
    exec("UPDATE payment_types SET is_active = 0 WHERE code = 'cheque'");
    // Legend: payment type code (or an unknown id), expected key ("" = accepted).
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {9999, "errors.paymentType"},
        {payment_type("cheque"), "errors.paymentType"},
        {payment_type("store_credit"), "errors.paymentType"},
        {payment_type("exchange"), "errors.paymentType"},
        {payment_type("card"), ""},
    };
    // Refused attempts use up no quantity, so the five units easily cover the card refund here and
    // the default one after the loop.
    for (const auto& [type, key] : cases) {
        auto in = input(inv, Json::array({back(item_of(inv), 1000)}), "cash", {{"paymentTypeId", type}});
        if (key.empty()) {
            credit(in);
            EXPECT_EQ(number("SELECT payment_type_id FROM returns ORDER BY id DESC LIMIT 1"), type);
        } else {
            EXPECT_EQ(refused(in), key) << type;
        }
    }
    // Without a payment type, a cash refund is recorded as paid in cash.
    credit(input(inv, Json::array({back(item_of(inv), 1000)})));
    EXPECT_EQ(number("SELECT payment_type_id FROM returns ORDER BY id DESC LIMIT 1"), payment_type("cash"));
    auto ali = add_customer("Ali");
    auto owed = stored_invoice(ali, {{.qty = 1000}});
    // A refund to the account pays out no money, so the card given with it is dropped and null is
    // stored.
    credit(input(owed, Json::array(), "account", {{"paymentTypeId", payment_type("card")}}));
    EXPECT_EQ(number("SELECT payment_type_id IS NULL FROM returns ORDER BY id DESC LIMIT 1"), 1);
}

TEST_F(CreditNotes, stock_goes_back_into_the_lots_it_came_from_newest_first) {
    set_module("batches_expiry", true);
    auto tea = add_product({.name = "Tea", .pricePaisa = 1000, .batches = true});
    // The sale of 5000 empties both batches, 3000 from A and 2000 from B, so each level found
    // later comes from the returns alone.
    auto a = add_batch(tea, "A", "2026-11-01", 3000);
    auto b = add_batch(tea, "B", "2027-01-01", 2000);
    auto sale = save_sale(draft(Json::array({line(tea, 5000, 1000)})));
    auto item = item_of(sale);

    credit(input(sale, Json::array({back(item, 3000)})));
    auto level = [&](std::int64_t batch) {
        return number("SELECT qty_milli FROM stock_levels WHERE variant_id = ?1 AND batch_id = ?2", tea, batch);
    };
    // The 3000 coming back fill B first with its full 2000, and the other 1000 go to A. Each lot
    // touched gets its own movement, hence two log entries.
    EXPECT_EQ(level(b), 2000);
    EXPECT_EQ(level(a), 1000);
    EXPECT_EQ(number("SELECT SUM(returned_milli) FROM invoice_item_lots WHERE invoice_item_id = ?1", item), 3000);
    EXPECT_EQ(count("SELECT COUNT(*) FROM inventory_log WHERE kind = 'return_in' AND source_type = 'return'"), 2);

    // Damaged goods book no movement but still count as returned.
    credit(input(sale, Json::array({back(item, 2000, false)})));
    // Stock stays at the 3000 restored before, as the other 2000 were not restocked.
    EXPECT_EQ(stock_of(tea), 3000);
    EXPECT_EQ(number("SELECT restock FROM return_items ORDER BY id DESC LIMIT 1"), 0);
}

TEST_F(CreditNotes, a_line_without_lots_comes_back_to_the_plain_level) {
    auto soap = add_product({.name = "Soap", .pricePaisa = 500});
    // A stored invoice has no lot records, so the return cannot tell where the goods came from and
    // books them to the level without a batch.
    auto inv = stored_invoice(std::nullopt, {{.variant = soap, .qty = 2000, .lineTotal = 1000}});
    credit(input(inv, Json::array()));
    EXPECT_EQ(number("SELECT qty_milli FROM stock_levels WHERE variant_id = ?1 AND batch_id IS NULL", soap), 2000);
}

TEST_F(CreditNotes, serials_come_back_in_stock_or_as_returned) {
    set_module("serials", true);
    auto phone = add_product({.name = "Phone", .pricePaisa = 5000000, .serialized = true, .warrantyMonths = 12});
    auto s1 = add_serial(phone, "SN001");
    auto s2 = add_serial(phone, "SN002");
    auto sale = save_sale(draft(Json::array({line(phone, 2000, 5000000, {{"serials", {"SN001", "SN002"}}})})));
    auto item = item_of(sale);
    insert("INSERT INTO warranties (uuid, serial_id, invoice_item_id, starts_on, ends_on, created_at, updated_at) "
           "VALUES (?1, ?2, ?3, '2026-10-09', '2027-10-09', ?4, ?4)",
           uuid(), s1, item, now_text());
    // Counted after the sale, so that its own stock movements do not blur the comparison.
    auto log_before = count("SELECT COUNT(*) FROM inventory_log");

    // The lot recorded last (SN002) comes back first.
    credit(input(sale, Json::array({back(item, 1000, false)})));
    // Not restocked, the serial becomes "returned" rather than sellable, and its link to the sold
    // line is cleared. No stock moved, so nothing is logged.
    EXPECT_EQ(text("SELECT status FROM serials WHERE id = ?1", s2), "returned");
    EXPECT_EQ(number("SELECT invoice_item_id IS NULL FROM serials WHERE id = ?1", s2), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM inventory_log"), log_before);

    // The last unit can only be SN001. Restocking it makes it sellable again, logs one movement
    // and voids its warranty.
    credit(input(sale, Json::array({back(item, 1000, true)})));
    EXPECT_EQ(text("SELECT status FROM serials WHERE id = ?1", s1), "in_stock");
    EXPECT_EQ(count("SELECT COUNT(*) FROM inventory_log"), log_before + 1);
    EXPECT_EQ(text("SELECT status FROM warranties WHERE serial_id = ?1", s1), "void");
}

TEST_F(CreditNotes, commissions_points_coupon_and_balance_are_taken_back) {
    auto ali = add_customer("Ali");
    auto inv =
        stored_invoice(ali, {{.qty = 3000, .lineTotal = 7500}, {.kind = "service", .qty = 1000, .lineTotal = 2500}},
                       "2026-10-09", 10000);
    auto staff = add_staff("Kamran");
    insert("INSERT INTO staff_commissions (uuid, invoice_id, invoice_item_id, staff_id, business_date, basis, "
           "amount_paisa, created_at) VALUES (?1, ?2, ?3, ?4, '2026-10-09', 'fixed', 100, ?5)",
           uuid(), inv, item_of(inv), staff, now_text());
    // The account is created without a balance; its 12 points come from the earn transaction that
    // follows.
    auto account = insert("INSERT INTO loyalty_accounts (uuid, customer_id, created_at, updated_at) "
                          "VALUES (?1, ?2, ?3, ?3)",
                          uuid(), ali, now_text());
    insert("INSERT INTO loyalty_transactions (account_id, invoice_id, kind, points, at) VALUES (?1, ?2, 'earn', 12, "
           "?3)",
           account, inv, now_text());
    auto coupon = insert("INSERT INTO coupons (uuid, code, code_key, discount_kind, discount_value, created_at, "
                         "updated_at) VALUES (?1, 'EID', 'EID', 'amount', 100, ?2, ?2)",
                         uuid(), now_text());
    insert("INSERT INTO coupon_redemptions (coupon_id, invoice_id, customer_id, discount_paisa, created_at) "
           "VALUES (?1, ?2, ?3, 100, ?4)",
           coupon, inv, ali, now_text());

    // One unit of three: 2,500 back, commission 100 x 1/3 truncated, points 12 x 2,500 / 10,000.
    auto first = credit(input(inv, Json::array({back(item_of(inv), 1000)}), "account"));
    EXPECT_EQ(first["totalPaisa"], 2500);
    EXPECT_EQ(first["refundMethod"], "account");
    // The commission is taken back with a negative row of its own, and the original row stays.
    EXPECT_EQ(number("SELECT amount_paisa FROM staff_commissions ORDER BY id DESC LIMIT 1"), -33);
    EXPECT_EQ(number("SELECT points_balance FROM loyalty_accounts WHERE id = ?1", account), 9);
    // Part of the invoice is still open, so the coupon remains used.
    EXPECT_EQ(number("SELECT reversed_at IS NULL FROM coupon_redemptions"), 1);
    // A negative balance is money the shop owes the customer.
    EXPECT_EQ(balance_of(ali), -2500);

    // The rest: points min(12 - 3, 9); nothing left open releases the coupon.
    credit(input(inv, Json::array(), "store_credit"));
    EXPECT_EQ(number("SELECT points_balance FROM loyalty_accounts WHERE id = ?1", account), 0);
    // The second reversal is 100 x 2/3 = 66.67, truncated to 66. Truncating both times leaves 1
    // paisa with the staff member, so the sum is not 0.
    EXPECT_EQ(number("SELECT SUM(amount_paisa) FROM staff_commissions"), 100 - 33 - 66);
    EXPECT_EQ(number("SELECT reversed_at IS NOT NULL FROM coupon_redemptions"), 1);
    // Store credit lands in the same balance as an account refund: 2500 and then 7500 make the
    // whole 10000.
    EXPECT_EQ(balance_of(ali), -10000);
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'return' AND entity = 'invoice'"), 2);
}

TEST_F(CreditNotes, listing_shows_live_notes_oldest_first_in_invoice_line_order) {
    auto ali = add_customer("Ali");
    auto inv = stored_invoice(ali, {{.qty = 3000}, {.kind = "service", .qty = 3000, .unit = "none"}});
    // The service line is named first on purpose, so the listing can show that it sorts by invoice
    // line and not by the order of the request.
    credit(input(inv, Json::array({back(item_of(inv, 2), 1000), back(item_of(inv, 1), 1000)})));
    auto dropped = credit(input(inv, Json::array({back(item_of(inv, 1), 1000)})));
    credit(input(inv, Json::array({back(item_of(inv, 1), 1000)})));
    // The middle note is deleted. It drops out of the list but its number is not reused, so the
    // list goes from 00001 to 00003.
    exec("UPDATE returns SET deleted_at = '2026-10-09T09:00:00.000Z' WHERE id = " +
         std::to_string(dropped["id"].get<std::int64_t>()));
    exec("UPDATE customers SET deleted_at = '2026-10-09T09:00:00.000Z'");

    auto list = ok("list_returns", {{"invoiceId", inv}});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["returnNo"], "CN-2610-00001");
    EXPECT_EQ(list[1]["returnNo"], "CN-2610-00003");
    EXPECT_EQ(list[0]["customerName"], "Ali");
    EXPECT_EQ(list[0]["items"][0]["unitCode"], "pcs");
    EXPECT_TRUE(list[0]["items"][1]["unitCode"].is_null());
    EXPECT_FALSE(list[0]["items"][1]["restock"].get<bool>());  // not a product line
    EXPECT_TRUE(list[0]["exchangeInvoiceNo"].is_null());       // no exchange: the refund went out as its method says
    // An unknown invoice answers an empty list, not an error.
    EXPECT_EQ(ok("list_returns", {{"invoiceId", 9999}}).size(), 0u);

    // Stored as an exchange but with no exchange invoice behind it, the note is listed as a cash
    // refund.
    exec("UPDATE returns SET refund_method = 'exchange'");
    EXPECT_EQ(ok("list_returns", {{"invoiceId", inv}})[0]["refundMethod"], "cash");
}

}  // namespace
}  // namespace tdm::testing
