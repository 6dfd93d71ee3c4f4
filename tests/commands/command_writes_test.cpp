// The catalogue's "writes" flag against what each command does to the database: a walk over the
// whole table, as an admin with well-formed arguments, watches each call's transactions through
// SQLite's hooks. A command declared reading never opens a write transaction. (Declared writers
// are not walked the other way: the sample arguments stop most of them at their checks, before
// their transaction begins.)
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <set>
#include <string>
#include <vector>

#include "commands/command_table.h"
#include "support/argument_maker.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

// Readers that bring kept figures up to date before they read, which the page need not refresh
// after: the expense list books the recurring expenses that have come due, and the due list and
// its export rebuild the reminder schedule that writers marked for a rebuild.
const std::set<std::string> kReadersThatCatchUp = {"list_money", "due_list", "export_due"};

class CommandWrites : public ShopFixture {
protected:
    // Whether the call committed or rolled back a write transaction.
    bool opened_a_write(const commands::CommandEntry& entry, int n) {
        sign_in_as(Role::admin, "walker" + std::to_string(n));
        ArgumentMaker maker(entry, (dir.path() / "walk").string());
        bool seen = false;
        sqlite3* handle = state->lock_db()->handle();
        sqlite3_commit_hook(
            handle, [](void* p) { return *static_cast<bool*>(p) = true, 0; }, &seen);
        sqlite3_rollback_hook(
            handle, [](void* p) { *static_cast<bool*>(p) = true; }, &seen);
        run(entry.name, maker.arguments(entry));
        sqlite3_commit_hook(handle, nullptr, nullptr);
        sqlite3_rollback_hook(handle, nullptr, nullptr);
        return seen;
    }
};

TEST_F(CommandWrites, no_command_declared_reading_opens_a_write_transaction) {
    std::vector<std::string> wrong;
    int n = 0;
    for (const auto& entry : commands::command_table()) {
        ++n;
        if (entry.writes || kReadersThatCatchUp.count(entry.name)) continue;
        if (opened_a_write(entry, n)) wrong.push_back(entry.name);
    }
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

}  // namespace
}  // namespace tdm::testing
