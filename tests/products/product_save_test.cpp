// Saving, loading and deleting products through the commands: uniqueness of codes and
// barcodes, variants, price history, audit entries, module-governed rows and cost visibility.
#include <gtest/gtest.h>

#include "products/product_fixture.h"
#include "util/base64.h"

namespace tdm::testing {
namespace {

using ProductSave = ProductShop;

// The product is sent untidy, with padded name, lower-case grade and speed rating and a spaced
// part number. Each tidied value is then checked either in the answer or in the table that holds
// it.
TEST_F(ProductSave, create_answers_the_stored_product_with_history_and_audit) {
    enable("tyre_specs");
    enable("part_numbers");
    Json p = product("  Tyre 185 ", "T-185", "8901");
    p["retailPricePaisa"] = 1250000;
    p["costPaisa"] = 0;
    p["unitId"] = 1;
    p["oilGrade"] = "5w-30";
    p["tyre"] = {{"width", 185},       {"profile", 65}, {"rim", 15},     {"loadIndex", "91"},
                 {"speedRating", "h"}, {"pattern", ""}, {"tyreType", ""}};
    p["partNumbers"] = Json::array({{{"kind", "oem"}, {"number", " ab-12 c "}}});
    p["purchaseUnits"] = Json::array({{{"unitId", 7}, {"factorMilli", 4000}}});
    // The expected values below depend on both modules having been switched on first, since the
    // product carries a tyre block and a part number.
    Json saved = save(p);
    std::int64_t id = saved["id"].get<std::int64_t>();

    // The whole JSON is compared, so the answer to a save must equal a fresh read of the same
    // product, including id, image and timestamps.
    EXPECT_EQ(saved, ok("get_product", {{"id", id}}));
    const Json& d = saved["data"];
    // size() counts the top-level keys, so a field added to or dropped from the product data has
    // to be matched here.
    EXPECT_EQ(d.size(), 39u);
    EXPECT_EQ(d["name"], "Tyre 185");
    EXPECT_EQ(d["oilGrade"], "5W-30");
    EXPECT_EQ(d["saleUnitId"], nullptr);
    EXPECT_EQ(d["tyre"]["speedRating"], "H");
    EXPECT_EQ(d["membership"], nullptr);
    EXPECT_EQ(d["variants"], Json::array());
    EXPECT_EQ(saved["imageDataUrl"], nullptr);
    EXPECT_EQ(saved["createdAt"], kStartInstant);

    // Only unitId 1 was set in this test, and both stored unit columns hold 1. The answer still
    // gives saleUnitId as null, so the stored fallback is not shown as if the user had chosen it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM products WHERE sale_unit_id = 1 AND purchase_unit_id = 1"), 1);
    // A product saved without variants still gets one variant row, marked as default and carrying
    // the product's own code.
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_variants WHERE is_default = 1 AND sku = 'T-185'"), 1);
    // The key is width, profile and rim run together: 185, 65 and 15 give 1856515.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tyre_specs WHERE size_key = '1856515'"), 1);
    // The number is kept as typed apart from the outer spaces. Its key also drops the inner space
    // and the hyphen and is upper case, so " ab-12 c " gives AB12C.
    EXPECT_EQ(count("SELECT COUNT(*) FROM part_numbers WHERE number = 'ab-12 c' AND number_key = 'AB12C'"), 1);
    // A new product: "retail" and "cost" (even at 0), no "discounted" without a discount.
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_prices_history WHERE old_paisa IS NULL AND source_type = 'manual'"),
              2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_prices_history WHERE field = 'cost' AND new_paisa = 0"), 1);

    auto conn = state->lock_db();
    // The query has neither WHERE nor ORDER BY, so the create entry must be the first row it
    // yields. Any earlier step that wrote to audit_log would upset the checks below.
    auto audit = conn->prepare("SELECT action, entity, entity_id, before_json, after_json FROM audit_log");
    ASSERT_TRUE(audit);
    ASSERT_TRUE(*audit->step());
    EXPECT_EQ(audit->get_text(0), "create");
    EXPECT_EQ(audit->get_text(1), "product");
    EXPECT_EQ(audit->get_text(2), std::to_string(id));
    // A create has no earlier state, so the before side is NULL and not an empty object.
    EXPECT_TRUE(audit->is_null(3));
    Json after = Json::parse(audit->get_text(4));
    EXPECT_EQ(after.size(), 40u);
    EXPECT_EQ(after.begin().key(), "attributes");  // keys in byte order
    EXPECT_EQ(after["hasImage"], false);
    EXPECT_EQ(after["retailPricePaisa"], 1250000);
}

TEST_F(ProductSave, codes_are_unique_among_live_products_ignoring_ascii_case) {
    std::int64_t first = add(product("Filter", "AB-12"));
    EXPECT_EQ(save_error(product("Other filter", "ab-12")), "errors.codeTaken");
    // Passing the id makes this an update. The uniqueness check has to leave out the row being
    // saved, or no product with a code could be edited.
    save(product("Filter renamed", "AB-12"), first);  // its own code is no clash

    // Switching a product off does not release its code; only deletion does, as the next step
    // shows.
    Json inactive = product("Old filter", "OLD-1");
    inactive["isActive"] = false;
    add(inactive);
    EXPECT_EQ(save_error(product("New filter", "old-1")), "errors.codeTaken");

    ok("delete_product", {{"id", first}, {"reason", "discontinued"}});
    add(product("Filter again", "ab-12"));  // a deleted product's code is free
    add(product("No code 1"));
    add(product("No code 2"));  // empty codes never clash
}

// The shirt holds 1000 on the product and 1001 and 1002 on its variants, so the refusals below
// cover product against product, product against variant and variant against variant.
TEST_F(ProductSave, barcodes_are_unique_across_live_products_and_their_variants) {
    enable("variants");
    Json shirt = product("Shirt", "SH", "1000");
    shirt["options"] = Json::array({{{"name", "Size"}, {"values", {"S", "M"}}}});
    shirt["variants"] = Json::array({{{"option1", "S"},
                                      {"option2", ""},
                                      {"sku", "SH-S"},
                                      {"barcode", "1001"},
                                      {"retailPricePaisa", 100},
                                      {"isActive", true}},
                                     {{"option1", "M"},
                                      {"option2", ""},
                                      {"sku", "SH-M"},
                                      {"barcode", "1002"},
                                      {"retailPricePaisa", 100},
                                      {"isActive", true}}});
    std::int64_t id = add(shirt);
    // The variants are sent again without ids, so the barcode check must exclude the existing
    // variants of this product as well as the product itself.
    save(shirt, id);  // its own barcodes are no clash

    EXPECT_EQ(save_error(product("Cap", "", "1000")), "errors.barcodeTaken");
    EXPECT_EQ(save_error(product("Cap", "", "1002")), "errors.barcodeTaken");
    Json cap = product("Cap", "CAP");
    cap["options"] = Json::array({{{"name", "Size"}, {"values", {"L"}}}});
    cap["variants"] = Json::array({{{"option1", "L"},
                                    {"option2", ""},
                                    {"sku", ""},
                                    {"barcode", "1001"},
                                    {"retailPricePaisa", 100},
                                    {"isActive", true}}});
    // The cap has no barcode of its own that clashes; the refusal comes from its variant alone,
    // and it stops the whole save.
    EXPECT_EQ(save_error(cap), "errors.barcodeTaken");

    // Deleting the shirt frees its own barcode and those of its variants. The same cap that was
    // just refused is then accepted unchanged.
    ok("delete_product", {{"id", id}, {"reason", "old stock"}});
    add(cap);
    add(product("Hat", "", "1000"));
}

TEST_F(ProductSave, variants_match_by_id_or_options_and_are_deactivated_not_deleted) {
    enable("variants");
    // Builds a variant without an id, so a save has to find an existing row through its options.
    // For "S" the code becomes SH-S.
    auto v = [](const char* size, const char* barcode) {
        return Json{{"option1", size},
                    {"option2", ""},
                    {"sku", std::string("SH-") + size},
                    {"barcode", barcode},
                    {"retailPricePaisa", 2000},
                    {"isActive", true}};
    };
    Json shirt = product("Shirt", "SH");
    shirt["costPaisa"] = 700;
    shirt["options"] = Json::array({{{"name", "Size"}, {"values", {"S", "M", "L"}}}});
    shirt["variants"] = Json::array({v("S", "11"), v("M", "12")});
    Json saved = save(shirt);
    std::int64_t id = saved["id"].get<std::int64_t>();
    std::int64_t small = saved["data"]["variants"][0]["id"].get<std::int64_t>();
    std::int64_t medium = saved["data"]["variants"][1]["id"].get<std::int64_t>();
    // The variants carry no cost in the input; both take the 700 given on the product.
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_variants WHERE is_default = 0 AND cost_paisa = 700"), 2);

    // M left out: inactive, kept; L new; S matched by its options without an id.
    put_stock(medium, -500);
    // The list sent is the full wanted set: a variant missing from it is switched off, and its row
    // stays so that stock recorded against it still has an owner.
    shirt["variants"] = Json::array({v("S", "11"), v("L", "13")});
    Json second = save(shirt, id);
    // Four rows are the default variant plus S, M and L.
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_variants WHERE product_id = " + std::to_string(id)), 4);
    const Json& listed = second["data"]["variants"];
    ASSERT_EQ(listed.size(), 3u);  // M still owes stock, so it is listed
    EXPECT_EQ(listed[0]["id"], small);
    EXPECT_EQ(listed[1]["id"], medium);
    EXPECT_EQ(listed[1]["isActive"], false);
    EXPECT_EQ(listed[1]["stockMilli"], -500);
    // The stock of the switched-off M still counts towards the product's total, here -500.
    EXPECT_EQ(second["stockMilli"], -500);

    // Naming M again reactivates the same row; an id of another product's variant is not used.
    std::int64_t other = save(product("Other"))["variantId"].get<std::int64_t>();
    Json again = v("M", "12");
    // The foreign id is ignored and M is found by its options instead, so the other product's row
    // must stay untouched.
    again["id"] = other;
    shirt["variants"] = Json::array({v("S", "11"), again});
    Json third = save(shirt, id);
    EXPECT_EQ(third["data"]["variants"][1]["id"], medium);
    EXPECT_EQ(third["data"]["variants"][1]["isActive"], true);
    // L was left out this time and M came back, yet the count stays at four: rows are switched on
    // and off, not added or removed.
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_variants WHERE product_id = " + std::to_string(id)), 4);
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_variants WHERE id = " + std::to_string(other) + " AND sku = ''"), 1);
}

TEST_F(ProductSave, price_history_records_changes_of_the_default_variant) {
    Json p = product("Oil", "OIL");
    p["retailPricePaisa"] = 1000;
    p["discountedPricePaisa"] = 500;
    p["costPaisa"] = 400;
    Json saved = save(p);
    std::int64_t id = saved["id"].get<std::int64_t>();
    // One row each for retail, discounted and cost, because this product starts with a discount.
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_prices_history"), 3);

    save(p, id);  // nothing changed: no history, still one audit entry
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_prices_history"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'update'"), 1);

