// quick_sale_items: the sellable lines of active flagged products, by name, at most 30, with
// costs only for users who may see purchase prices, whatever the quick_sale module says.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "products/product_fixture.h"

namespace tdm::testing {
namespace {

// Saves products through the shop's own commands and compares what quick_sale_items answers, line
// by line and in order. Each product made by flagged meets the conditions for the list, so a test
// breaks one condition at a time.
class QuickSale : public ProductShop {
protected:
    static Json flagged(const std::string& name, bool active = true) {
        Json p = product(name);
        p["quickSale"] = true;
        p["isActive"] = active;
        // A cost other than zero lets the last test tell a shown cost from a hidden one.
        p["costPaisa"] = 500;
        return p;
    }

    // Each line as "name" or "name/variant label".
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        for (const auto& row : ok("quick_sale_items")) {
            std::string label = row["variantLabel"];
            out.push_back(row["name"].get<std::string>() + (label.empty() ? "" : "/" + label));
        }
        return out;
    }
};

TEST_F(QuickSale, lists_the_sellable_lines_of_live_active_flagged_products_by_name) {
    // An empty shop answers an empty array, not null.
    EXPECT_EQ(ok("quick_sale_items"), Json::array());

    enable("variants");
    Json shirt = flagged("shirt");
    shirt["options"] = Json::array({{{"name", "Size"}, {"values", {"S", "M", "L", "XL"}}}});
    auto size = [](const char* s, bool active = true) {
        return Json{{"option1", s},  {"option2", ""},           {"sku", ""},
                    {"barcode", ""}, {"retailPricePaisa", 100}, {"isActive", active}};
    };
    shirt["variants"] = Json::array({size("S"), size("M"), size("L"), size("XL", false)});
    // Lower-case "shirt" comes between Apple and Tea only when case is ignored; by bytes it would
    // follow Tea.
    add(shirt);
    add(flagged("Apple"));
    add(flagged("Tea"));
    add(product("Unflagged"));
    add(flagged("Inactive", false));
    auto gone = add(flagged("Deleted"));
    ok("delete_product", {{"id", gone}, {"reason", "no longer sold"}});

    // The sizes keep the order in which they were given, S, M, L, where sorting by label would
    // give L, M, S. The inactive XL is left out.
    EXPECT_EQ(lines(), (std::vector<std::string>{"Apple", "shirt/S", "shirt/M", "shirt/L", "Tea"}));
}

TEST_F(QuickSale, answers_the_first_thirty_by_name_ignoring_case) {
    // Added from 40 down to 1, so the order of entry cannot pass for the order by name.
    for (int i = 40; i >= 1; --i) {
        char name[16];
        // Odd numbers get a small i and even ones a capital. Two digits make text order equal
        // number order.
        std::snprintf(name, sizeof name, i % 2 ? "item %02d" : "Item %02d", i);
        add(flagged(name));
    }
    auto got = lines();
    ASSERT_EQ(got.size(), 30u);
    EXPECT_EQ(got.front(), "item 01");
    EXPECT_EQ(got[1], "Item 02");
    EXPECT_EQ(got.back(), "Item 30");
}

TEST_F(QuickSale, costs_only_for_users_who_may_see_purchase_prices_and_the_module_switch_is_not_asked) {
    add(flagged("Tea"));
    set_module("quick_sale", false);
    EXPECT_EQ(ok("quick_sale_items")[0]["costPaisa"], 500);

    auto cashier = sign_in_as(Role::cashier);
    EXPECT_TRUE(ok("quick_sale_items")[0]["costPaisa"].is_null());
    // The changed permission counts from the next command, without a new sign-in.
    insert("UPDATE user_permissions SET can_add_inventory = 1 WHERE user_id = ?1", cashier);
    EXPECT_EQ(ok("quick_sale_items")[0]["costPaisa"], 500);

    sign_out();
    EXPECT_EQ(error_code("quick_sale_items"), "not_authenticated");
}

}  // namespace
}  // namespace tdm::testing
