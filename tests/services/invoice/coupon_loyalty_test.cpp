// Coupons and loyalty points on a bill, the customer's credit and store credit, and previews of
// an invoice being edited.
#include <gtest/gtest.h>

#include "services/invoice/invoice_shop.h"

namespace tdm::testing {
namespace {

// Prices drafts that use coupons, loyalty points, store credit or a customer's running balance,
// mostly through previews, and checks the amounts or the refusal key. SetUp turns on coupons and
// loyalty and stocks an oil at 8,000 paisa in a sub-category and a wiper at 2,000 with no
// category, so tests can tell covered items from others. Coupons and opening balances are written
// straight into the tables. A sale is saved only where a later check needs its stored effect, such
// as a used coupon, earned points or an invoice to edit.
class CouponLoyalty : public InvoiceShop {
protected:
    void SetUp() override {
        InvoiceShop::SetUp();
        set_module("coupons", true);
        set_module("loyalty", true);
        parent = add_category("Oils");
        // The oil is filed only under this sub-category, so a coupon on the parent reaches it only
        // through the category tree.
        child = add_category("Engine oils", parent);
        oil = add_item("Oil", 8000, {.category = child});
        other = add_item("Wiper", 2000);
        stock_in(oil, 100000);
        stock_in(other, 100000);
        customer = add_customer("Rafiq");
    }
    // Returns the new coupon's id, which links it to categories. The extra texts are pasted into
    // the statement, so each must start with a comma and both must name the same number of columns
    // and values. The code is also stored as its lookup key, so pass it in capitals without
    // blanks.
    std::int64_t add_coupon(const std::string& code, const std::string& kind, std::int64_t value,
                            const std::string& extra_columns = "", const std::string& extra_values = "") {
        return sql("INSERT INTO coupons (uuid, code, code_key, discount_kind, discount_value, created_at, updated_at" +
                       extra_columns + ") VALUES (?1, ?2, ?2, ?3, ?4, ?5, ?5" + extra_values + ")",
                   uuid(), code, kind, value, now_text());
    }
    // Without a customer the draft carries an explicit null, which makes it a walk-in sale.
    Json with_coupon(const std::string& code, std::vector<Json> lines, std::optional<std::int64_t> who) {
        return draft(lines, {{"couponCode", code}, {"customerId", who ? Json(*who) : Json(nullptr)}});
    }
    std::int64_t parent = 0, child = 0, oil = 0, other = 0, customer = 0;
};

TEST_F(CouponLoyalty, coupon_rules_in_their_order) {
    add_coupon("TEN", "percent", 1000, ", max_discount_paisa", ", 500");
    // The test starts inside OCT's dates and before NOV begins. OCT therefore works until the
    // clock is moved to 10 October, the day after its last.
    add_coupon("OCT", "amount", 1000, ", starts_on, expires_on", ", '2026-10-01', '2026-10-09'");
    add_coupon("NOV", "amount", 1000, ", starts_on", ", '2026-10-10'");
    add_coupon("OFF", "amount", 1000, ", is_active", ", 0");
    add_coupon("ONCE", "amount", 1000, ", usage_limit_per_customer", ", 1");
    const auto oils = add_coupon("OILS", "amount", 1000, ", min_bill_paisa", ", 5000");
    sql("INSERT INTO coupon_categories (coupon_id, category_id) VALUES (?1, ?2)", oils, parent);

    // 10 percent of 8,000 is 800, which the coupon's cap cuts to 500. The code is found despite
    // its blanks and small letters.
    EXPECT_EQ(preview(with_coupon(" t e n ", {line(oil, 1000)}, std::nullopt))["totals"]["couponDiscountPaisa"], 500);
    const auto mat = add_item("Mat", 3000);
    // 10 percent of 3,000 is 300, below the cap, so it is given whole.
    EXPECT_EQ(preview(with_coupon("ten", {line(mat, 1000)}, std::nullopt))["totals"]["couponDiscountPaisa"], 300);
    EXPECT_EQ(preview(with_coupon("OCT", {line(oil, 1000)}, std::nullopt))["totals"]["couponDiscountPaisa"], 1000);
    // Legend: code; lines; customer; expected key.
    struct Case {
        const char* code;
        std::vector<Json> lines;
        std::optional<std::int64_t> who;
        const char* key;
    };
    // OILS appears twice to part its two rules: two wipers make 4,000, under the 5,000 minimum,
    // while three make 6,000 and fail only because no line is in the coupon's category. ONCE is
    // limited per customer, so a walk-in cannot use it.
    const Case cases[] = {
        {"NOPE", {line(oil, 1000)}, std::nullopt, "errors.couponUnknown"},
        {"OFF", {line(oil, 1000)}, std::nullopt, "errors.couponInactive"},
        {"NOV", {line(oil, 1000)}, std::nullopt, "errors.couponNotYet"},
        {"ONCE", {line(oil, 1000)}, std::nullopt, "errors.couponCustomer"},
        {"OILS", {line(other, 2000)}, std::nullopt, "errors.couponMinBill"},
        {"OILS", {line(other, 3000)}, std::nullopt, "errors.couponNoItems"},
    };
    for (const auto& c : cases) EXPECT_EQ(preview_error(with_coupon(c.code, c.lines, c.who)), c.key) << c.code;
    // A coupon on the parent category covers the sub-category's oil.
    EXPECT_EQ(preview(with_coupon("OILS", {line(oil, 1000)}, std::nullopt))["totals"]["couponDiscountPaisa"], 1000);

    // A real save is needed to use the coupon up: the limit of 1 then refuses the same customer's
    // next draft.
    save(with_coupon("ONCE", {line(oil, 1000)}, customer));
    EXPECT_EQ(preview_error(with_coupon("ONCE", {line(oil, 1000)}, customer)), "errors.couponUsedUp");
    set_clock("2026-10-10T08:15:00.000Z");
    sign_in_as(Role::admin);
    EXPECT_EQ(preview_error(with_coupon("OCT", {line(oil, 1000)}, std::nullopt)), "errors.couponExpired");
    set_module("coupons", false);
    // With the module off the refusal is reported as a code, so error_code is used here and not
    // preview_error.
    EXPECT_EQ(error_code("preview_invoice",
                         {{"draft", with_coupon("TEN", {line(oil, 1000)}, std::nullopt)}, {"editingId", nullptr}}),
              "module_off");
}

TEST_F(CouponLoyalty, points_are_spent_within_limits_and_earned_per_category) {
    exec("UPDATE categories SET loyalty_points_per_100_rupees = 2 WHERE id = " + std::to_string(child));
    // A minimum of 0 lets the test spend a single point, yet a negative number is still refused as
    // below the minimum.
    set_setting("loyalty_min_redeem_points", "0");
    set_setting("loyalty_point_value_paisa", "50");
    auto spend = [&](std::int64_t points, std::vector<Json> lines) {
        return draft(lines, {{"customerId", customer}, {"loyaltyPointsRedeem", points}});
    };
    // 15,000 paisa in a category at 2 points per 100 rupees earn 3 points.
    const auto big = add_item("Oil 5L", 15000, {.category = child});
    stock_in(big, 10000);
    // Saved before the previews below because they spend the points this sale earns.
    save(draft({line(big, 1000)}, {{"customerId", customer}}));
    EXPECT_EQ(count("SELECT points FROM loyalty_transactions WHERE kind = 'earn'"), 3);
    EXPECT_EQ(preview(spend(1, {line(oil, 1000)}))["loyaltyPointsAvailable"], 3);
    EXPECT_EQ(preview(spend(1, {line(oil, 1000)}))["totals"]["loyaltyDiscountPaisa"], 50);
    EXPECT_EQ(preview_error(spend(-5, {line(oil, 1000)})), "errors.loyaltyMin");
    // One more than the 3 points earned.
    EXPECT_EQ(preview_error(spend(4, {line(oil, 1000)})), "errors.loyaltyPoints");
    EXPECT_EQ(preview_error(draft({line(oil, 1000)}, {{"loyaltyPointsRedeem", 1}})), "errors.loyaltyCustomer");
    // Without a category: two lines of 4,999 earn 998 milli-points, which is no point.
    const auto cheap = add_item("Cloth", 4999);
    stock_in(cheap, 10000);
    // Each line of 4,999 earns 499.9 thousandths of a point, cut to 499, and the two together stay
    // under the 1,000 that make a point.
    EXPECT_EQ(preview(draft({line(cheap, 1000), line(cheap, 1000)}, {{"customerId", customer}}))["loyaltyPointsEarned"],
              0);
    // Null, and not 0, tells a walk-in sale apart from a customer who has no points.
    EXPECT_TRUE(preview(draft({line(oil, 1000)}))["loyaltyPointsAvailable"].is_null());
}

TEST_F(CouponLoyalty, credit_limit_and_store_credit_follow_the_balance) {
    set_module("credit", true);
    const auto limited = add_customer("Limited", "individual", 5000);
    const auto card = payment_type("card");
    const auto store = payment_type("store_credit");
    // A positive adjustment raises what the customer owes, so the balance starts at 2,000.
    sql("INSERT INTO customer_payments (uuid, customer_id, business_date, kind, amount_paisa, created_at, updated_at) "
        "VALUES (?1, ?2, '2026-10-01', 'adjustment', 2000, ?3, ?3)",
        uuid(), limited, now_text());
    auto bill = [&](std::int64_t paid) {
        return draft({line(oil, 1000)},
                     {{"customerId", limited}, {"payInFull", false}, {"payments", Json::array({pay(card, paid)})}});
    };
    // Balance 2,000 and limit 5,000: 3,000 more may stay unpaid, 3,001 may not.
    const auto p = preview(bill(5000));
    EXPECT_EQ(p["previousBalancePaisa"], 2000);
    // 8,000 less 5,000 paid leaves 3,000, and with the earlier 2,000 the balance lands exactly on
    // the limit. Paying 4,999 would make it 5,001.
    EXPECT_EQ(p["balanceAfterPaisa"], 5000);
    EXPECT_EQ(preview_error(bill(4999)), "errors.creditLimit");

    // Store credit is drawn from a customer's advance, so even 1 paisa of it is refused without a
    // customer.
    const auto walkin = draft({line(other, 1000)}, {{"payInFull", false}, {"payments", Json::array({pay(store, 1)})}});
    EXPECT_EQ(preview_error(walkin), "errors.storeCredit");
}

// The balance after the bill adds back what the advance paid and takes off what is collected.
TEST_F(CouponLoyalty, balance_after_the_bill_counts_store_credit_and_collection) {
    const auto card = payment_type("card");
    const auto store = payment_type("store_credit");
    // A positive amount is money the customer owes and a negative one is an advance the shop
    // holds.
    const auto book = [&](std::int64_t who, std::int64_t amount) {
        sql("INSERT INTO customer_payments (uuid, customer_id, business_date, kind, amount_paisa, created_at, "
            "updated_at) VALUES (?1, ?2, '2026-10-01', 'adjustment', ?3, ?4, ?4)",
            uuid(), who, amount, now_text());
    };
    const auto owing = add_customer("Owing");
    book(customer, -3000);
    book(owing, 2000);
    struct Case {
        const char* name;
        std::int64_t who;
        Json payments;
        std::int64_t collect;
        std::int64_t previous;
        std::int64_t after;
    };
    // Every bill is 2,000 and fully paid, so only the advance used or the amount collected moves
    // the balance. Using 600 of a 3,000 advance gives -3,000 + 600 = -2,400, while the 1,400 by
    // card changes nothing. Collecting 500 from a debt of 2,000 leaves 1,500.
    const Case cases[] = {
        {"part from the advance", customer, Json::array({pay(store, 600), pay(card, 1400)}), 0, -3000, -2400},
        {"all from the advance", customer, Json::array({pay(store, 2000)}), 0, -3000, -1000},
        {"earlier balance collected", owing, Json::array({pay(card, 2000)}), 500, 2000, 1500},
    };
    for (const auto& c : cases) {
        const auto p = preview(draft({line(other, 1000)}, {{"customerId", c.who},
                                                           {"payInFull", false},
                                                           {"payments", c.payments},
                                                           {"collectPreviousPaisa", c.collect}}));
        EXPECT_EQ(p["previousBalancePaisa"], c.previous) << c.name;
        EXPECT_EQ(p["balanceAfterPaisa"], c.after) << c.name;
    }
}

TEST_F(CouponLoyalty, preview_of_an_edit_prices_on_the_stored_date) {
    const auto saved = save(draft({line(oil, 1000)}));
    const auto id = saved["invoice"]["id"].get<std::int64_t>();
    // Moves the stored sale to another day directly in the table, so the edit below opens an
    // invoice whose date is not the one it was saved on.
    exec("UPDATE invoices SET business_date = '2026-10-01' WHERE id = " + std::to_string(id));
    const auto p = ok("preview_invoice", {{"draft", draft({line(oil, 1000)})}, {"editingId", id}});
    // The sale took 1,000 from the 100,000 in stock, and the edit shows the full amount again.
    EXPECT_EQ(p["lines"][0]["stockMilli"], 100000);  // its own quantity is given back
    // An editingId that matches no invoice is refused and not treated as a new bill.
    EXPECT_EQ(error_code("preview_invoice", {{"draft", draft({line(oil, 1000)})}, {"editingId", id + 100}}),
              "not_found");
}

}  // namespace
}  // namespace tdm::testing