    // Leaving the key out clears the discount, which is recorded as a change from 500 to NULL.
    p.erase("discountedPricePaisa");
    p["costPaisa"] = 450;
    save(p, id);
    // Three rows from the create plus two changes, discounted and cost. Retail stays at 1000 and
    // adds nothing.
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_prices_history"), 5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_prices_history WHERE field = 'discounted' AND old_paisa = 500 "
                    "AND new_paisa IS NULL"),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_prices_history WHERE field = 'cost' AND old_paisa = 400 "
                    "AND new_paisa = 450 AND variant_id = " +
                    std::to_string(saved["variantId"].get<std::int64_t>())),
              1);
}

TEST_F(ProductSave, rows_of_a_switched_off_module_survive_a_save) {
    enable("tyre_specs");
    enable("part_numbers");
    Json p = product("Tyre");
    p["tyre"] = {{"width", 155},      {"rim", 12},     {"loadIndex", ""},
                 {"speedRating", ""}, {"pattern", ""}, {"tyreType", ""}};
    p["fitments"] = Json::array({{{"make", "Suzuki"}, {"model", ""}}});
    std::int64_t id = add(p);
    disable("tyre_specs");
    disable("part_numbers");

    // Data for a module that is off is refused outright and not silently dropped, so the caller
    // learns that it was not stored.
    EXPECT_EQ(error_code("save_product", save_args(p, id)), "module_off");
    Json plain = product("Tyre renamed");
    Json saved = save(plain, id);
    // The plain product has no tyre block, but with the module off that absence must not be read
    // as a removal. The stored rows stay and are still returned.
    EXPECT_EQ(saved["data"]["tyre"]["width"], 155);
    EXPECT_EQ(saved["data"]["fitments"].size(), 1u);
    // No profile was given, so the key is just width and rim: 155 and 12 give 15512.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tyre_specs WHERE size_key = '15512'"), 1);

    enable("tyre_specs");
    // The same input now deletes the tyre row, because with the module on a missing tyre block
    // means the product has none.
    save(plain, id);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tyre_specs"), 0);
}

