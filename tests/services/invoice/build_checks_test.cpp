// The checks of building a sale, in the order a user meets them, and where a preview differs
// from a save.
#include <gtest/gtest.h>

#include "services/invoice/invoice_shop.h"

namespace tdm::testing {
namespace {

// Sends drafts through the preview and save commands and compares the refusal keys, warnings and
// totals that come back. SetUp gives every test one stocked item at 10,000 paisa, so a default
// line of quantity 1000 makes a bill of 10,000 and the expected numbers follow from that. Tests
// then switch modules, change settings or sign in another user before building a draft, because
// the same draft can be priced or refused differently under each. A preview and a save of one
// draft are often paired to show which problems only the save refuses.
class BuildChecks : public InvoiceShop {
protected:
    void SetUp() override {
        InvoiceShop::SetUp();
        item = add_item("Filter", 10000, {.cost = 6000});
        // Quantities are in thousandths of a unit, so this is 100 units, more than the tests here
        // sell.
        stock_in(item, 100000);
    }
    std::int64_t item = 0;
};

TEST_F(BuildChecks, the_first_failed_check_names_the_refusal) {
    set_module("vehicles", true);
    const auto customer = add_customer("Rafiq");
    const auto staff = add_staff("Asif");
    // The row stays and only its deletion time is set, so drafts below name a staff id that exists
    // but counts as deleted.
    exec("UPDATE staff SET deleted_at = '2026-10-01T00:00:00.000Z' WHERE id = " + std::to_string(staff));
    // Legend: case; draft changes; expected key. Each draft fails two checks: the earlier one wins.
    struct Case {
        const char* name;
        Json changes;
        // Compared with the reply's code when it is module_off, and with its messageKey otherwise.
        const char* key;
    };
    // Neighbouring rows share a fault, which chains them into one order: payment type 99 loses to
    // the bill discount in one row and wins over collecting a previous balance in the next. A
    // percent value is in hundredths of a percent, so 10001 is 100.01 percent, just past the whole
    // bill. A new check should get a row that also holds the fault expected to come after it.
    const Case cases[] = {
        {"gst customer before no lines", {{"lines", Json::array()}, {"gstInvoice", true}}, "module_off"},
        {"charges off before line arithmetic",
         {{"serviceChargesPaisa", 1}, {"invoiceDiscountKind", "percent"}, {"invoiceDiscountValue", 10001}},
         "errors.chargesOff"},
        {"invoice discount before payments",
         {{"invoiceDiscountKind", "percent"},
          {"invoiceDiscountValue", 10001},
          {"payInFull", false},
          {"payments", Json::array({pay(99, 1)})}},
         "errors.invoiceDiscount"},
        {"payment type before collecting",
         {{"payInFull", false}, {"payments", Json::array({pay(99, 1)})}, {"collectPreviousPaisa", 5}},
         "errors.paymentType"},
        {"collect previous before staff",
         {{"collectPreviousPaisa", 5}, {"serviceMen", {1, 2, 3}}},
         "errors.collectPrevious"},
        {"promised date on a paid bill",
         {{"promissoryDate", "2026-10-20"}, {"dockStation", 9}},
         "errors.promissoryDate"},
        {"three service men before a deleted one", {{"serviceMen", {staff, staff, staff}}}, "errors.serviceMen"},
        {"deleted sales person before the bay", {{"salesPersonId", staff}, {"dockStation", 9}}, "errors.salesPerson"},
        {"bay before the vehicle", {{"dockStation", 9}, {"odometerKm", 5}}, "errors.dockStation"},
        {"odometer without a vehicle", {{"odometerKm", 5}}, "errors.vehicleGone"},
        {"tendered less", {{"cashTenderedPaisa", 5000}}, "errors.tenderedLess"},
        {"unknown customer", {{"customerId", customer + 100}}, "errors.customerGone"},
    };
    for (const auto& c : cases) {
        // A null editingId previews a new bill. The raw reply is kept because the refusal key sits
        // in different fields for different cases.
        auto reply = run("preview_invoice", {{"draft", draft({line(item, 1000)}, c.changes)}, {"editingId", nullptr}});
        // Stops the test when a draft is accepted, since the body would then lack the fields read
        // next.
        ASSERT_EQ(reply.outcome, commands::Outcome::error) << c.name << ": " << reply.body.dump();
        const std::string got = std::string(c.key) == "module_off" ? reply.body["code"].get<std::string>()
                                                                   : reply.body["messageKey"].get<std::string>();
        EXPECT_EQ(got, c.key) << c.name;
    }
    // With the module on, the empty GST draft gets past module_off and fails on its missing
    // customer, still ahead of its missing lines. Without the GST flag the missing lines are
    // reported.
    set_module("gst", true);
    EXPECT_EQ(preview_error(draft({}, {{"gstInvoice", true}})), "errors.gstCustomer");
    EXPECT_EQ(preview_error(draft({})), "errors.noLines");
}

TEST_F(BuildChecks, preview_warns_where_save_refuses) {
    set_module("serials", true);
    const auto phone = add_item("Phone", 500000, {.serialized = true});
    add_serial(phone, "SN1");
    const Json unscanned = draft({line(phone, 1000)});
    // Warnings number the bill's lines from 1.
    EXPECT_EQ(preview(unscanned)["warnings"], Json::array({{{"line", 1}, {"key", "pos.serialsNeeded"}}}));
    EXPECT_EQ(save_error(unscanned), "errors.serialsCount");

    const auto card = payment_type("card");
    const Json unpaid = draft({line(item, 1000)}, {{"payInFull", false}, {"payments", Json::array({pay(card, 6000)})}});
    const auto p = preview(unpaid);
    // The price of 10,000 less 6,000 paid by card leaves 4,000 as credit.
    EXPECT_EQ(p["payments"]["creditPaisa"], 4000);
    EXPECT_EQ(p["warnings"], Json::array({{{"line", 0}, {"key", "pos.mustPayInFull"}}}));
    EXPECT_EQ(save_error(unpaid), "errors.unpaid");

    const Json exchange = draft({line(item, 1000)}, {{"exchangeCreditPaisa", 12000}});
    const auto e = preview(exchange);
    // Only as much exchange credit is used as the bill comes to: 10,000 of 12,000, with 2,000
    // left. The preview shows the remainder, while the save refuses the draft.
    EXPECT_EQ(e["exchangeUsedPaisa"], 10000);
    EXPECT_EQ(e["exchangeLeftPaisa"], 2000);
    EXPECT_EQ(save_error(exchange), "errors.exchange");

    // The 501 letters are too many even when the blanks around them are not counted.
    const Json long_notes = draft({line(item, 1000)}, {{"notes", "  " + std::string(501, 'n') + " "}});
    preview(long_notes);
    EXPECT_EQ(save_error(long_notes), "errors.tooLong");
    // Holds for all four refused saves above, as no other sale was made in this test.
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices"), 0);
}

TEST_F(BuildChecks, discount_limit_counts_line_and_bill_discounts_but_not_coupons) {
    // Signing in comes before the update, which picks the newest user by the highest id and so
    // relies on the cashier having just been added.
    sign_in_as(Role::cashier);
    exec("UPDATE user_permissions SET max_discount_kind = 'percent', max_discount_value = 1000 "
         "WHERE user_id = (SELECT MAX(id) FROM users)");
    // The limit is 1000 hundredths of a percent, that is 10 percent, so 1,000 paisa off a 10,000
    // line is just allowed and 1,001 is not.
    const Json at_limit = draft({line(item, 1000, {{"lineDiscountPaisa", 1000}})});
    EXPECT_TRUE(preview(at_limit)["totals"].is_object());
    EXPECT_EQ(preview_error(draft({line(item, 1000, {{"lineDiscountPaisa", 1001}})})), "errors.discountOverLimit");
    EXPECT_EQ(preview_error(
                  draft({line(item, 1000)}, {{"invoiceDiscountKind", "amount"}, {"invoiceDiscountValue", 1001}})),
              "errors.discountOverLimit");
    set_setting("itemized_discounts", "0");
    // The draft that passed at the limit is now refused for having a line discount at all.
    EXPECT_EQ(preview_error(at_limit), "errors.lineDiscountOff");
}

TEST_F(BuildChecks, the_discounted_price_comes_from_the_product_only_when_the_shop_says_so) {
    // Three different prices, 1,000 listed, 900 discounted on the product and 800 typed, let the
    // total show which one was used.
    const auto soap = add_item("Soap", 1000, {.discounted = 900});
    stock_in(soap, 10000);
    const Json typed = draft({line(soap, 1000, {{"discountedPricePaisa", 800}})});
    EXPECT_EQ(preview(typed)["totals"]["totalPaisa"], 800);
    set_setting("product_based_discounts", "1");
    EXPECT_EQ(preview(typed)["totals"]["totalPaisa"], 900);
}

TEST_F(BuildChecks, inclusive_gst_bill_with_coupon_and_points_saves_its_worked_totals) {
    set_module("gst", true);
    set_module("coupons", true);
    set_module("loyalty", true);
    set_setting("loyalty_min_redeem_points", "1");
    set_setting("loyalty_point_value_paisa", "50");
    set_setting("gst_rate_bp", "1700");
    // The customer serves two checks: a GST bill without one is refused, and points are spent from
    // a customer's account.
    const auto customer = add_customer("Acme", "company", std::nullopt, "NTN-1");
    {
        // The inner block ends the life of the connection before the sale is saved, so the command
        // does not find the database still held by the test.
        auto conn = state->lock_db();
        db::UncheckedWrites fixture_rows(*conn);
        ASSERT_TRUE(conn->run("INSERT INTO loyalty_accounts (uuid, customer_id, created_at, updated_at) "
                              "VALUES (?1, ?2, ?3, ?3)",
                              uuid(), customer, now_text()));
        // Account 1 is the row just inserted, the first in its table. That row names no balance,
        // so the final check on 81 points also needs this adjustment of 100 to reach
        // points_balance.
        ASSERT_TRUE(conn->run("INSERT INTO loyalty_transactions (account_id, kind, points, value_paisa, note, at) "
                              "VALUES (1, 'adjust', 100, 0, '', ?1)",
                              now_text()));
        ASSERT_TRUE(conn->run("INSERT INTO coupons (uuid, code, code_key, discount_kind, discount_value, "
                              "max_discount_paisa, min_bill_paisa, is_active, created_at, updated_at) "
                              "VALUES (?1, 'SAVE10', 'SAVE10', 'percent', 1000, 500, 0, 1, ?2, ?2)",
                              uuid(), now_text()));
    }
    // 2 x 10,000 = 20,000; bill discount 1,000; coupon 10% of 19,000 capped at 500; 20 points x 50 = 1,000.
    const Json bill = draft({line(item, 2000)}, {{"customerId", customer},
                                                 {"gstInvoice", true},
                                                 {"invoiceDiscountKind", "amount"},
                                                 {"invoiceDiscountValue", 1000},
                                                 {"couponCode", " save 10 "},
                                                 {"loyaltyPointsRedeem", 20}});
    const auto view = save(bill);
    const auto& inv = view["invoice"];
    EXPECT_EQ(inv["subtotalPaisa"], 20000);
    // The draft carries the code as " save 10 ", so this also shows that blanks and letter case do
    // not matter when a coupon is looked up.
    EXPECT_EQ(inv["couponDiscountPaisa"], 500);
    EXPECT_EQ(inv["loyaltyDiscountPaisa"], 1000);
    EXPECT_EQ(inv["taxPaisa"], 2543);  // 17,500 x 1,700 / 11,700 = 2,542.7
    // 20,000 - 1,000 - 500 - 1,000 = 17,500. The tax of 2,543 is contained in this total and not
    // added to it.
    EXPECT_EQ(inv["totalPaisa"], 17500);
    EXPECT_EQ(count("SELECT COUNT(*) FROM coupon_redemptions WHERE discount_paisa = 500"), 1);
    // 175 rupees after the bill's discounts earn 1 point at 100 rupees a point.
    EXPECT_EQ(count("SELECT points_balance FROM loyalty_accounts"), 100 - 20 + 1);
}

}  // namespace
}  // namespace tdm::testing
