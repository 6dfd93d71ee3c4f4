// Categories: the input rules, one level of sub-categories, names unique among live siblings,
// positions, and deletion only when nothing is left inside.
#include <gtest/gtest.h>

#include "lookups/catalog_shop.h"

namespace tdm::testing {
namespace {

// Drives the category commands through a shop and checks their answers, the stored rows and the
// audit log. Tests build a request with input, whose default fields are acceptable, and bend
// single fields through with, so a refusal can be traced to the field changed. args wraps that
// request with an id, null for a new category, and create, stored and the error helpers send it or
// read the result back. States such as a switched-off parent or equal positions are written
// straight into the tables.
class Categories : public CatalogShop {
protected:
    static Json input(const std::string& name, std::optional<std::int64_t> parent = std::nullopt) {
        return Json{{"parentId", parent ? Json(*parent) : Json(nullptr)},
                    {"code", ""},
                    {"name", name},
                    {"name2", ""},
                    {"color", ""},
                    {"allowPurchase", false},
                    {"commissionKind", "none"},
                    {"commissionValue", 0},
                    {"loyaltyPointsPer100Rupees", 1},
                    {"isActive", true}};
    }
    // Takes the request by value and returns the changed copy, so calls nest and the caller's own
    // request stays as it was.
    static Json with(Json in, const std::string& key, Json value) {
        in[key] = std::move(value);
        return in;
    }
    static Json args(std::optional<std::int64_t> id, const Json& in) {
        return Json{{"id", id ? Json(*id) : Json(nullptr)}, {"input", in}};
    }
    // Creates and answers the new category's id (the highest in the answer).
    std::int64_t create(const Json& in) {
        // The list runs by position and then name, so the new category is found by its id and not
        // by its place.
        auto rows = ok("save_category", args(std::nullopt, in));
        std::int64_t id = 0;
        for (const auto& r : rows) id = std::max(id, r["id"].get<std::int64_t>());
        return id;
    }
    std::string create_error(const Json& in) { return error_key("save_category", args(std::nullopt, in)); }
    std::string update_error(std::int64_t id, const Json& in) { return error_key("save_category", args(id, in)); }
    Json stored(std::int64_t id) {
        for (const auto& r : ok("list_categories")) {
            if (r["id"] == id) return r;
        }
        return nullptr;
    }
    Json remove(std::int64_t id, const std::string& reason = "not needed") {
        return ok("delete_category", {{"id", id}, {"reason", reason}});
    }
    std::string remove_error(std::int64_t id) {
        return error_key("delete_category", {{"id", id}, {"reason", "not needed"}});
    }
};

// Limits are tried on both sides: code takes 20 characters and not 21, name2 80 and not 81,
// loyalty points 0 to 10000. A color is a hash sign with six hex digits in either case, so #12345G
// has the right length and still fails.
TEST_F(Categories, input_rules) {
    // Legend: field, value, expected error key ("" = saved).
    struct Case {
        const char* field;
        Json value;
        std::string error;
    } cases[] = {
        {"color", "#1f2a66", ""},
        {"color", "#1F2A66", ""},
        {"color", "#12345", "errors.colorFormat"},
        {"color", "#1234567", "errors.colorFormat"},
        {"color", "1234567", "errors.colorFormat"},
        {"color", "#12345G", "errors.colorFormat"},
        {"color", "#abc", "errors.colorFormat"},
        {"color", "red", "errors.colorFormat"},
        {"loyaltyPointsPer100Rupees", 0, ""},
        {"loyaltyPointsPer100Rupees", 10000, ""},
        {"loyaltyPointsPer100Rupees", 10001, "errors.commission"},
        {"loyaltyPointsPer100Rupees", -1, "errors.commission"},
        {"code", std::string(20, 'c'), ""},
        {"code", std::string(21, 'c'), "errors.tooLong"},
        {"name2", std::string(80, 'n'), ""},
        {"name2", std::string(81, 'n'), "errors.tooLong"},
    };
    // The counter gives every case its own name, Cat 0, Cat 1 and so on. Saved cases stay in the
    // table, so a shared name would be refused as taken and hide the rule under test.
    int n = 0;
    for (const auto& c : cases) {
        auto in = with(input("Cat " + std::to_string(n++)), c.field, c.value);
        auto reply = run("save_category", args(std::nullopt, in));
        if (c.error.empty()) {
            EXPECT_EQ(reply.outcome, commands::Outcome::ok) << c.field << " " << c.value << ": " << reply.body.dump();
        } else {
            EXPECT_EQ(reply.body.value("messageKey", ""), c.error) << c.field << " " << c.value;
        }
    }
    EXPECT_EQ(create_error(input("")), "errors.nameRequired");
    EXPECT_EQ(create_error(input("   ")), "errors.nameRequired");
    EXPECT_EQ(create_error(input(std::string(81, 'n'))), "errors.nameRequired");
    create(input(std::string(80, 'n')));
}

// percent accepts 0 to 10000, while fixed goes well beyond that with 2500000. With none a value of
// 500 is accepted but stored as 0, and -1 is still refused, so the value is checked even though it
// is then dropped. inherit is not a valid kind for a category.
TEST_F(Categories, commission_rules) {
    // Legend: kind, value, expected error key ("" = saved), value stored.
    struct Case {
        const char* kind;
        std::int64_t value;
        std::string error;
        std::int64_t stored;
    } cases[] = {
        {"percent", 10000, "", 10000},           {"percent", 0, "", 0}, {"percent", 10001, "errors.commission", 0},
        {"percent", -1, "errors.commission", 0}, {"fixed", 0, "", 0},   {"fixed", 2500000, "", 2500000},
        {"fixed", -1, "errors.commission", 0},   {"none", 500, "", 0},  {"none", -1, "errors.commission", 0},
        {"inherit", 0, "errors.commission", 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        auto in = with(with(input("Cat " + std::to_string(n++)), "commissionKind", c.kind), "commissionValue", c.value);
        auto reply = run("save_category", args(std::nullopt, in));
        if (!c.error.empty()) {
            EXPECT_EQ(reply.body.value("messageKey", ""), c.error) << c.kind << " " << c.value;
            continue;
        }
        // Stops the test on a refusal, because the lines below read the last element of the
        // answered list. That element is the new category, as it gets the highest position.
        ASSERT_EQ(reply.outcome, commands::Outcome::ok) << c.kind << " " << c.value << ": " << reply.body.dump();
        EXPECT_EQ(reply.body.back()["commissionKind"], c.kind);
        EXPECT_EQ(reply.body.back()["commissionValue"], c.stored) << c.kind << " " << c.value;
    }
}

TEST_F(Categories, refusals_come_in_order) {
    // Breaks four rules at once. Each repair further down uncovers the next refusal: color first,
    // then commission, then the length of code, then the empty name.
    auto all_wrong =
        with(with(with(input(""), "color", "red"), "commissionKind", "inherit"), "code", std::string(21, 'c'));
    sign_in_manager(false);
    EXPECT_EQ(error_code("save_category", args(std::nullopt, all_wrong)), "forbidden");
    EXPECT_EQ(error_code("delete_category", {{"id", 1}, {"reason", ""}}), "forbidden");
    sign_in_manager(true);
    auto oil = create(input("Oil"));

    EXPECT_EQ(create_error(all_wrong), "errors.colorFormat");
    all_wrong["color"] = "";
    EXPECT_EQ(create_error(all_wrong), "errors.commission");
    all_wrong["commissionKind"] = "none";
    EXPECT_EQ(create_error(all_wrong), "errors.tooLong");
    all_wrong["code"] = "";
    EXPECT_EQ(create_error(all_wrong), "errors.nameRequired");

    refuse_writes();
    // Parent 9999 does not exist, yet the answer is clock: the write gate comes before the checks
    // that read the tables. The two-letter reason below is refused ahead of the gate.
    EXPECT_EQ(error_code("save_category", args(std::nullopt, input("oil", 9999))), "clock");
    EXPECT_EQ(error_key("delete_category", {{"id", oil}, {"reason", "no"}}), "errors.reasonRequired");
    EXPECT_EQ(error_code("delete_category", {{"id", 9999}, {"reason", "gone"}}), "clock");
}

TEST_F(Categories, checks_inside_the_transaction_come_in_order) {
    auto oil = create(input("Oil"));
    create(input("Gear"));
    // Parent before name, name before the id's existence.
    EXPECT_EQ(update_error(9999, input("Oil", 9999)), "errors.categoryParent");
    // With a usable parent the taken name is reported, although no category 9999 exists; the next
    // line has both right and so reaches the missing id.
    EXPECT_EQ(update_error(9999, input("OIL")), "errors.categoryTaken");
    EXPECT_EQ(error_code("save_category", args(9999, input("Fresh"))), "not_found");
    // A deleted id is treated like one that was never given out, and the count below shows that
    // neither update inserted a row instead.
    remove(oil);
    EXPECT_EQ(error_code("save_category", args(oil, input("Fresh"))), "not_found");
    EXPECT_EQ(count("SELECT COUNT(*) FROM categories WHERE name = 'Fresh'"), 0);
}

// The depth limit has two sides: a parent must itself be at the top level, and a category with
// live sub-categories cannot be given a parent. Moving Engine under Gear while it holds Filters
// would put Filters on a third level.
TEST_F(Categories, one_level_of_sub_categories) {
    auto engine = create(input("Engine"));
    auto filters = create(input("Filters", engine));
    auto gear = create(input("Gear"));
    exec("UPDATE categories SET is_active = 0 WHERE name = 'Gear'");

    EXPECT_EQ(create_error(input("Deep", filters)), "errors.categoryParent");         // inside a sub-category
    EXPECT_EQ(update_error(gear, input("Gear", gear)), "errors.categoryParent");      // its own parent
    EXPECT_EQ(update_error(engine, input("Engine", gear)), "errors.categoryParent");  // it has sub-categories
    EXPECT_EQ(create_error(input("Lost", 9999)), "errors.categoryParent");
    create(input("Gear oil", gear));  // a switched-off parent is fine

    remove(filters);
    ok("save_category", args(engine, input("Engine", gear)));
    EXPECT_EQ(stored(engine)["parentId"], gear);
    ok("save_category", args(engine, input("Engine")));  // back to the top level
    EXPECT_EQ(stored(engine)["parentId"], nullptr);
    remove(engine);
    EXPECT_EQ(create_error(input("Orphan", engine)), "errors.categoryParent");  // a deleted parent
}

TEST_F(Categories, names_are_unique_among_live_siblings_ignoring_ascii_case) {
    auto oil = create(input("Oil"));
    auto engine = create(input("Engine"));
    auto gear = create(input("Gear"));
    // Names are compared within one parent. Oil may stand at the top level, in Engine, in Gear and
    // in Oil itself, while OIL is refused at the top level and in Engine, where it would meet a
    // sibling.
    EXPECT_EQ(create_error(input("OIL")), "errors.categoryTaken");
    create(input("Oil", engine));
    create(input("Oil", gear));
    create(input("oil", oil));  // a sub-category may carry its parent's name
    EXPECT_EQ(create_error(input("OIL", engine)), "errors.categoryTaken");

    ok("save_category", args(oil, input("OIL")));  // only its own case changes
    EXPECT_EQ(stored(oil)["name"], "OIL");
}

TEST_F(Categories, positions_and_list_order) {
    auto b = create(input("b-first"));
    auto a = create(input("A-second"));
    EXPECT_EQ(stored(b)["sortOrder"], 1);
    EXPECT_EQ(stored(a)["sortOrder"], 2);
    // The next position is one above the highest used, deleted rows included: this category held
    // 2, so the new one gets 3 and not 2 again.
    remove(a);
    auto c = create(input("C-third"));
    EXPECT_EQ(stored(c)["sortOrder"], 3);  // deleted categories keep their position taken

    // Between equal positions the name decides, ignoring ASCII case.
    exec("UPDATE categories SET sort_order = 1");
    // Byte order would put C-third first, as a capital C sorts before a small b.
    auto rows = ok("list_categories");
    EXPECT_EQ(column<std::string>(rows, "name"), (std::vector<std::string>{"b-first", "C-third"}));
    exec("UPDATE categories SET sort_order = 5 WHERE name = 'b-first'");
    rows = ok("list_categories");
    EXPECT_EQ(column<std::string>(rows, "name"), (std::vector<std::string>{"C-third", "b-first"}));
}

TEST_F(Categories, deleting_needs_an_empty_category) {
    auto tyres = create(input("Tyres"));
    auto car = create(input("Car tyres", tyres));
    auto bike = create(input("Bike tyres", tyres));
    add_product({.category = car});
    add_product({.category = bike, .active = false});

    EXPECT_EQ(stored(tyres)["products"], 0);  // products of sub-categories are not counted
    EXPECT_EQ(stored(bike)["products"], 1);   // switched-off products are
    // Its own count is 0, but the two live sub-categories block the deletion.
    EXPECT_EQ(remove_error(tyres), "errors.categoryNotEmpty");
    EXPECT_EQ(remove_error(bike), "errors.categoryNotEmpty");

    // There is no WHERE clause, so both products count as deleted and Bike tyres becomes empty.
    exec("UPDATE products SET deleted_at = '2026-10-09T08:00:00.000Z'");
    remove(bike, "  merged into car tyres  ");
    auto entry = *last_audit();
    EXPECT_EQ(entry.action, "delete");
    EXPECT_EQ(entry.entity, "category");
    EXPECT_EQ(entry.reason, "merged into car tyres");
    EXPECT_EQ((*entry.before)["name"], "Bike tyres");
    // The row survives its deletion, marked with who did it and the trimmed reason.
    EXPECT_EQ(count("SELECT COUNT(*) FROM categories WHERE deleted_by IS NOT NULL AND delete_reason = "
                    "'merged into car tyres'"),
              1);

    EXPECT_EQ(remove_error(tyres), "errors.categoryNotEmpty");  // Car tyres is still inside
    remove(car);
    remove(tyres);
    EXPECT_EQ(ok("list_categories"), Json::array());
    EXPECT_EQ(error_code("delete_category", {{"id", tyres}, {"reason", "twice"}}), "not_found");
    create(input("Tyres"));  // the name is free again
}

TEST_F(Categories, saves_are_audited_with_the_stored_record) {
    // The spaces around name, color and code are there to be trimmed; the entry below holds the
    // values without them, and the color keeps its mix of cases.
    auto in = with(with(input("  Batteries  "), "color", " #A0b1C2 "), "code", " BAT ");
    in["commissionKind"] = "percent";
    in["commissionValue"] = 250;
    in["allowPurchase"] = true;
    auto id = create(in);
    auto entry = *last_audit();
    EXPECT_EQ(entry.action, "create");
    EXPECT_EQ(entry.before, std::nullopt);
    // Compared as parsed JSON, so line breaks in the text do not matter. The entry carries the
    // whole row, including the id, products and sortOrder that the request did not send.
    EXPECT_EQ(*entry.after, Json::parse(R"({"allowPurchase":true,"code":"BAT","color":"#A0b1C2",
        "commissionKind":"percent","commissionValue":250,"id":)" +
                                        std::to_string(id) +
                                        R"(,"isActive":true,"loyaltyPointsPer100Rupees":1,"name":"Batteries",
        "name2":"","parentId":null,"products":0,"sortOrder":1})"));

    // Raises the count between the two saves, so products goes from 0 in the first entry to 1 in
    // the next.
    add_product({.category = id});
    in["isActive"] = false;
    in["name"] = "Batteries";
    ok("save_category", args(id, in));
    entry = *last_audit();
    EXPECT_EQ(entry.action, "update");
    EXPECT_EQ((*entry.before)["isActive"], true);
    EXPECT_EQ((*entry.after)["isActive"], false);
    EXPECT_EQ((*entry.after)["products"], 1);
    EXPECT_EQ(count("SELECT updated_by FROM categories WHERE id = " + std::to_string(id)), admin_id);
    EXPECT_EQ(stored(id)["isActive"], false);  // switched off, still listed
}

}  // namespace
}  // namespace tdm::testing
