// Warehouses: the default one always active, names unique ignoring ASCII case, and the module
// needed only to add one.
#include <gtest/gtest.h>

#include "lookups/catalog_shop.h"

namespace tdm::testing {
namespace {

// Checks warehouses through save_warehouse and list_warehouses, starting from a shop that holds
// only its default one, Main. SetUp switches the warehouses module on, because adding needs it;
// one test switches it off again to show that updates and the list do not. The helpers send a save
// and read ids back from the table, so tests can compare the request with the stored row.
class Warehouses : public CatalogShop {
protected:
    static Json args(std::optional<std::int64_t> id, const std::string& name, bool active = true) {
        return Json{{"id", id ? Json(*id) : Json(nullptr)}, {"name", name}, {"isActive", active}};
    }
    // The count helper answers the single integer of any query, here an id. It relies on there
    // being one default row.
    std::int64_t main_id() { return count("SELECT id FROM warehouses WHERE is_default = 1"); }
    std::int64_t create(const std::string& name, bool active = true) {
        ok("save_warehouse", args(std::nullopt, name, active));
        // The save does not answer with an id, so the highest one is taken as the new row's.
        return count("SELECT MAX(id) FROM warehouses");
    }
    void SetUp() override {
        // gtest calls only this override, so the base set-up has to be called by hand, and before
        // the module is set.
        CatalogShop::SetUp();
        set_module("warehouses", true);
    }
};

TEST_F(Warehouses, a_new_shop_has_the_main_warehouse) {
    EXPECT_EQ(ok("list_warehouses"), Json::parse(R"([{"id":1,"name":"Main","isDefault":true,"isActive":true}])"));
}

TEST_F(Warehouses, the_default_warehouse_stays_active) {
    auto rows = ok("save_warehouse", args(main_id(), "Main store", false));
    // The new name is stored while the request to switch off is dropped without an error.
    EXPECT_EQ(rows[0], Json::parse(R"({"id":1,"name":"Main store","isDefault":true,"isActive":true})"));
    auto entry = *last_audit();
    EXPECT_EQ(entry.action, "save");
    EXPECT_EQ(entry.entity, "warehouse");
    EXPECT_EQ(entry.entityId, "1");
    EXPECT_EQ(entry.before, std::nullopt);
    // The audit entry records what was sent, so it says false although the stored row stays
    // active.
    EXPECT_EQ(*entry.after, Json::parse(R"({"isActive":false,"name":"Main store"})"));
}

TEST_F(Warehouses, new_ones_start_active_and_others_can_be_switched) {
    auto back = create("Back room", false);
    EXPECT_EQ(count("SELECT is_active FROM warehouses WHERE id = " + std::to_string(back)), 1);
    EXPECT_EQ(count("SELECT is_default FROM warehouses WHERE id = " + std::to_string(back)), 0);
    // The flag that was ignored on create is obeyed on update.
    ok("save_warehouse", args(back, "Back room", false));
    EXPECT_EQ(count("SELECT is_active FROM warehouses WHERE id = " + std::to_string(back)), 0);
}

TEST_F(Warehouses, names_are_unique_ignoring_ascii_case) {
    auto shed = create("Shed");
    // Switched off so that the table can show an inactive warehouse still holding its name.
    ok("save_warehouse", args(shed, "Shed", false));
    // Legend: id (none = create), name, expected error key ("" = saved).
    struct Case {
        std::optional<std::int64_t> id;
        std::string name;
        std::string error;
    } cases[] = {
        {std::nullopt, "MAIN", "errors.warehouseTaken"},
        {std::nullopt, "shed", "errors.warehouseTaken"},  // switched off, still taken
        {shed, "main", "errors.warehouseTaken"},
        {shed, "SHED", ""},                // its own name in other case
        {std::nullopt, "\xC3\x84ra", ""},  // Ära
        {std::nullopt, "\xC3\xA4ra", ""},  // ära: non-ASCII case is not folded
        {std::nullopt, "   ", "errors.nameRequired"},
        {std::nullopt, std::string(61, 'w'), "errors.nameRequired"},
        {std::nullopt, "  " + std::string(60, 'w') + "  ", ""},
    };
    // Order matters: the save as SHED sends the active flag and switches the row back on, so the
    // clash with an inactive row has to come before it.
    for (const auto& c : cases) {
        auto reply = run("save_warehouse", args(c.id, c.name));
        if (c.error.empty()) {
            EXPECT_EQ(reply.outcome, commands::Outcome::ok) << c.name << ": " << reply.body.dump();
        } else {
            EXPECT_EQ(reply.body.value("messageKey", ""), c.error) << c.name;
        }
    }
    // An exact match, so this proves that the new case was stored and not just accepted.
    EXPECT_EQ(count("SELECT COUNT(*) FROM warehouses WHERE name = 'SHED' COLLATE BINARY"), 1);
    // 64 characters were sent; 60 remain after trimming, the longest name allowed.
    EXPECT_EQ(count("SELECT COUNT(*) FROM warehouses WHERE length(name) = 60"), 1);
}

TEST_F(Warehouses, the_module_is_needed_to_add_only) {
    auto shed = create("Shed");
    set_module("warehouses", false);
    EXPECT_EQ(error_code("save_warehouse", args(std::nullopt, "Yard")), "module_off");
    ok("save_warehouse", args(shed, "Garden shed", false));
    ok("save_warehouse", args(main_id(), "Main"));
    // Two rows: the refused Yard was not stored, and the switched-off Garden shed is still listed.
    EXPECT_EQ(ok("list_warehouses").size(), 2u);
    // A name clash is found before the module is asked.
    EXPECT_EQ(error_key("save_warehouse", args(std::nullopt, "garden SHED")), "errors.warehouseTaken");
}

TEST_F(Warehouses, refusals_come_in_order) {
    sign_in(Role::manager);
    EXPECT_EQ(error_code("save_warehouse", args(std::nullopt, "")), "forbidden");
    sign_in(Role::admin);
    EXPECT_EQ(error_code("save_warehouse", args(9999, "Nowhere")), "not_found");
    // The id is unknown as well, so the name clash is looked for before the row.
    EXPECT_EQ(error_key("save_warehouse", args(9999, "main")), "errors.warehouseTaken");
    auto audits = audit_count();
    refuse_writes();
    EXPECT_EQ(error_key("save_warehouse", args(std::nullopt, "")), "errors.nameRequired");
    // Main is taken, but the clock answers before the clash is looked for.
    EXPECT_EQ(error_code("save_warehouse", args(std::nullopt, "Main")), "clock");
    EXPECT_EQ(audit_count(), audits);
}

TEST_F(Warehouses, listed_default_first_then_by_name) {
    create("zeta");
    create("Alpha");
    auto beta = create("beta");
    // Switched off to show that an inactive warehouse keeps its place by name and does not move to
    // the end.
    ok("save_warehouse", args(beta, "beta", false));
    // Main comes before Alpha only because it is the default.
    EXPECT_EQ(column<std::string>(ok("list_warehouses"), "name"),
              (std::vector<std::string>{"Main", "Alpha", "beta", "zeta"}));
    sign_out();
    EXPECT_EQ(error_code("list_warehouses"), "not_authenticated");
}

}  // namespace
}  // namespace tdm::testing
