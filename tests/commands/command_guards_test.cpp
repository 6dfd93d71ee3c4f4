// Every command runs the access guard bound beside it before its body: a walk over the whole
// table with well-formed arguments finds each guarded command refusing a caller without a
// session, the narrower ones refusing a plain cashier and the admin's refusing a manager; and only
// the commands listed below are open to a caller without a session.
#include <gtest/gtest.h>

#include <set>

#include "commands/command_table.h"
#include "core/type_registry.h"
#include "support/argument_maker.h"
#include "support/permission_record.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

using commands::GuardKind;

// The commands a caller without a session may run: the status record, the shop's set-up and
// sign-in with their recovery, the print dialog and the regional settings the sign-in screen
// shows. Written out here, not read from the table under test, so that a command opened to
// everyone by mistake fails below; every other guard is read from the table beside its binding,
// and the walks hold each command to it.
const std::set<std::string> kOpenToEveryone = {
    "app_status", "dismiss_restore_notice", "confirm_clock", "industry_catalog",  "complete_setup", "login",
    "logout",     "recover_admin",          "print_window",  "regional_settings",
};

class CommandGuards : public ShopFixture {
protected:
    // Any text argument is a path inside the test's own folder, so that a command that forgot its
    // guard writes nothing anywhere else.
    std::string text_arg() const { return (dir.path() / "walk").string(); }

    // Runs every command of the given guard kinds; answers "name: body" for each whose error code
    // is not `expected_code`.
    std::vector<std::string> walk(const std::set<GuardKind>& kinds, const std::string& expected_code) {
        std::vector<std::string> wrong;
        for (const auto& entry : commands::command_table()) {
            if (!kinds.count(entry.guard.kind)) continue;
            ArgumentMaker maker(entry, text_arg());
            const Json args = maker.arguments(entry);
            auto reply = run(entry.name, args);
            bool as_expected = reply.outcome == commands::Outcome::error && reply.body["code"] == expected_code;
            if (!as_expected) wrong.push_back(entry.name + ": " + reply.body.dump());
        }
        return wrong;
    }
};

TEST_F(CommandGuards, only_the_listed_commands_are_open_to_everyone) {
    std::set<std::string> open;
    for (const auto& entry : commands::command_table()) {
        if (entry.guard.kind == GuardKind::none) open.insert(entry.name);
    }
    EXPECT_EQ(open, kOpenToEveryone);
}

TEST_F(CommandGuards, every_guarded_command_refuses_a_caller_without_a_session) {
    auto wrong =
        walk({GuardKind::session, GuardKind::admin, GuardKind::manager, GuardKind::permission}, "not_authenticated");
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

TEST_F(CommandGuards, narrower_guards_refuse_a_cashier_without_flags) {
    auto id = sign_in_as(Role::cashier);
    exec("UPDATE user_permissions SET " + every_permission_flag_set_to(0) + " WHERE user_id = " + std::to_string(id));
    auto wrong = walk({GuardKind::admin, GuardKind::manager, GuardKind::permission}, "forbidden");
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

TEST_F(CommandGuards, admin_commands_refuse_a_manager) {
    sign_in_as(Role::manager);
    auto wrong = walk({GuardKind::admin}, "forbidden");
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

}  // namespace
}  // namespace tdm::testing
