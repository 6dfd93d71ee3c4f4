// Product labels: what each label carries, the barcode's text and symbol, the order of the
// copies, the limits of one call and the ids that give no label.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/code128.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

// Writes products and variants straight into the tables with SQL, asks the product_labels command
// for their labels and compares the JSON that comes back. A test gets variant ids from add_item,
// passes them to labels, and uses names where only the order or the naming matters. Refused calls
// go through error_key or error_code instead. The tests run under the cashier session opened in
// SetUp, which the last one gives up on purpose.
class ProductLabels : public ShopFixture {
protected:
    // Signing in as a cashier also shows that the command asks for no admin role.
    void SetUp() override {
        ShopFixture::SetUp();
        sign_in_as(Role::cashier);
    }

    // Tests fill this with designated initializers, naming only the fields they are about. Those
    // must follow the order of declaration, so moving a field here can stop a test from compiling.
    struct Item {
        std::string name = "Engine oil 1L";
        std::string code = "OIL-1";
        std::string barcode = "";
        std::int64_t retail_paisa = 150000;
        std::optional<std::int64_t> discounted_paisa = std::nullopt;
    };
    // A product with one variant; answers the variant's id.
    std::int64_t add_item(const Item& item) {
        // The second name and the rack are derived: name "Filter" with code "F-9" gives "Filter
        // (2)" and "RF-9". The first test spells out both results.
        auto product = insert("INSERT INTO products (uuid, name, name_2, code, rack_location, created_at, updated_at) "
                              "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6)",
                              uuid(), item.name, item.name + " (2)", item.code, "R" + item.code, now_text());
        // is_default is left out here, so a test that depends on it sets it with its own UPDATE.
        return insert("INSERT INTO product_variants (uuid, product_id, barcode, retail_price_paisa, "
                      "discounted_price_paisa, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6)",
                      uuid(), product, item.barcode, item.retail_paisa, item.discounted_paisa, now_text());
    }

    Json labels(const std::vector<std::int64_t>& ids, std::int64_t copies) {
        return ok("product_labels", {{"variantIds", ids}, {"copies", copies}});
    }
    std::vector<std::string> names(const Json& labels) {
        std::vector<std::string> out;
        for (const auto& label : labels) out.push_back(label["name"]);
        return out;
    }
};

TEST_F(ProductLabels, carry_the_item_its_prices_and_its_symbol_in_order) {
    auto id =
        add_item({.name = "Filter", .code = "F-9", .barcode = "A", .retail_paisa = 99900, .discounted_paisa = 89900});
    auto got = labels({id}, 1);
    ASSERT_EQ(got.size(), 1u);
    Json expected = Json::object();
    expected["name"] = "Filter";
    expected["name2"] = "Filter (2)";
    expected["code"] = "F-9";
    expected["barcodeText"] = "A";
    // The expected symbol comes from the encoder itself, so this checks which text was encoded,
    // not the bars. Barcode "A" and code "F-9" differ, so using the wrong one would show.
    expected["barcodeSvg"] = *code128::code128_svg("A");
    expected["retailPricePaisa"] = 99900;
    expected["discountedPricePaisa"] = 89900;
    expected["rackLocation"] = "RF-9";
    // Compared as text, so the order of the fields counts too.
    EXPECT_EQ(got[0].dump(), expected.dump());
}

TEST_F(ProductLabels, encode_the_barcode_else_the_item_code) {
    // Legend: variant's barcode, item code, expected barcodeText, whether a symbol is drawn.
    struct Case {
        std::string barcode;
        std::string code;
        std::string text;
        bool drawn;
    } cases[] = {
        {"8964000123457", "OIL-1", "8964000123457", true},
        {"", "OIL-1", "OIL-1", true},
        {"", "", "", false},
        {"caf\xC3\xA9", "OIL-1", "caf\xC3\xA9", false},  // a non-ASCII letter
        {"A\tB", "OIL-1", "A\tB", false},
        {"", "F\xC3\xBC", "F\xC3\xBC", false},
    };
    for (const auto& c : cases) {
        auto label = labels({add_item({.code = c.code, .barcode = c.barcode})}, 1).at(0);
        EXPECT_EQ(label["barcodeText"], c.text) << c.barcode << " / " << c.code;
        // A text that gives no symbol is still returned as barcodeText. A barcode that cannot be
        // drawn is not replaced by the item code either: "A\tB" beside "OIL-1" stays "A\tB" with a
        // null symbol.
        if (c.drawn) {
            EXPECT_EQ(label["barcodeSvg"], *code128::code128_svg(c.text)) << c.text;
        } else {
            EXPECT_TRUE(label["barcodeSvg"].is_null()) << c.text;
        }
        EXPECT_TRUE(label["discountedPricePaisa"].is_null());
    }
}

