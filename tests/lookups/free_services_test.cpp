// Free services: positions of new rows by count, names checked on create only, and saves gated
// by the "services" module.
#include <gtest/gtest.h>

#include "lookups/catalog_shop.h"

namespace tdm::testing {
namespace {

// Sends save_free_service and list_free_services to a test shop and checks the replies, the stored
// rows and the audit entries. SetUp switches the services module on, since a save is refused
// without it. The helpers build a request, create a row and read its position back from the table,
// so a test can compare what was sent with what was stored. Literal ids such as 1 and 2 rely on
// the table being empty when a test starts.
class FreeServices : public CatalogShop {
protected:
    void SetUp() override {
        // gtest calls only this override, so the base set-up has to be called by hand, and before
        // the module is set.
        CatalogShop::SetUp();
        set_module("services", true);
    }
    static Json args(std::optional<std::int64_t> id, const std::string& name, std::int64_t sort = 0,
                     bool active = true) {
        // An absent id is sent as JSON null, which asks for a new row; a number asks for an
        // update.
        return Json{{"id", id ? Json(*id) : Json(nullptr)}, {"name", name}, {"sortOrder", sort}, {"isActive", active}};
    }
    std::int64_t create(const std::string& name, std::int64_t sort = 0, bool active = true) {
        ok("save_free_service", args(std::nullopt, name, sort, active));
        // The save answers with the list and not with an id, so the newest row is taken to be the
        // one with the highest id.
        return count("SELECT MAX(id) FROM free_services");
    }
    std::int64_t position(std::int64_t id) {
        return count("SELECT sort_order FROM free_services WHERE id = " + std::to_string(id));
    }
};

TEST_F(FreeServices, a_new_one_goes_after_the_count_of_stored_ones) {
    // The sent position 40 and the inactive flag are both ignored on create: no rows are stored,
    // so the position is 0 + 1 = 1.
    auto first = create("Air check", 40, false);
    EXPECT_EQ(position(first), 1);
    EXPECT_EQ(count("SELECT is_active FROM free_services WHERE id = " + std::to_string(first)), 1);
    // The loop brings the table to five rows, so the next create gets 5 + 1 = 6 and not the sent
    // -3.
    for (int i = 2; i <= 5; ++i) create("Service " + std::to_string(i));
    EXPECT_EQ(position(create("Sixth", -3)), 6);

    // Positions with gaps: count + 1 may equal a stored position; equal positions go by id.
    exec("DELETE FROM free_services WHERE id > 2");
    // Rows 1 and 2 now stand at positions 1 and 3. The next create gets 2 + 1 = 3 as well, and its
    // higher id puts it after Service 2.
    ok("save_free_service", args(2, "Service 2", 3));
    auto third = create("Third");
    EXPECT_EQ(position(third), 3);
    EXPECT_EQ(column<std::string>(ok("list_free_services"), "name"),
              (std::vector<std::string>{"Air check", "Service 2", "Third"}));
}

TEST_F(FreeServices, updates_store_what_was_sent) {
    auto air = create("Air check");
    auto wash = create("Wash");
    // A move is two saves that exchange positions, each resending its own name.
    ok("save_free_service", args(air, "Air check", 2));
    // Both rows stand at position 2 until this save moves Wash to 1. Unlike a create, an update
    // keeps the inactive flag.
    auto rows = ok("save_free_service", args(wash, "Wash", 1, false));
    EXPECT_EQ(rows, Json::parse(R"([{"id":2,"name":"Wash","sortOrder":1,"isActive":false},
        {"id":1,"name":"Air check","sortOrder":2,"isActive":true}])"));
    auto entry = *last_audit();
    EXPECT_EQ(entry.action, "save");
    EXPECT_EQ(entry.entity, "free_service");
    EXPECT_EQ(entry.entityId, "2");
    // The audit entry leaves out the position, although this save changed it.
    EXPECT_EQ(*entry.after, Json::parse(R"({"isActive":false,"name":"Wash"})"));

    // Names are checked on create only; negative and repeated positions are kept.
    ok("save_free_service", args(wash, "Air check", -1));
    // Row 2 has just taken the name of row 1 without a refusal. With both at -1 the list falls
    // back to id order.
    ok("save_free_service", args(air, "Air check", -1));
    EXPECT_EQ(column<std::int64_t>(ok("list_free_services"), "id"), (std::vector<std::int64_t>{1, 2}));
}

TEST_F(FreeServices, names_on_create) {
    auto air = create("Air check");
    // Switched off first, so the next line shows that an inactive row still holds its name.
    ok("save_free_service", args(air, "Air check", 1, false));
    EXPECT_EQ(error_key("save_free_service", args(std::nullopt, "AIR CHECK")), "errors.freeServiceTaken");
    EXPECT_EQ(error_key("save_free_service", args(std::nullopt, " ")), "errors.nameRequired");
    EXPECT_EQ(error_key("save_free_service", args(std::nullopt, std::string(81, 's'))), "errors.nameRequired");
    // 84 characters are sent and 80 remain after trimming, so the limit applies to the trimmed
    // name.
    create("  " + std::string(80, 's') + "  ");
    EXPECT_EQ(count("SELECT COUNT(*) FROM free_services WHERE length(name) = 80"), 1);
}

TEST_F(FreeServices, saves_need_the_module_and_lists_do_not) {
    auto air = create("Air check");
    set_module("services", false);
    EXPECT_EQ(error_code("save_free_service", args(std::nullopt, "Wash")), "module_off");
    EXPECT_EQ(error_code("save_free_service", args(air, "Air", 1)), "module_off");
    // An unknown id and, below, a taken name get the same answer, so the module is asked before
    // either is looked up.
    EXPECT_EQ(error_code("save_free_service", args(9999, "Air", 1)), "module_off");
    EXPECT_EQ(error_code("save_free_service", args(std::nullopt, "air check")), "module_off");
    EXPECT_EQ(ok("list_free_services").size(), 1u);
}

TEST_F(FreeServices, refusals_come_in_order) {
    sign_in(Role::manager);
    EXPECT_EQ(error_code("save_free_service", args(std::nullopt, "")), "forbidden");
    sign_in(Role::admin);
    auto audits = audit_count();
    EXPECT_EQ(error_code("save_free_service", args(9999, "Nowhere")), "not_found");
    EXPECT_EQ(count("SELECT COUNT(*) FROM free_services"), 0);
    refuse_writes();
    // With writes refused and the module off, the replies show the order: the name rule, then the
    // clock, then the module.
    set_module("services", false);
    EXPECT_EQ(error_key("save_free_service", args(std::nullopt, "")), "errors.nameRequired");
    EXPECT_EQ(error_code("save_free_service", args(std::nullopt, "Wash")), "clock");
    EXPECT_EQ(audit_count(), audits);
    sign_out();
    EXPECT_EQ(error_code("list_free_services"), "not_authenticated");
}

}  // namespace
}  // namespace tdm::testing
