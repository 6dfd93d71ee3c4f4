// Starting data of an industry and the change of industry: what is added (and priced) for a shop
// in Pakistan and elsewhere, what is left alone, the reminder rules, and the dry run that leaves
// no trace.
#include <gtest/gtest.h>

#include <algorithm>

#include "setup/setup_fixture.h"

namespace tdm::testing {
namespace {

// Tests call set_up_as first, which leaves the admin signed in, then change() or the preview
// command, and judge the result by last_added, the audit entry or footprint().
class IndustryDefaults : public SetupShop {
protected:
    // Sets up a shop of the industry with its own modules and starting data.
    std::int64_t set_up_as(const std::string& industry, const std::vector<std::string>& modules,
                           const std::string& country = "PK", bool starting_data = true) {
        // The base input is overwritten field by field; creditAllowed is derived from the module
        // list so that the invoice settings and the modules agree.
        Json input = setup_input();
        input["industry"] = industry;
        input["modules"] = modules;
        input["invoice"]["creditAllowed"] = std::find(modules.begin(), modules.end(), "credit") != modules.end();
        input["startingData"] = starting_data;
        input["region"]["countryCode"] = country;
        auto result = complete_setup(input);
        last_added = result["defaultsAdded"].dump();
        std::int64_t id = result["adminUserId"].get<std::int64_t>();
        // The commands that follow run as this admin; a manager is refused the preview, as the
        // last test shows.
        ok("login", {{"userId", id}, {"secret", "1234"}});
        return id;
    }

    // The name is pasted into the SQL, so it must not hold a single quote. The result is in paisa:
    // 150000 is Rs 1,500.
    std::int64_t price_of(const std::string& product) {
        return count(("SELECT v.retail_price_paisa FROM product_variants v JOIN products p ON p.id = v.product_id "
                      "WHERE p.name = '" +
                      product + "'")
                         .c_str());
    }

    // A fingerprint of every table the starting data and the change can touch.
    std::string footprint() {
        // The first eight parts are row counts, the last three are contents, so a rule's new
        // interval shows up but an edited product price doesn't. IFNULL is needed because joining
        // NULL with || gives NULL, and group_concat would then drop that rule from the text.
        return text_of(
            "SELECT (SELECT COUNT(*) FROM categories) || '/' || (SELECT COUNT(*) FROM products) || '/' || "
            "(SELECT COUNT(*) FROM product_variants) || '/' || (SELECT COUNT(*) FROM wash_packages) || '/' || "
            "(SELECT COUNT(*) FROM package_prices) || '/' || (SELECT COUNT(*) FROM free_services) || '/' || "
            "(SELECT COUNT(*) FROM audit_log) || '/' || (SELECT COUNT(*) FROM products_fts) || '/' || "
            "(SELECT group_concat(module || enabled) FROM business_modules) || '/' || "
            "(SELECT industry FROM business_profile) || '/' || "
            "(SELECT group_concat(kind || is_enabled || IFNULL(interval_days, '-') || IFNULL(interval_km, '-')) "
            " FROM reminder_rules)");
    }

    // Goes through ok(), so it is for changes that must succeed; refusals call the command
    // directly. It leaves last_added as set_up_as stored it.
    Json change(const std::string& industry, const std::vector<std::string>& modules, bool add) {
        return ok("apply_industry_change",
                  {{"input", {{"industry", industry}, {"modules", modules}, {"addDefaults", add}}}});
    }