TEST_F(ProductLabels, come_grouped_by_variant_in_the_order_given) {
    auto a = add_item({.name = "a"});
    auto b = add_item({.name = "b"});
    using Names = std::vector<std::string>;
    // Two copies of b and a come as b, b, a, a, not b, a, b, a.
    EXPECT_EQ(names(labels({b, a}, 2)), (Names{"b", "b", "a", "a"}));
    // A repeated id is not merged: it gets its labels again at its later place.
    EXPECT_EQ(names(labels({a, b, a}, 1)), (Names{"a", "b", "a"}));
    // No ids is a valid request with an empty answer, not a refusal.
    EXPECT_EQ(labels({}, 3), Json::array());
}

TEST_F(ProductLabels, name_a_variant_by_its_option_values_after_the_product) {
    auto plain = add_item({.name = "Cap"});
    exec("UPDATE product_variants SET is_default = 1 WHERE id = " + std::to_string(plain));
    auto product = insert("INSERT INTO products (uuid, name, code, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?4)",
                          uuid(), "T-shirt", "TS", now_text());
    // These variants must share one product, which add_item cannot do because it makes a new
    // product each time.
    auto variant = [&](bool is_default, const std::string& option1, const std::string& option2) {
        return insert("INSERT INTO product_variants (uuid, product_id, is_default, option1_value, option2_value, "
                      "retail_price_paisa, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, 120000, ?6, ?6)",
                      uuid(), product, is_default ? 1 : 0, option1, option2, now_text());
    };
    auto base = variant(true, "", "");
    auto small_red = variant(false, "S", "Red");
    auto medium_red = variant(false, "M", "Red");
    auto large = variant(false, "L", "");
    // Empty option values leave no trace: "S" and "Red" give "(S / Red)", "L" alone gives "(L)"
    // without a slash, and none at all gives the bare product name.
    EXPECT_EQ(names(labels({plain, base, small_red, medium_red, large}, 1)),
              (std::vector<std::string>{"Cap", "T-shirt", "T-shirt (S / Red)", "T-shirt (M / Red)", "T-shirt (L)"}));
}

TEST_F(ProductLabels, are_limited_to_500_variants_and_1_to_100_copies) {
    auto id = add_item({});
    // Checked before anything is read: ids that do not exist still get the count refusal.
    std::vector<std::int64_t> too_many(501, 999999);
    // Each case breaks just one limit, so the refusal has one cause. The first element is written
    // as std::pair because the list's type is deduced from it; the bare braces after it could not
    // supply one.
    for (auto [ids, copies] : {std::pair{std::vector<std::int64_t>{id}, 0}, {{id}, 101}, {{id}, -1}, {too_many, 1}}) {
        EXPECT_EQ(error_key("product_labels", {{"variantIds", ids}, {"copies", copies}}), "errors.labelCount")
            << ids.size() << " ids, " << copies << " copies";
    }
    EXPECT_EQ(labels({id}, 1).size(), 1u);
    EXPECT_EQ(labels({id}, 100).size(), 100u);
    // The limit counts entries, not different variants: one id given 500 times passes and yields
    // 500 labels.
    EXPECT_EQ(labels(std::vector<std::int64_t>(500, id), 1).size(), 500u);
}

TEST_F(ProductLabels, ignore_deletion_but_fail_whole_on_an_unknown_id) {
    auto kept = add_item({.name = "kept"});
    auto gone = add_item({.name = "gone"});
    exec("UPDATE product_variants SET deleted_at = '2026-10-01T00:00:00.000Z', is_active = 0 WHERE id = " +
         std::to_string(gone));
    // The product is marked deleted along with its variant, so neither mark may keep the label
    // from being printed.
    exec("UPDATE products SET deleted_at = '2026-10-01T00:00:00.000Z', is_active = 0 WHERE id = "
         "(SELECT product_id FROM product_variants WHERE id = " +
         std::to_string(gone) + ")");
    EXPECT_EQ(names(labels({gone, kept}, 1)), (std::vector<std::string>{"gone", "kept"}));

    // The valid id comes first, yet no label is returned for it: one unknown id turns the whole
    // answer into not_found.
    EXPECT_EQ(error_code("product_labels", {{"variantIds", {kept, 999999}}, {"copies", 1}}), "not_found");
}

TEST_F(ProductLabels, need_a_live_session) {
    // The id and the copies are valid, which leaves the missing session as the only reason to
    // refuse.
    auto id = add_item({});
    sign_out();
    EXPECT_EQ(error_code("product_labels", {{"variantIds", {id}}, {"copies", 1}}), "not_authenticated");
}

}  // namespace
}  // namespace tdm::testing
