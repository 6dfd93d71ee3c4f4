// The built-in industry profiles: the twelve documents load and pass their checks with the
// values the setup screens rely on, and a document with a fault is refused naming the first one.
#include <gtest/gtest.h>

#include <string>

#include "services/industries/industries.h"

namespace tdm::industries {
namespace {

// Takes an id that must exist: the expectation only records a failure and the next line
// dereferences the result regardless. ASSERT_TRUE cannot be used here, because it returns without
// a value. The reference handed back points at the profile itself and not into the local result,
// so callers may hold it after this returns.
const IndustryProfile& profile(const std::string& id) {
    auto found = find_industry(id);
    EXPECT_TRUE(found) << id;
    return **found;
}

// The load failure is asserted first, since a comparison of ids after a failed load would only
// hide the message that explains it.
TEST(IndustryProfiles, twelve_documents_load_in_card_order) {
    auto load = load_industry_profiles();
    ASSERT_EQ(load.failure, "");
    std::vector<std::string> ids;
    for (const auto& p : load.profiles) ids.push_back(p.id);
    // A vector comparison checks order as well as content, so moving a document in the list fails
    // here even when all twelve are present.
    EXPECT_EQ(ids, (std::vector<std::string>{"oil_change", "tyre_shop", "auto_workshop", "car_wash", "spare_parts",
                                             "bike_shop", "general_store", "departmental_store", "clothing",
                                             "mobile_electronics", "hardware", "other_retail"}));
    // The group check leans on the order proved just above: indexes 0 to 5 (oil_change to
    // bike_shop) must be automotive, and 6 onwards (general_store to other_retail) retail. A
    // profile added in the middle shifts that border.
    for (std::size_t i = 0; i < load.profiles.size(); ++i) {
        const auto& p = load.profiles[i];
        EXPECT_EQ(p.version, 1) << p.id;
        EXPECT_EQ(p.default_unit, "pcs") << p.id;
        EXPECT_EQ(p.group, i < 6 ? "automotive" : "retail") << p.id;
    }
}

// Legend: id, icon, layout, start screen, page size, vehicle type ("" = none), modules as written,
// category count, service count, package count, free services, [reminders] km/days/rotation/dormant
// (-1 = not written).
struct ProfileRow {
    // Rows are filled by position, so the order of these members is part of the table's format.
    // Swapping two members of the same type would still compile and silently compare the wrong
    // values.
    const char* id;
    const char* icon;
    PosLayout layout;
    StartScreen start;
    const char* page;
    // The empty text stands for a key that the document leaves out, because the profile keeps the
    // vehicle type as an optional.
    const char* vehicle;
    std::vector<std::string> modules;
    // Only sizes are held here. The names, prices and colours behind them are sampled in the next
    // test, whose fixed indexes rely on these counts.
    std::size_t categories, services, packages, free_services;
    std::int64_t interval_km, interval_days, rotation_km, dormant_days;
};

// Each row is compared field by field with the profile of the same id, using non-stopping
// expectations, so one run reports every difference in a document instead of just the first.
TEST(IndustryProfiles, documents_hold_the_built_in_values) {
    using L = PosLayout;
    using S = StartScreen;
    // The nine numbers that close a row follow the member order. For oil_change they read 9
    // categories, 4 services, 0 packages, 5 free services, then 5000 km, 90 days, no rotation and
    // 60 dormant days.
    const std::vector<ProfileRow> rows = {
        {"oil_change",
         "droplet",
         L::service,
         S::pos,
         "a5",
         "car",
         {"vehicles", "service_due", "services", "loose_units", "commission", "credit"},
         9,
         4,
         0,
         5,
         5000,
         90,
         -1,
         60},
        {"tyre_shop",
         "circle-dot",
         L::service,
         S::pos,
         "a5",
         "car",
         {"vehicles", "service_due", "services", "tyre_specs"},
         7,
         7,
         0,
         2,
         10000,
         -1,
         10000,
         120},
        {"auto_workshop",
         "wrench",
         L::service,
         S::job_cards,
         "a4",
         "car",
         {"vehicles", "service_due", "services", "job_cards", "part_numbers"},
         8,
         6,
         0,
         0,
         5000,
         120,
         -1,
         90},
        {"car_wash",
         "sparkles",
         L::service,
         S::pos,
         "thermal80",
         "car",
         {"vehicles", "services", "wash_packages", "loyalty"},
         4,
         3,
         5,
         2,
         -1,
         -1,
         -1,
         30},
        {"spare_parts",
         "cog",
         L::retail,
         S::pos,
         "a5",
         "car",
         {"part_numbers", "purchase_orders", "credit"},
         9,
         0,
         0,
         0,
         -1,
         -1,
         -1,
         90},
        {"bike_shop",
         "bike",
         L::service,
         S::pos,
         "a6",
         "bike",
         {"vehicles", "service_due", "services", "part_numbers"},
         7,
         5,
         0,
         2,
         1500,
         45,
         -1,
         60},
        {"general_store",
         "shopping-basket",
         L::retail,
         S::pos,
         "thermal80",
         "",
         {"quick_sale", "loose_units", "batches_expiry", "loyalty"},
         10,
         0,
         0,
         0,
         -1,
         -1,
         -1,
         30},
        {"departmental_store",
         "store",
         L::retail,
         S::pos,
         "thermal80",
         "",
         {"quick_sale", "variants", "loose_units", "batches_expiry", "loyalty", "exchanges", "warehouses"},
         10,
         0,
         0,
         0,
         -1,
         -1,
         -1,
         30},
        {"clothing",
         "shirt",
         L::retail,
         S::pos,
         "thermal80",
         "",
         {"quick_sale", "variants", "exchanges", "loyalty"},
         6,
         0,
         0,
         0,
         -1,
         -1,
         -1,
         60},
        {"mobile_electronics",
         "smartphone",
         L::retail,
         S::pos,
         "thermal80",
         "",
         {"serials", "quick_sale", "exchanges"},
         6,
         0,
         0,
         0,
         -1,
         -1,
         -1,
         90},
        {"hardware",
         "hammer",
         L::retail,
         S::pos,
         "a5",
         "",
         {"loose_units", "part_numbers", "credit", "purchase_orders"},
         8,
         0,
         0,
         0,
         -1,
         -1,
         -1,
         90},
        {"other_retail",
         "shopping-bag",
         L::retail,
         S::pos,
         "thermal80",
         "",
         {"quick_sale"},
         1,
         0,
         0,
         0,
         -1,
         -1,
         -1,
         60},
    };
    // Turns a missing reminder into -1 so that it can be compared with a plain number in the
    // table. A written 0 stays 0 and so still differs from a key that is not there.
    auto opt = [](const std::optional<std::int64_t>& v) { return v.value_or(-1); };
    for (const auto& row : rows) {
        // The lookup runs before the trace is set, so a missing id is reported by the message
        // inside profile() and not by the trace.
        const auto& p = profile(row.id);
        SCOPED_TRACE(row.id);
        EXPECT_EQ(p.icon, row.icon);
        EXPECT_EQ(p.layout, row.layout);
        EXPECT_EQ(p.start_screen, row.start);
        EXPECT_EQ(p.page_size, row.page);
        EXPECT_EQ(p.default_vehicle_type.value_or(""), row.vehicle);
        // Compared in document order, so listing the same modules in another order fails.
        EXPECT_EQ(p.modules, row.modules);
        EXPECT_EQ(p.categories.size(), row.categories);
        EXPECT_EQ(p.services.size(), row.services);
        EXPECT_EQ(p.packages.size(), row.packages);
        EXPECT_EQ(p.free_services.size(), row.free_services);
        EXPECT_EQ(opt(p.reminders.default_interval_km), row.interval_km);
        EXPECT_EQ(opt(p.reminders.service_interval_days), row.interval_days);
        EXPECT_EQ(opt(p.reminders.rotation_km), row.rotation_km);
        EXPECT_EQ(opt(p.reminders.dormant_days), row.dormant_days);
    }
}

// Samples single values by position. Indexing does not check bounds, so each index must stay below
// the count in the table above: car_wash has 5 packages, which makes packages[4] the last one.
TEST(IndustryProfiles, detailed_values_of_the_documents) {
    const auto& oil = profile("oil_change");
    EXPECT_EQ(oil.categories.front().name, "Engine Oil");
    EXPECT_EQ(oil.categories.front().color, "#B45309");
    EXPECT_EQ(oil.services[1].name, "Greasing");
    EXPECT_EQ(oil.services[1].price, 300);
    EXPECT_EQ(oil.free_services.back(), "Washer fluid top-up");
    // Print blocks are compared as an ordered list, so their sequence in the document counts too.
    EXPECT_EQ(oil.print_blocks,
              (std::vector<std::string>{"vehicle", "mileage", "service_men", "dock_station", "free_services"}));

    // Only two categories can buy goods back from customers.
    int buy_back = 0;
    // Walks every profile, because the rule is about the whole set: a new buy-back category in any
    // document must show up here.
    for (const auto& p : industry_profiles()) {
        for (const auto& c : p.categories) {
            // The name check catches a category that should not have the flag, and the count after
            // the loop catches one that lost it. Neither is enough alone.
            if (c.allow_purchase) {
                ++buy_back;
                EXPECT_TRUE(c.name == "Used Tyres" || c.name == "Used Phones") << c.name;
            }
        }
    }
    EXPECT_EQ(buy_back, 2);

    const auto& wash = profile("car_wash");
    EXPECT_EQ(wash.categories.front().name, "Wash Packages");
    // Map equality needs the same keys and the same prices, so an extra vehicle type fails as
    // well. The order in which the document writes them does not matter, since the map sorts its
    // keys.
    EXPECT_EQ(wash.packages[0].prices,
              (std::map<std::string, std::int64_t>{{"bike", 200}, {"car", 500}, {"suv", 700}, {"van", 800}}));
    EXPECT_EQ(wash.packages[4].name, "Full detailing");
    // A package may leave out a vehicle type, and then the key is absent instead of holding a zero
    // price. The lookup uses count because the profile is const and operator[] would need to
    // insert.
    EXPECT_EQ(wash.packages[4].prices.count("bike"), 0u);
    EXPECT_EQ(profile("bike_shop").services[4].price, 150);
    EXPECT_EQ(profile("tyre_shop").services[4].price, 300);
    // A profile may have no print blocks at all; the key must still be written, as an empty list.
    EXPECT_TRUE(profile("other_retail").print_blocks.empty());
    EXPECT_EQ(profile("hardware").categories[5].name, "Nuts, Bolts and Fasteners");
    EXPECT_EQ(profile("mobile_electronics").product_fields.back(), "image");
}

// Ids are neither trimmed nor case-folded: a capital, a leading blank and a trailing blank each
// miss, and so does the empty id.
TEST(IndustryProfiles, lookup_is_exact) {
    for (const char* id : {"", "Oil_change", " oil_change", "oil_change "}) {
        auto found = find_industry(id);
        // Stops the test when an id is found after all, because the error read next exists only in
        // a failed result.
        ASSERT_FALSE(found) << id;
        EXPECT_EQ(found.error().detail(), "errors.unknownIndustry");
    }
    EXPECT_EQ((*find_industry("other_retail"))->id, "other_retail");
}

// Builds the smallest document that passes, with id "test". The extra text goes last because in
// TOML a key written after a table header belongs to that table. So extra may add top-level keys
// such as colour, but these must come before any table it opens.
std::string minimal(const std::string& extra = "") {
    return "id = \"test\"\nversion = 1\ngroup = \"retail\"\nicon = \"x\"\nlayout = \"retail\"\n"
           "start_screen = \"pos\"\npage_size = \"a5\"\ndefault_unit = \"pcs\"\nmodules = []\n"
           "product_fields = []\ncustomer_fields = []\ndashboard = []\nprint_blocks = []\n" +
           extra;
}

// Gives only the message, which is empty when the document passes. The name "test" passed beside
// the text is what the id key must match and what each message starts with.
std::string failure_of(const std::string& text) { return validate_industry_profile({"test", text}).failure; }

TEST(IndustryProfiles, optional_keys_take_their_defaults) {
    // Writes one reminder and one category without its optional key, so defaults are seen inside a
    // table that is present as well as for tables that are missing.
    auto checked = validate_industry_profile(
        {"test", minimal("[reminders]\ndormant_days = 5\n[[categories]]\nname = \"A\"\ncolor = \"#000000\"\n")});
    ASSERT_TRUE(checked.profile) << checked.failure;
    const auto& p = *checked.profile;
    EXPECT_FALSE(p.reminders.service_interval_days);
    // Compares the optional itself with 5, so an absent value fails the expectation without being
    // dereferenced.
    EXPECT_EQ(p.reminders.dormant_days, 5);
    EXPECT_FALSE(p.categories[0].allow_purchase);
    EXPECT_TRUE(p.free_services.empty() && p.services.empty() && p.packages.empty());
    EXPECT_FALSE(p.default_vehicle_type);
    // Integers are taken as written: no range check.
    std::string negative = minimal("[[services]]\nname = \"S\"\nprice = -5\n");
    // The 12 is the length of the replaced text, modules = []. The module has to be switched on,
    // or the document would be refused for having services without it and the price of -5 would
    // prove nothing.
    negative.replace(negative.find("modules = []"), 12, "modules = [\"services\"]");
    EXPECT_EQ(failure_of(negative), "");
    // The unchanged base must pass, otherwise the faults in the next test could not be put down to
    // the one thing each row alters.
    EXPECT_EQ(failure_of(minimal()), "");
}

// Legend: what the document does wrong, its text, the failure message (a prefix for the TOML
// reader's own texts).
TEST(IndustryProfiles, faults_are_refused_with_the_first_one_named) {
    // Replaces the first match only, on a copy. If the text is not found, replace gets npos and
    // throws std::out_of_range, so a reworded base document breaks the table loudly instead of
    // testing an unaltered text.
    auto swap = [](std::string text, const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Row {
        const char* what;
        std::string text;
        std::string failure;
        // True compares only the start of the message, for the parser's wording that may continue
        // after it; false demands the whole message.
        bool prefix;
    };
    // Rows with two changes either fix the order of checks or clear the way for one fault. With
    // module x and page size A5 both wrong, the module is named. The package row switches on both
    // modules so that only the key Car is left to refuse. The job_cards row shows that modules
    // count as written: job_cards does not bring in services here.
    const std::vector<Row> rows = {
        {"not TOML", "id = ", "test: ", true},
        {"wrong id", swap(minimal(), "id = \"test\"", "id = \"toast\""), "test: id is 'toast'", false},
        {"unknown top-level key", minimal("colour = 1\n"), "test: unknown field `colour`", true},
        {"unknown key in a service", minimal("[[services]]\nname = \"S\"\nprice = 1\ncost = 2\n"),
         "test: unknown field `cost` in [[services]]", true},
        {"missing print_blocks", swap(minimal(), "print_blocks = []\n", ""), "test: missing field `print_blocks`",
         true},
        {"quoted version", swap(minimal(), "version = 1", "version = \"1\""), "test: invalid type for key `version`",
         true},
        {"text for allow_purchase",
         minimal("[[categories]]\nname = \"A\"\ncolor = \"#000000\"\nallow_purchase = \"yes\"\n"),
         "test: invalid type for key `allow_purchase`", true},
        {"layout in capitals", swap(minimal(), "layout = \"retail\"", "layout = \"Retail\""),
         "test: unknown variant `Retail`", true},
        {"unknown start screen", swap(minimal(), "start_screen = \"pos\"", "start_screen = \"home\""),
         "test: unknown variant `home`", true},
        {"unknown module", swap(minimal(), "modules = []", "modules = [\"vehicle\"]"), "test: unknown module 'vehicle'",
         false},
        {"unknown module before page size",
         swap(swap(minimal(), "modules = []", "modules = [\"x\"]"), "page_size = \"a5\"", "page_size = \"A5\""),
         "test: unknown module 'x'", false},
        {"unknown product field", swap(minimal(), "product_fields = []", "product_fields = [\"colour\"]"),
         "test: unknown product field 'colour'", false},
        {"unknown print block", swap(minimal(), "print_blocks = []", "print_blocks = [\"logo\"]"),
         "test: unknown print block 'logo'", false},
        {"unknown page size", swap(minimal(), "page_size = \"a5\"", "page_size = \"letter\""),
         "test: unknown page size 'letter'", false},
        {"unknown vehicle type", minimal("default_vehicle_type = \"Car\"\n"), "test: unknown vehicle type 'Car'",
         false},
        {"package price key in capitals",
         swap(minimal("[[packages]]\nname = \"P\"\nprices = { Car = 1 }\n"), "modules = []",
              "modules = [\"services\", \"wash_packages\"]"),
         "test: unknown vehicle type 'Car'", false},
        {"services without the module, despite job_cards",
         swap(minimal("[[services]]\nname = \"S\"\nprice = 1\n"), "modules = []", "modules = [\"job_cards\"]"),
         "test: services and free services need the services module", false},
        {"free services without the module", minimal("free_services = [\"Air\"]\n"),
         "test: services and free services need the services module", false},
        {"packages without wash_packages",
         swap(minimal("[[packages]]\nname = \"P\"\nprices = { car = 1 }\n"), "modules = []",
              "modules = [\"services\"]"),
         "test: packages need the wash_packages module", false},
    };
    for (const auto& row : rows) {
        auto failure = failure_of(row.text);
        if (row.prefix) {
            // Searching backwards from position 0 can match only at the very start, so the result
            // is 0 for a true prefix and npos for anything else.
            EXPECT_EQ(failure.rfind(row.failure, 0), 0u) << row.what << ": " << failure;
        } else {
            EXPECT_EQ(failure, row.failure) << row.what;
        }
    }
}

}  // namespace
}  // namespace tdm::industries