    // Compared as text, so key order counts: categories, services, packages, freeServices. The
    // audit entry holds its counts in alphabetical order, and one text can't be reused for the
    // other.
    std::string last_added;
};

// The same list, in the same order, that the preview proposes for car_wash; changing one means
// changing the expected JSON there.
const std::vector<std::string> kCarWash = {"vehicles", "services", "wash_packages", "loyalty"};
const std::vector<std::string> kOilChange = {"vehicles",    "service_due", "services",
                                             "loose_units", "commission",  "credit"};

TEST_F(IndustryDefaults, a_car_wash_in_pakistan_starts_priced_in_paisa) {
    set_up_as("car_wash", kCarWash);
    EXPECT_EQ(last_added, R"({"categories":4,"services":3,"packages":5,"freeServices":2})");
    // The profile's own "Wash Packages" category receives the packages; "Services" is made but
    // not counted.
    EXPECT_EQ(count("SELECT COUNT(*) FROM categories WHERE name = 'Wash Packages'"), 1);
    // The inner SELECT sorts first because this group_concat has no order of its own. "Services"
    // comes last, after the four counted categories.
    EXPECT_EQ(text_of("SELECT group_concat(name || ':' || sort_order, ',') FROM (SELECT name, sort_order FROM "
                      "categories ORDER BY sort_order)"),
              "Wash Packages:1,Detailing:2,Car Care Products:3,Wash Supplies:4,Services:5");
    EXPECT_EQ(text_of("SELECT color FROM categories WHERE name = 'Services'"), "#565E6F");
    EXPECT_EQ(price_of("Wax"), 150000);
    EXPECT_EQ(price_of("Exterior wash"), 50000);
    EXPECT_EQ(price_of("Full detailing"), 600000);
    EXPECT_EQ(count("SELECT COUNT(*) FROM wash_packages"), 5);
    // The package's own retail price, 50000, equals its car row; the other vehicle types differ
    // only here.
    EXPECT_EQ(text_of("SELECT group_concat(vehicle_type || '=' || price_paisa, ',') FROM (SELECT vehicle_type, "
                      "price_paisa FROM package_prices pp JOIN products p ON p.id = pp.product_id "
                      "WHERE p.name = 'Exterior wash' ORDER BY vehicle_type)"),
              "bike=20000,car=50000,suv=70000,van=80000");
    EXPECT_EQ(text_of("SELECT group_concat(name || ':' || sort_order, ',') FROM free_services"),
              "Tyre shine:1,Air freshener:2");
    EXPECT_EQ(count("SELECT COUNT(*) FROM products p JOIN categories c ON c.id = p.category_id "
                    "WHERE p.kind = 'package' AND c.name = 'Wash Packages' AND p.created_by IS NOT NULL"),
              5);
}

TEST_F(IndustryDefaults, a_shop_outside_pakistan_starts_at_zero) {
    set_up_as("car_wash", kCarWash, "AE");
    EXPECT_EQ(last_added, R"({"categories":4,"services":3,"packages":5,"freeServices":2})");
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_variants WHERE retail_price_paisa <> 0"), 0);
    // Price rows are still written abroad, with 0 in them. 17 rows over 5 packages also means the
    // packages don't all cover the same number of vehicle types.
    EXPECT_EQ(count("SELECT COUNT(*) FROM package_prices"), 17);
    EXPECT_EQ(count("SELECT COUNT(*) FROM package_prices WHERE price_paisa <> 0"), 0);
}

TEST_F(IndustryDefaults, the_country_code_is_pakistan_in_any_letter_case) {
    set_up_as("general_store", {"quick_sale"});
    // Written straight to the table after setup, so only the bike shop's data is priced under this
    // spelling. A country taken as foreign would give 0 instead of 150000.
    exec("UPDATE shop_settings SET country_code = 'pK'");
    change("bike_shop", {"vehicles", "services"}, true);
    EXPECT_EQ(price_of("Full service"), 150000);
}

TEST_F(IndustryDefaults, what_exists_by_name_is_left_alone) {
    set_up_as("general_store", {"quick_sale"});
    // A stock product blocks a service of the same name: the match ignores both letter case and
    // kind.
    exec(
        "INSERT INTO products (uuid, kind, name, created_at, updated_at) VALUES ('p1', 'stock', 'GREASING', 'x', 'x')");
    // A deleted product doesn't hold its name, so a live "Engine flush" is added beside it.
    exec("INSERT INTO products (uuid, kind, name, created_at, updated_at, deleted_at) "
         "VALUES ('p2', 'stock', 'Engine flush', 'x', 'x', 'x')");
    exec("INSERT INTO categories (uuid, name, color, created_at, updated_at) VALUES ('c1', 'services', '#000000', 'x', "
         "'x')");
    // Switched off but not deleted, so it still counts as existing: 4 free services are added and
    // the first sort position stays unused.
    exec("INSERT INTO free_services (uuid, name, is_active, created_at, updated_at) "
         "VALUES ('f1', 'TYRE PRESSURE CHECK', 0, 'x', 'x')");
    auto view = change("oil_change", kOilChange, true);
    EXPECT_NE(text_of("SELECT after_json FROM audit_log ORDER BY id DESC LIMIT 1")
                  .find(R"("defaultsAdded":{"categories":9,"freeServices":4,"packages":0,"services":3})"),
              std::string::npos);
    // This comparison is case-sensitive, so 0 means no second row spelled "Greasing" was made; the
    // shop's "GREASING" isn't counted.
    EXPECT_EQ(count("SELECT COUNT(*) FROM products WHERE name = 'Greasing'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM products WHERE name = 'Engine flush' AND deleted_at IS NULL"), 1);
    // The live "services" category receives the services and keeps its colour.
    EXPECT_EQ(count("SELECT COUNT(*) FROM categories WHERE name = 'Services'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM products p JOIN categories c ON c.id = p.category_id "
                    "WHERE p.kind = 'service' AND c.name = 'services' AND c.color = '#000000'"),
              3);
    // Skipped names keep their place in the sort order.
    EXPECT_EQ(text_of("SELECT group_concat(sort_order, ',') FROM (SELECT sort_order FROM free_services "
                      "WHERE uuid <> 'f1' ORDER BY sort_order)"),
              "2,3,4,5");
    EXPECT_EQ(view["counts"]["services"], 3);

    // A second run adds nothing.
    change("oil_change", kOilChange, true);
    EXPECT_NE(text_of("SELECT after_json FROM audit_log ORDER BY id DESC LIMIT 1")
                  .find(R"("defaultsAdded":{"categories":0,"freeServices":0,"packages":0,"services":0})"),
              std::string::npos);
}

TEST_F(IndustryDefaults, without_the_services_module_no_services_are_added) {
    set_up_as("oil_change", {"vehicles", "loose_units"});
    // The 9 categories don't depend on the module, but the free services do, just like the
    // services.
    EXPECT_EQ(last_added, R"({"categories":9,"services":0,"packages":0,"freeServices":0})");
    EXPECT_EQ(count("SELECT COUNT(*) FROM categories WHERE name = 'Services'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM free_services"), 0);
}

TEST_F(IndustryDefaults, a_missing_default_unit_refuses_the_change_and_writes_nothing) {
    set_up_as("general_store", {"quick_sale"});
    // Renaming the code leaves the starting products without the unit they look up.
    exec("UPDATE units SET code = 'piece' WHERE code = 'pcs'");
    std::string before = footprint();
    EXPECT_EQ(error_key("apply_industry_change",
                        {{"input",
                          {{"industry", "other_retail"}, {"modules", {"quick_sale"}}, {"addDefaults", true}}}}),
              "errors.unknownUnit");
    // The preview meets the same error as the apply, so a shop learns of it before it confirms the
    // change.
    EXPECT_EQ(error_key("preview_industry_change", {{"industry", "other_retail"}}), "errors.unknownUnit");
    EXPECT_EQ(footprint(), before);
}

TEST_F(IndustryDefaults, reminder_rules_follow_the_profile_and_modules) {
    set_up_as("oil_change", kOilChange);
    // Reads a rule as enabled/days/km, with "-" for an interval that is NULL.
    auto rule = [&](const char* kind) {
        return text_of(("SELECT is_enabled || '/' || IFNULL(interval_days, '-') || '/' || IFNULL(interval_km, '-') "
                        "FROM reminder_rules WHERE kind = '" +
                        std::string(kind) + "'")
                           .c_str());
    };
    EXPECT_EQ(rule("service_due"), "1/90/-");
    EXPECT_EQ(rule("rotation_due"), "0/-/10000");
    EXPECT_EQ(rule("dormant"), "1/60/-");
    EXPECT_EQ(rule("credit_due"), "1/-/-");

    // A hand-set interval doesn't survive a change of industry: 5 goes back to 10000 below, even
    // with addDefaults false.
    exec("UPDATE reminder_rules SET interval_km = 5 WHERE kind = 'rotation_due'");
    change("tyre_shop", {"vehicles", "services", "tyre_specs"}, false);
    // Dropping the service_due module switches the rule off but keeps its 90 days.
    EXPECT_EQ(rule("service_due"), "0/90/-");
    EXPECT_EQ(rule("rotation_due"), "0/-/10000");
    // dormant stays on whatever the modules, and its interval follows the industry: 60 days
    // before, 120 now.
    EXPECT_EQ(rule("dormant"), "1/120/-");

    // Same industry, other modules: service_due alone turns rotation_due on, which tyre_specs did
    // not.
    change("tyre_shop", {"service_due"}, false);
    EXPECT_EQ(rule("rotation_due"), "1/-/10000");
    EXPECT_EQ(rule("product_due"), "1/-/-");
}

TEST_F(IndustryDefaults, the_preview_proposes_and_counts_without_a_trace) {
    set_up_as("oil_change", kOilChange);
    advance_ms(1000);
    std::string before = footprint();
    auto preview = ok("preview_industry_change", {{"industry", "car_wash"}});
    // vehicles and services are in both sets, so they appear in neither the added nor the removed
    // list.
    EXPECT_EQ(preview.dump(),
              R"({"from":"oil_change","to":"car_wash","modules":["vehicles","services","wash_packages","loyalty"],)"
              R"("modulesAdded":["wash_packages","loyalty"],)"
              R"("modulesRemoved":["service_due","loose_units","commission","credit"],)"
              R"("defaultsToAdd":{"categories":4,"services":3,"packages":5,"freeServices":2}})");
    // The footprint counts audit_log too, so the preview leaves no audit entry either.
    EXPECT_EQ(footprint(), before);

    // Right after an apply with its starting data, the same preview has nothing left to add.
    change("car_wash", kCarWash, true);
    EXPECT_EQ(ok("preview_industry_change", {{"industry", "car_wash"}})["defaultsToAdd"].dump(),
              R"({"categories":0,"services":0,"packages":0,"freeServices":0})");
}

TEST_F(IndustryDefaults, an_apply_stores_the_chosen_modules_and_one_audit_entry) {
    std::int64_t admin = set_up_as("car_wash", kCarWash, "PK", false);
    advance_ms(1000);
    auto view = change("auto_workshop", {"job_cards"}, false);
    // Only job_cards was asked for; vehicles and services are stored with it, while wash_packages
    // and loyalty go because the list replaces the old one.
    EXPECT_EQ(enabled_modules(), (std::vector<std::string>{"vehicles", "services", "job_cards"}));
    EXPECT_EQ(view["industry"], "auto_workshop");
    EXPECT_EQ(view["profileVersion"], view["latestVersion"]);
    // entity_id is NULL here, and without IFNULL the whole joined text would be NULL.
    EXPECT_EQ(text_of("SELECT action || '|' || entity || '|' || IFNULL(entity_id, 'NULL') || '|' || user_id || '|' || "
                      "before_json || '|' || after_json FROM audit_log ORDER BY id DESC LIMIT 1"),
              "industry_change|business_profile|NULL|" + std::to_string(admin) +
                  R"(|{"industry":"car_wash","modules":["vehicles","services","wash_packages","loyalty"],"version":1})"
                  R"(|{"defaultsAdded":{"categories":0,"freeServices":0,"packages":0,"services":0},)"
                  R"("industry":"auto_workshop","modules":["vehicles","services","job_cards"],"version":1})");
    // The second added by advance_ms tells this write apart from the one made at setup.
    EXPECT_EQ(text_of("SELECT updated_at FROM business_profile"), "2026-10-09T08:15:01.000Z");

    // An empty list is a valid choice and is stored as empty, not filled up from the industry's
    // proposal. It also shows that auto_workshop itself forces no module.
    change("auto_workshop", {}, false);
    EXPECT_TRUE(enabled_modules().empty());
}

TEST_F(IndustryDefaults, a_refused_change_leaves_everything_as_it_was) {
    set_up_as("car_wash", kCarWash);
    std::string before = footprint();
    // modules is a vector, so {} arrives as an empty array; the null case below has to be built by
    // hand.
    auto input = [](const char* industry, std::vector<std::string> modules) {
        return Json{{"input", {{"industry", industry}, {"modules", modules}, {"addDefaults", true}}}};
    };
    EXPECT_EQ(error_key("apply_industry_change", input("hardware", {"vehicle"})), "errors.unknownModule");
    // Industry codes are matched with their letter case: "hardware" is known, "Hardware" is not.
    EXPECT_EQ(error_key("apply_industry_change", input("Hardware", {})), "errors.unknownIndustry");
    EXPECT_EQ(error_key("preview_industry_change", {{"industry", "grocer"}}), "errors.unknownIndustry");
    EXPECT_EQ(run("apply_industry_change",
                  {{"input", {{"industry", "hardware"}, {"modules", nullptr}, {"addDefaults", true}}}})
                  .outcome,
              commands::Outcome::refused);
    // One comparison covers all four refusals, and it comes before the change of user.
    EXPECT_EQ(footprint(), before);
    sign_out();
    sign_in_as(Role::manager);
    // "hardware" is a known industry, so the refusal comes from the role and not from the input.
    EXPECT_EQ(error_code("preview_industry_change", {{"industry", "hardware"}}), "forbidden");
}

}  // namespace
}  // namespace tdm::testing
