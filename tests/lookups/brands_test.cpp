// Brands: names unique among live brands ignoring ASCII case, switching, deletion only while no
// live product carries the brand, and an update of a brand that is not there.
#include <gtest/gtest.h>

#include "lookups/catalog_shop.h"

namespace tdm::testing {
namespace {

// Runs the brand commands against a shop and checks their answers together with the rows and audit
// entries they leave. Successful calls go through create, remove or ok, and refusals are read as a
// message key or an error code. The base SetUp signs in an admin, so a test about weaker rights
// signs in someone else first. Saving and deleting both answer the list of live brands, so a test
// can read the result without listing again.
class Brands : public CatalogShop {
protected:
    static Json args(std::optional<std::int64_t> id, const std::string& name, bool active = true) {
        return Json{{"id", id ? Json(*id) : Json(nullptr)}, {"name", name}, {"isActive", active}};
    }
    // The save answers a list sorted by name, where the new brand has no fixed place, so its id is
    // read from the table as the highest one.
    std::int64_t create(const std::string& name) {
        ok("save_brand", args(std::nullopt, name));
        auto conn = state->lock_db();
        return **conn->query_int("SELECT MAX(id) FROM brands");
    }
    Json remove(std::int64_t id, const std::string& reason = "not sold") {
        return ok("delete_brand", {{"id", id}, {"reason", reason}});
    }
};

TEST_F(Brands, names_are_trimmed_limited_and_unique_ignoring_ascii_case) {
    auto shell = create("  Shell  ");
    EXPECT_EQ(ok("list_brands")[0], Json({{"id", shell}, {"name", "Shell"}, {"isActive", true}, {"products", 0}}));
    EXPECT_EQ(error_key("save_brand", args(std::nullopt, "")), "errors.nameRequired");
    // Sixty characters is the limit: 61 get the same key as an empty name, and the next line saves
    // exactly 60.
    EXPECT_EQ(error_key("save_brand", args(std::nullopt, std::string(61, 'b'))), "errors.nameRequired");
    create(std::string(60, 'b'));

    EXPECT_EQ(error_key("save_brand", args(std::nullopt, "SHELL")), "errors.brandTaken");
    auto total = create("Total");
    EXPECT_EQ(error_key("save_brand", args(total, "shell")), "errors.brandTaken");
    ok("save_brand", args(shell, "SHELL"));  // its own name in other case
    // COLLATE BINARY makes this comparison case-sensitive, so a row still stored as Shell cannot
    // match.
    EXPECT_EQ(count("SELECT COUNT(*) FROM brands WHERE name = 'SHELL' COLLATE BINARY"), 1);
}

TEST_F(Brands, refusals_come_in_order) {
    sign_in_manager(false);
    EXPECT_EQ(error_code("save_brand", args(std::nullopt, "")), "forbidden");
    EXPECT_EQ(error_code("delete_brand", {{"id", 1}, {"reason", ""}}), "forbidden");
    sign_in_manager(true);
    auto shell = create("Shell");

    // From here on the answers show which check runs first. Bad names and reasons are still
    // reported, while the taken name Shell and the unknown id 9999 give clock, so the write gate
    // comes before the lookups in the table.
    refuse_writes();
    EXPECT_EQ(error_key("save_brand", args(std::nullopt, "  ")), "errors.nameRequired");
    EXPECT_EQ(error_code("save_brand", args(std::nullopt, "Shell")), "clock");
    EXPECT_EQ(error_key("delete_brand", {{"id", shell}, {"reason", " ab "}}), "errors.reasonRequired");
    EXPECT_EQ(error_key("delete_brand", {{"id", shell}, {"reason", std::string(201, 'r')}}), "errors.reasonRequired");
    EXPECT_EQ(error_code("delete_brand", {{"id", 9999}, {"reason", "gone"}}), "clock");
}

TEST_F(Brands, switching_off_keeps_the_brand_listed_with_its_count) {
    auto shell = create("Shell");
    add_product({.brand = shell});
    // Of the two products the deleted one is not counted, so the row shows 1.
    add_product({.brand = shell, .deleted = true});
    auto rows = ok("save_brand", args(shell, "Shell", false));
    EXPECT_EQ(rows[0], Json({{"id", shell}, {"name", "Shell"}, {"isActive", false}, {"products", 1}}));
    auto entry = *last_audit();
    EXPECT_EQ(entry.action, "update");
    EXPECT_EQ(entry.before, std::nullopt);
    EXPECT_EQ(*entry.after, Json::parse(R"({"isActive":false,"name":"Shell"})"));
}

TEST_F(Brands, deleting_needs_a_brand_without_live_products) {
    auto shell = create("Shell");
    // Switched off is not deleted: this product still blocks the deletion until its deleted_at is
    // set below.
    auto item = add_product({.brand = shell, .active = false});
    EXPECT_EQ(error_key("delete_brand", {{"id", shell}, {"reason", "not sold"}}), "errors.brandNotEmpty");

    exec("UPDATE products SET deleted_at = '2026-10-09T08:00:00.000Z' WHERE id = " + std::to_string(item));
    EXPECT_EQ(remove(shell, "  not sold here  "), Json::array());
    auto entry = *last_audit();
    EXPECT_EQ(entry.action, "delete");
    EXPECT_EQ(entry.reason, "not sold here");
    EXPECT_EQ(*entry.before,
              Json::parse(R"({"id":)" + std::to_string(shell) + R"(,"isActive":true,"name":"Shell","products":0})"));
    EXPECT_EQ(error_code("delete_brand", {{"id", shell}, {"reason", "twice"}}), "not_found");

    auto again = create("shell");  // a deleted brand's name is free
    EXPECT_NE(again, shell);
}

TEST_F(Brands, an_update_of_a_brand_that_is_not_there_is_not_found) {
    auto shell = create("Shell");
    remove(shell);
    // Counted after the removal, which writes an entry of its own; the two refused updates must
    // add none.
    auto audits = audit_count();
    EXPECT_EQ(error_code("save_brand", args(shell, "Shell")), "not_found");
    EXPECT_EQ(error_code("save_brand", args(9999, "Castrol")), "not_found");
    EXPECT_EQ(audit_count(), audits);
    EXPECT_EQ(count("SELECT COUNT(*) FROM brands WHERE deleted_at IS NULL"), 0);
}

TEST_F(Brands, a_new_brand_is_stored_active_and_audited_as_stored) {
    // The request asks for false, yet the new brand is stored as active.
    auto rows = ok("save_brand", args(std::nullopt, "Castrol", false));
    EXPECT_EQ(rows[0]["isActive"], true);
    auto entry = *last_audit();
    EXPECT_EQ(entry.action, "create");
    EXPECT_EQ(entry.entityId, std::to_string(rows[0]["id"].get<std::int64_t>()));
    EXPECT_EQ(*entry.after, Json::parse(R"({"isActive":true,"name":"Castrol"})"));
}

TEST_F(Brands, listed_by_name_ignoring_ascii_case) {
    create("Beta");
    create("alpha");
    create("Gamma");
    // Plain byte order would give Beta, Gamma, alpha, because capitals sort before small letters
    // in ASCII.
    EXPECT_EQ(column<std::string>(ok("list_brands"), "name"), (std::vector<std::string>{"alpha", "Beta", "Gamma"}));
    sign_out();
    EXPECT_EQ(error_code("list_brands"), "not_authenticated");
}

}  // namespace
}  // namespace tdm::testing
