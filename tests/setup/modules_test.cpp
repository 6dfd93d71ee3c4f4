// Module switches: the requirement rules of the set operations, and the set_module and
// business_profile commands over a real database.
#include <gtest/gtest.h>

#include "services/modules.h"
#include "setup/setup_fixture.h"

namespace tdm::testing {
namespace {

using modules::ModuleSet;

// Turns a set into compact JSON text, so two sets compare by content and a failed expectation
// prints module ids that can be read.
std::string ids(const ModuleSet& set) { return modules::module_set_json(set).dump(); }

// Legend: starting set, module, on/off, the set afterwards.
TEST(ModuleSets, switching_follows_the_requirements) {
    using M = Module;
    struct Row {
        ModuleSet before;
        Module module;
        bool on;
        ModuleSet after;
    };
    // Switching on adds what a module requires, and switching off removes what requires it. From
    // an empty set, job_cards brings in vehicles and services. In the last row credit is already
    // off, yet service_due disappears because it lacks vehicles; switching on repairs the same gap
    // by adding vehicles instead.
    const std::vector<Row> rows = {
        {{}, M::job_cards, true, {M::vehicles, M::services, M::job_cards}},
        {{M::vehicles, M::service_due, M::services, M::job_cards}, M::vehicles, false, {M::services}},
        {{M::vehicles, M::services, M::job_cards, M::wash_packages}, M::services, false, {M::vehicles}},
        {{M::vehicles, M::service_due}, M::service_due, false, {M::vehicles}},
        {{M::gst}, M::gst, true, {M::gst}},
        {{}, M::gst, false, {}},
        // A stored set that is not closed is repaired in both directions.
        {{M::service_due}, M::gst, true, {M::vehicles, M::service_due, M::gst}},
        {{M::service_due, M::gst}, M::credit, false, {M::gst}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ids(modules::toggle_module(row.before, row.module, row.on)), ids(row.after))
            << ids(row.before) << " " << to_text(row.module) << " " << row.on;
    }
}

// Two readers of id lists are set apart here: parse_module_set is strict and adds nothing, while
// modules_from_ids skips unknown ids and completes the requirements.
TEST(ModuleSets, parsing_and_closing) {
    auto parsed = modules::parse_module_set({"job_cards"});
    ASSERT_TRUE(parsed);
    EXPECT_EQ(ids(*parsed), R"(["job_cards"])");
    // One bad id refuses the whole list, even beside a good one, and neither a capital nor a
    // leading blank is forgiven.
    for (auto bad : std::vector<std::vector<std::string>>{{"vehicles", "Vehicles"}, {"vehicle"}, {" gst"}}) {
        auto refused = modules::parse_module_set(bad);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().detail(), "errors.unknownModule");
    }
    EXPECT_EQ(ids(*modules::parse_module_set({})), "[]");
    EXPECT_EQ(ids(modules::modules_from_ids({"job_cards", "no_such"})), R"(["vehicles","services","job_cards"])");
    // Sets come out in module order, not in the order given.
    EXPECT_EQ(ids(*modules::parse_module_set({"warehouses", "gst", "vehicles", "gst"})),
              R"(["vehicles","gst","warehouses"])");
}

class ModuleCommands : public SetupShop {};

// The table starts without rows, so the view has to list the modules by itself and show each as
// off.
TEST_F(ModuleCommands, a_new_shop_has_every_module_off) {
    sign_in_as(Role::admin);
    auto view = ok("business_profile");
    EXPECT_EQ(view["industry"], "");
    EXPECT_EQ(view["profileVersion"], 0);
    EXPECT_EQ(view["latestVersion"], 0);
    // Asserted, because the lines below index up to 20 and would read past a shorter list.
    ASSERT_EQ(view["modules"].size(), 21u);
    EXPECT_EQ(view["modules"][1].dump(), R"({"id":"service_due","enabled":false,"requires":["vehicles"]})");
    EXPECT_EQ(view["modules"][3]["requires"].dump(), R"(["vehicles","services"])");
    EXPECT_EQ(view["modules"][20].dump(), R"({"id":"warehouses","enabled":false,"requires":[]})");
    EXPECT_EQ(view["counts"].dump(), R"({"categories":0,"products":0,"services":0,"packages":0,"freeServices":0})");
    auto conn = state->lock_db();
    // The guard refuses when no row is stored, so a missing row means the same as a module that is
    // off.
    auto required = modules::require_module(*conn, Module::gst);
    ASSERT_FALSE(required);
    EXPECT_EQ(to_api_error(required.error()).code, "module_off");
}

TEST_F(ModuleCommands, switching_on_adds_requirements_and_audits_once) {
    std::int64_t admin = sign_in_as(Role::admin);
    auto view = ok("set_module", {{"module", "job_cards"}, {"enabled", true}});
    EXPECT_EQ(enabled_modules(), (std::vector<std::string>{"vehicles", "services", "job_cards"}));
    EXPECT_TRUE(view["modules"][0]["enabled"]);
    // The first change writes a row for each of the 21 modules, not just for the three that went
    // on.
    EXPECT_EQ(count("SELECT COUNT(*) FROM business_modules"), 21);
    // Three modules went on, but the command leaves one entry, which holds the whole set before
    // and after and names the module that was asked for.
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log"), 1);
    EXPECT_EQ(text_of("SELECT action || '|' || entity || '|' || entity_id || '|' || before_json || '|' || after_json "
                      "FROM audit_log"),
              R"(module_on|business_profile|job_cards|[]|["vehicles","services","job_cards"])");
    EXPECT_EQ(count("SELECT user_id FROM audit_log"), admin);

    // Off takes along what requires it; the requirement itself stays.
    advance_ms(1000);
    // Before this the set is vehicles, services and job_cards. Services goes, job_cards goes with
    // it, and vehicles stays. The clock was moved first so that a rewritten row would carry a
    // later stamp.
    ok("set_module", {{"module", "services"}, {"enabled", false}});
    EXPECT_EQ(enabled_modules(), (std::vector<std::string>{"vehicles"}));
    // Rows whose switch did not change keep their stamp.
    EXPECT_EQ(text_of("SELECT updated_at FROM business_modules WHERE module = 'vehicles'"), kStartInstant);
    EXPECT_EQ(text_of("SELECT after_json FROM audit_log ORDER BY id DESC LIMIT 1"), R"(["vehicles"])");
}

// Asking for the state a module already has leaves both tables alone. Of the three calls only the
// second changes something, hence one audit entry, and the later third call must not move the
// stamp.
TEST_F(ModuleCommands, a_switch_that_changes_nothing_writes_nothing) {
    sign_in_as(Role::admin);
    ok("set_module", {{"module", "gst"}, {"enabled", false}});
    EXPECT_EQ(count("SELECT COUNT(*) FROM business_modules"), 0);
    ok("set_module", {{"module", "gst"}, {"enabled", true}});
    advance_ms(5000);
    ok("set_module", {{"module", "gst"}, {"enabled", true}});
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log"), 1);
    EXPECT_EQ(text_of("SELECT updated_at FROM business_modules WHERE module = 'gst'"), kStartInstant);
}

TEST_F(ModuleCommands, a_stored_set_that_is_not_closed_is_repaired) {
    sign_in_as(Role::admin);
    // Written straight to the table to get a state the command would not leave behind: service_due
    // without vehicles, plus an id that is not a known module.
    exec("INSERT INTO business_modules (module, enabled, updated_at) VALUES ('service_due', 1, 'x'), ('retired', 1, "
         "'x')");
    ok("set_module", {{"module", "gst"}, {"enabled", true}});
    // Switching on gst also adds the vehicles that service_due was lacking. The unknown row stays
    // enabled, here and after the next call, because the command does not touch ids it does not
    // know.
    EXPECT_EQ(enabled_modules(), (std::vector<std::string>{"service_due", "retired", "vehicles", "gst"}));
    ok("set_module", {{"module", "vehicles"}, {"enabled", false}});
    EXPECT_EQ(enabled_modules(), (std::vector<std::string>{"retired", "gst"}));
}

TEST_F(ModuleCommands, only_admins_switch_and_arguments_are_checked_first) {
    sign_in_as(Role::manager);
    EXPECT_EQ(error_code("set_module", {{"module", "gst"}, {"enabled", true}}), "forbidden");
    EXPECT_EQ(error_code("business_profile"), "forbidden");
    // Still signed in as a manager, so an answer of refused instead of forbidden shows that the
    // module id is decoded before the role is looked at.
    auto bad = run("set_module", {{"module", "Gst"}, {"enabled", true}});
    EXPECT_EQ(bad.outcome, commands::Outcome::refused);
    sign_out();
    EXPECT_EQ(error_code("set_module", {{"module", "gst"}, {"enabled", true}}), "not_authenticated");
}

TEST_F(ModuleCommands, counts_leave_out_deleted_rows_and_other_kinds) {
    sign_in_as(Role::admin);
    // The live category is inactive and the deleted one active, so the expected count of 1 can
    // come only from the deletion mark and not from the active flag.
    exec("INSERT INTO categories (uuid, name, is_active, created_at, updated_at) VALUES "
         "('c1', 'Live', 0, 'x', 'x'), ('c2', 'Gone', 1, 'x', 'x')");
    exec("UPDATE categories SET deleted_at = 'x' WHERE uuid = 'c2'");
    // The membership product belongs to none of the counted kinds, and p5 is deleted below, which
    // leaves one row for each of stock, service and package.
    exec("INSERT INTO products (uuid, kind, name, created_at, updated_at) VALUES "
         "('p1', 'stock', 'Oil', 'x', 'x'), ('p2', 'service', 'Wash', 'x', 'x'), ('p3', 'package', 'Full', 'x', 'x'),"
         "('p4', 'membership', 'Gold', 'x', 'x'), ('p5', 'stock', 'Old', 'x', 'x')");
    exec("UPDATE products SET deleted_at = 'x' WHERE uuid = 'p5'");
    // Unlike categories, free services are counted by their active flag: f2 is not deleted but
    // still stays out.
    exec("INSERT INTO free_services (uuid, name, is_active, created_at, updated_at) VALUES "
         "('f1', 'Air', 1, 'x', 'x'), ('f2', 'Water', 0, 'x', 'x')");
    EXPECT_EQ(ok("business_profile")["counts"].dump(),
              R"({"categories":1,"products":1,"services":1,"packages":1,"freeServices":1})");
}

}  // namespace
}  // namespace tdm::testing