TEST_F(ProductSave, checks_against_the_store_come_before_the_missing_product) {
    add(product("Taken", "T1"));
    std::int64_t gone = add(product("Gone"));
    ok("delete_product", {{"id", gone}, {"reason", "mistake"}});

    // Both faults are present, a taken code and an id that does not exist. The code clash must
    // win, which fixes the order of the checks.
    EXPECT_EQ(save_error(product("X", "t1"), 999), "errors.codeTaken");
    EXPECT_EQ(save_error(product("X"), 999), "errors.notFound");
    // A deleted product is treated exactly like one that never existed.
    EXPECT_EQ(save_error(product("X"), gone), "errors.notFound");

    Json loose = product("Loose oil");
    // A parent must be a live product, and further down a product is also refused as its own
    // parent.
    loose["parentProductId"] = gone;
    EXPECT_EQ(save_error(loose), "errors.parentProduct");
    std::int64_t id = add(product("Drum"));
    loose["parentProductId"] = id;
    EXPECT_EQ(save_error(loose, id), "errors.parentProduct");
    // The parent is valid for a new product now, so only the zero pack quantity is left to refuse.
    loose["packQtyMilli"] = 0;
    EXPECT_EQ(save_error(loose), "errors.packQty");
    loose["packQtyMilli"] = 209000;
    EXPECT_EQ(save(loose)["data"]["packQtyMilli"], 209000);
    // The refused saves above leave no audit entry.
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE entity = 'product'"), 5);  // four creates, one delete
}

