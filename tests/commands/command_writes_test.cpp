// The catalogue's "writes" flag against what each command does to the database: a walk over the
// whole table, as an admin with well-formed arguments, watches each call's transactions through
// SQLite's hooks. A command declared reading never opens a write transaction, and a command
// declared writing opens one, save the writers named below whose sample arguments are refused
// before their transaction begins. (The sample arguments stop most writers at their checks, most
// of them inside their transaction: about one writer in five answers.)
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
    struct Walked {
        bool answered = false;  // the call resolved with a result
        bool wrote = false;     // the call committed or rolled back a write transaction
    };

    Walked walk(const commands::CommandEntry& entry, int n) {
        sign_in_as(Role::admin, "walker" + std::to_string(n));
        ArgumentMaker maker(entry, (dir.path() / "walk").string());
        bool seen = false;
        sqlite3* handle = state->lock_db()->handle();
        sqlite3_commit_hook(
            handle, [](void* p) { return *static_cast<bool*>(p) = true, 0; }, &seen);
        sqlite3_rollback_hook(
            handle, [](void* p) { *static_cast<bool*>(p) = true; }, &seen);
        const auto reply = run(entry.name, maker.arguments(entry));
        sqlite3_commit_hook(handle, nullptr, nullptr);
        sqlite3_rollback_hook(handle, nullptr, nullptr);
        return {reply.outcome == commands::Outcome::ok, seen};
    }
};

TEST_F(CommandWrites, no_command_declared_reading_opens_a_write_transaction) {
    std::vector<std::string> wrong;
    int n = 0;
    for (const auto& entry : commands::command_table()) {
        ++n;
        if (entry.writes || kReadersThatCatchUp.count(entry.name)) continue;
        if (walk(entry, n).wrote) wrong.push_back(entry.name);
    }
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

// Writers whose change lies outside the shop's database: the mark of a restore set aside (a file
// in the data folder), a backup (a file), and the session's activity clock (kept in memory, moved
// by the guard).
const std::set<std::string> kWritersOutsideTheDatabase = {"dismiss_restore_notice", "backup_now", "ping_activity"};

// Writers whose sample arguments may be refused before their write transaction begins (a sample
// text over its length, an e-mail address or a folder that is none, a PIN of the wrong form, ...),
// named one by one: every other writer must open its transaction on the walk. (The checked build
// carries some of them into their transaction; the release build stops them first.)
const std::set<std::string> kWritersTheSamplesStopFirst = {
    "apply_industry_change",
    "backup_to_folder",
    "change_my_secret",
    "complete_setup",
    "create_user",
    "edit_invoice",
    "exchange",
    "import_branch_transfer",
    "merge_customers",
    "reset_user_secret",
    "restore_backup",
    "save_backup_settings",
    "save_category",
    "save_customer",
    "save_invoice",
    "save_invoice_settings",
    "save_regional_settings",
    "save_reminder_rule",
    "save_retail_settings",
    "save_sales_targets",
    "save_shop_profile",
    "save_staff",
    "save_supplier",
    "save_unit",
    "save_unit_conversion",
    "save_vehicle",
    "set_job_estimate",
    "set_job_status",
    "set_loyalty_card",
    "set_warranty_status",
};

TEST_F(CommandWrites, every_declared_writer_opens_a_write_transaction_unless_its_samples_stop_it_first) {
    std::vector<std::string> answered_without, opened_none;
    int n = 0;
    for (const auto& entry : commands::command_table()) {
        ++n;
        if (!entry.writes || kWritersOutsideTheDatabase.count(entry.name)) continue;
        const auto walked = walk(entry, n);
        const bool listed = kWritersTheSamplesStopFirst.count(entry.name) > 0;
        if (walked.answered && !walked.wrote) answered_without.push_back(entry.name);
        if (!walked.wrote && !listed) opened_none.push_back(entry.name);
    }
    EXPECT_TRUE(answered_without.empty())
        << "answered without a write transaction: " << ::testing::PrintToString(answered_without);
    EXPECT_TRUE(opened_none.empty()) << "opened no write transaction: " << ::testing::PrintToString(opened_none);
}

}  // namespace
}  // namespace tdm::testing
