// resolve_scale: a label of the shop's layout finds its product by exact code or barcode and
// sells its weight or its price's worth; any other code answers null so the counter can search it.
#include <gtest/gtest.h>

#include "products/product_fixture.h"

namespace tdm::testing {
namespace {

class ScaleLabels : public ProductShop {
protected:
    void SetUp() override {
        ProductShop::SetUp();
        layout("21", "weight");
    }

    void layout(const std::string& prefix, const std::string& kind, int item_digits = 5, int value_digits = 5) {
        insert("UPDATE shop_settings SET scale_barcode_prefix = ?1, scale_value_kind = ?2, scale_item_digits = ?3, "
               "scale_value_digits = ?4 WHERE id = 1",
               prefix, kind, item_digits, value_digits);
    }

    // A product sold from the scale: retail and discounted price per kilogram, cost 30000.
    std::int64_t item(const std::string& name, const std::string& code, std::int64_t retail = 50'000,
                      Json discounted = nullptr, const std::string& barcode = "") {
        Json p = product(name, code, barcode);
        p["retailPricePaisa"] = retail;
        p["discountedPricePaisa"] = discounted;
        p["costPaisa"] = 30'000;
        return add(p);
    }

    Json resolve(const std::string& code) { return ok("resolve_scale", {{"code", code}}); }
    std::string refusal(const std::string& code) { return error_key("resolve_scale", {{"code", code}}); }
};

TEST_F(ScaleLabels, a_weight_label_sells_its_grams_as_milli_units_of_the_item_found_by_code_or_barcode) {
    item("Cheese", "00123");
    item("Sugar", "123");
    item("Dates", "D-1", 80'000, nullptr, "00789");

    Json hit = resolve("2100123012508");
    EXPECT_EQ(hit["row"]["name"], "Cheese");  // the leading zeros are part of the code
    EXPECT_EQ(hit["qtyMilli"], 1250);
    EXPECT_EQ(hit["row"]["costPaisa"], 30'000);
    EXPECT_EQ(resolve("  2100789004004  ")["row"]["name"], "Dates");
}

TEST_F(ScaleLabels, codes_that_are_no_label_of_the_layout_answer_null) {
    item("Cheese", "00123");
    for (const char* code : {"5012345678901", "21001230125", "2100123 012508", "210012301250X", "2100123000008", ""}) {
        EXPECT_TRUE(resolve(code).is_null()) << code;
    }
    layout("", "weight");  // the shop has no scale labels
    EXPECT_TRUE(resolve("2100123012508").is_null());
}

TEST_F(ScaleLabels, a_label_of_no_active_product_by_exact_code_or_barcode_is_refused) {
    item("Sugar", "124");  // 00124 is not 124
    Json old = product("Old rice", "00456");
    old["isActive"] = false;
    add(old);
    item("Label 00555 by name", "X-9");  // names never match
    for (const char* code : {"2100124012508", "2100456012508", "2100555012508", "2199999012508"}) {
        EXPECT_EQ(refusal(code), "errors.scaleItem") << code;
    }
}

TEST_F(ScaleLabels, a_price_label_buys_at_the_discounted_price_when_set_else_the_retail_price) {
    layout("21", "price");
    item("Cheese", "00123");                  // 50000 a kg
    item("Olives", "00200", 50'000, 40'000);  // sold at 40000
    item("Free", "00300", 50'000, 0);         // a discounted price of 0 is used, not skipped
    item("Unpriced", "00400", 0);

    EXPECT_EQ(resolve("2100123012508")["qtyMilli"], 25);      // 1250 x 1000 / 50000
    EXPECT_EQ(resolve("2100200012508")["qtyMilli"], 31);      // 31.25
    EXPECT_EQ(resolve("2100123000250")["qtyMilli"], 1);       // exactly half a milli-unit's worth rounds up
    EXPECT_EQ(refusal("2100123000240"), "errors.scaleItem");  // less rounds to nothing
    EXPECT_EQ(refusal("2100300012508"), "errors.scaleItem");
    EXPECT_EQ(refusal("2100400012508"), "errors.scaleItem");
}

TEST_F(ScaleLabels, costs_only_for_users_who_may_see_purchase_prices_and_only_when_signed_in) {
    item("Cheese", "00123");
    sign_in_as(Role::cashier);
    Json hit = resolve("2100123012508");
    EXPECT_TRUE(hit["row"]["costPaisa"].is_null());
    EXPECT_EQ(hit["qtyMilli"], 1250);

    auto cashier = sign_in_as(Role::cashier);
    insert("UPDATE user_permissions SET can_add_inventory = 1 WHERE user_id = ?1", cashier);
    EXPECT_EQ(resolve("2100123012508")["row"]["costPaisa"], 30'000);

    sign_out();
    EXPECT_EQ(error_code("resolve_scale", {{"code", "2100123012508"}}), "not_authenticated");
}

}  // namespace
}  // namespace tdm::testing