TEST_F(ProductSave, pictures_are_checked_before_the_transaction_and_stored) {
    std::vector<unsigned char> png = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3};
    Json args = save_args(product("Pictured"));
    args["input"]["image"] = {{"kind", "set"}, {"dataUrl", "data:image/png;base64,AAAA"}};
    EXPECT_EQ(error_key("save_product", args), "errors.imageInvalid");
    EXPECT_EQ(count("SELECT COUNT(*) FROM products"), 0);

    // The URL claims GIF, but the answer comes back as PNG: the stored type follows the picture's
    // content, not the type the caller declared.
    args["input"]["image"]["dataUrl"] = "data:image/gif;base64," + base64::encode(png);
    Json saved = ok("save_product", args);
    EXPECT_EQ(saved["imageDataUrl"], "data:image/png;base64," + base64::encode(png));
    std::int64_t id = saved["id"].get<std::int64_t>();

    // The clock is moved on by one minute so that updatedAt can be told apart from the time of
    // creation.
    advance_ms(60'000);
    Json removed = save_args(product("Pictured"), id);
    removed["input"]["image"] = {{"kind", "remove"}};
    Json after = ok("save_product", removed);
    EXPECT_EQ(after["imageDataUrl"], nullptr);
    EXPECT_EQ(after["updatedAt"], "2026-10-09T08:16:00.000Z");
    // The patterns match the stored text itself, so they rely on the JSON being written without a
    // space after the colon.
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'update' AND before_json LIKE '%\"hasImage\":true%' "
                    "AND after_json LIKE '%\"hasImage\":false%'"),
              1);
}

TEST_F(ProductSave, delete_needs_a_reason_and_a_live_product) {
    Json p = product("Brake pad", "BP");
    p["retailPricePaisa"] = 90000;
    std::int64_t id = add(p);
    // The reason is trimmed before its length is judged: six characters are sent, but only two
    // count.
    EXPECT_EQ(error_key("delete_product", {{"id", id}, {"reason", "  ab  "}}), "errors.reasonRequired");
    EXPECT_EQ(ok("delete_product", {{"id", id}, {"reason", "  worn  "}}), nullptr);
    EXPECT_EQ(error_key("delete_product", {{"id", id}, {"reason", "again"}}), "errors.notFound");
    EXPECT_EQ(error_key("get_product", {{"id", id}}), "errors.notFound");
    EXPECT_EQ(count("SELECT COUNT(*) FROM products WHERE delete_reason = 'worn' AND deleted_by IS NOT NULL"), 1);
    // Deletion marks the product row only; its variant keeps an empty deleted_at. A query for live
    // variants therefore has to look at the product as well.
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_variants WHERE deleted_at IS NULL"), 1);
    // The last state is kept on the before side, so the price at deletion can still be read from
    // the log.
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'delete' AND reason = 'worn' AND after_json IS NULL "
                    "AND before_json LIKE '%\"retailPricePaisa\":90000%'"),
              1);
}

TEST_F(ProductSave, costs_are_hidden_from_users_without_the_inventory_right) {
    Json p = product("Battery", "BAT");
    p["costPaisa"] = 1500000;
    p["retailPricePaisa"] = 2000000;
    std::int64_t id = add(p);

    std::int64_t cashier = sign_in_as(Role::cashier, "cashier1");
    // get_product hides the cost as 0 while search gives null, so a 0 seen here by such a user
    // does not mean the product cost nothing.
    EXPECT_EQ(ok("get_product", {{"id", id}})["data"]["costPaisa"], 0);
    Json row = search({})["rows"][0];
    EXPECT_EQ(row["costPaisa"], nullptr);
    EXPECT_EQ(row["retailPricePaisa"], 2000000);
    EXPECT_EQ(error_key("save_product", save_args(p, id)), "errors.forbidden");
    EXPECT_EQ(error_key("delete_product", {{"id", id}, {"reason", "no right"}}), "errors.forbidden");

    // The right is changed in the table without a new sign-in and takes effect on the next
    // command, so permissions must not be cached from sign-in.
    exec("UPDATE user_permissions SET can_add_inventory = 1 WHERE user_id = " + std::to_string(cashier));
    EXPECT_EQ(ok("get_product", {{"id", id}})["data"]["costPaisa"], 1500000);
    EXPECT_EQ(search({})["rows"][0]["costPaisa"], 1500000);

    sign_out();
    EXPECT_EQ(error_key("get_product", {{"id", id}}), "errors.notAuthenticated");
    EXPECT_EQ(error_key("search_products", {{"filter", {{"q", ""}, {"includeInactive", false}, {"lowStock", false}}}}),
              "errors.notAuthenticated");
}

TEST_F(ProductSave, malformed_product_input_is_refused_before_the_body_runs) {
    // Legend: case id, change to the product JSON.
    struct Case {
        const char* id;
        // Each change is applied to a fresh, valid product, so a refusal can only come from that
        // one departure.
        std::function<void(Json&)> change;
    } cases[] = {
        {"missing name2", [](Json& p) { p.erase("name2"); }},
        {"snake case name_2",
         [](Json& p) {
             p.erase("name2");
             p["name_2"] = "";
         }},
        {"null quickSale", [](Json& p) { p["quickSale"] = nullptr; }},
        {"null variants", [](Json& p) { p["variants"] = nullptr; }},
        {"price with a fraction", [](Json& p) { p["retailPricePaisa"] = 1250.0; }},
        {"price as text", [](Json& p) { p["retailPricePaisa"] = "1250"; }},
        {"flag as a number", [](Json& p) { p["autoReorder"] = 0; }},
        {"kind with a capital", [](Json& p) { p["kind"] = "Stock"; }},
        {"part number kind OEM",
         [](Json& p) {
             // Only the capitals matter here: the first test saves the same kind as "oem".
             p["partNumbers"] = Json::array({{{"kind", "OEM"}, {"number", "1"}}});
         }},
        {"missing attributes", [](Json& p) { p.erase("attributes"); }},
    };
    for (const auto& c : cases) {
        Json p = product("Anything");
        c.change(p);
        // The outcome is checked instead of an error key, because these inputs fail while being
        // read, before any product check could name a reason.
        EXPECT_EQ(run("save_product", save_args(p)).outcome, commands::Outcome::refused) << c.id;
    }
    // The counterpart to the cases above: a null brandId and an extra key are readable, so the
    // save gets as far as the price check.
    Json lean = product("Lean");
    lean["brandId"] = nullptr;
    lean["sku"] = "ignored";
    lean["retailPricePaisa"] = -5;  // read, then refused by the checks
    EXPECT_EQ(save_error(lean), "errors.priceNegative");
    EXPECT_EQ(count("SELECT COUNT(*) FROM products"), 0);
}

TEST_F(ProductSave, lookups_list_the_form_choices) {
    exec("INSERT INTO suppliers (uuid, company_name, is_active, created_at, updated_at) VALUES "
         "('s1', 'zeta traders', 1, 'x', 'x'), ('s2', 'Alpha Oils', 1, 'x', 'x'), ('s3', 'beta', 0, 'x', 'x'), "
         "('s4', 'Gamma', 1, 'x', 'x')");
    // Any value in deleted_at marks the row as deleted, so Gamma drops out although it is active.
    // Beta drops out for being inactive.
    exec("UPDATE suppliers SET deleted_at = 'x' WHERE uuid = 's4'");
    exec("UPDATE units SET is_active = 0 WHERE code = 'drum'");
    sign_in_as(Role::cashier, "counter");
    Json lookups = ok("product_lookups");
    // The order is by name, not by id. The ids are those of insertion, so the suppliers table must
    // be empty when the test starts.
    EXPECT_EQ(lookups["suppliers"], Json::parse(R"([{"id":2,"name":"Alpha Oils"},{"id":1,"name":"zeta traders"}])"));
    for (const auto& unit : lookups["units"]) EXPECT_NE(unit["code"], "drum");
    EXPECT_EQ(lookups["categories"], Json::array());
    sign_out();
    EXPECT_EQ(error_key("product_lookups"), "errors.notAuthenticated");
}

}  // namespace
}  // namespace tdm::testing
