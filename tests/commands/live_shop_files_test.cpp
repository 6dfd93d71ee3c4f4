// Every command that takes a path refuses the live shop's database and its companions, under any
// name, before anything opens the file, SQLite included. A restore preview of "tdm.db-shm" used to
// open it as a database: the preview's close dropped the shop connection's lock on the file, and
// another program then truncated the shared memory the shop has mapped.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <set>

#include "commands/command_catalog.h"
#include "support/export_arguments.h"
#include "support/file_locks.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

namespace fs = std::filesystem;

struct PathCommand {
    const char* name;
    std::function<Json(const std::string& path)> args;
    const char* refused = "errors.exportShopFile";
};

Json path_only(const std::string& path) { return Json{{"path", path}}; }
Json folder_only(const std::string& folder) { return Json{{"folder", folder}}; }

// Each command that takes a path, with its arguments as its screen sends them, aimed at `path`.
const std::vector<PathCommand>& path_commands() {
    static const std::vector<PathCommand> commands = [] {
        std::vector<PathCommand> all{
            {"restore_preview", path_only},
            {"restore_backup", path_only},
            {"preview_product_import", path_only},
            {"import_products", path_only},
            {"preview_customer_import", path_only},
            {"import_customers", path_only},
            {"preview_branch_transfer", path_only},
            {"import_branch_transfer",
             [](const std::string& p) {
                 return Json{{"path", p}, {"warehouseId", nullptr}};
             }},
            // A file is no folder: the backup folders answer their own key for any file, the shop's too.
            {"backup_to_folder", folder_only, "errors.backupFolder"},
            {"export_support_bundle", folder_only},
            // The second backup folder travels inside the settings record.
            {"save_backup_settings",
             [](const std::string& p) {
                 return Json{{"input", {{"autoBackupEnabled", true}, {"backupFolder", p}}}};
             },
             "errors.backupFolder"},
        };
        for (const auto& command : export_commands()) all.push_back({command.name, command.args});
        return all;
    }();
    return commands;
}

class LiveShopFiles : public ShopFixture {
protected:
    fs::path database() { return dir.path() / "data" / "tdm.db"; }
    fs::path companion(const char* suffix) { return database().string() + suffix; }
    fs::path elsewhere() { return dir.path() / "Documents"; }
};

TEST(PathCommands, the_table_holds_every_command_that_takes_a_path) {
    std::set<std::string> taking_a_path{"save_backup_settings"};
    const Json catalogue = commands::describe_commands();
    for (const auto& command : catalogue["commands"]) {
        for (const auto& arg : command["args"]) {
            const auto key = arg["key"].get<std::string>();
            if (key == "path" || key == "folder") taking_a_path.insert(command["name"].get<std::string>());
        }
    }
    std::set<std::string> in_table;
    for (const auto& command : path_commands()) in_table.insert(command.name);
    EXPECT_EQ(in_table, taking_a_path);
}

TEST_F(LiveShopFiles, every_command_that_takes_a_path_refuses_them_unopened_under_any_name) {
    sign_in_as(Role::admin);
    const fs::path shm = companion("-shm");
    ASSERT_TRUE(fs::exists(shm)) << "the shop's connection writes ahead to a log";
    fs::create_directories(elsewhere());
    fs::create_hard_link(shm, elsewhere() / "tdm-2026-01-01-0100.db");  // named like a backup
    fs::create_hard_link(companion("-wal"), elsewhere() / "customers.csv");
    fs::create_symlink(shm, elsewhere() / "transfer.json");
    fs::create_hard_link(database(), elsewhere() / "shop.db");
    const fs::path live_files[] = {database(),
                                   companion("-wal"),
                                   shm,
                                   elsewhere() / "tdm-2026-01-01-0100.db",
                                   elsewhere() / "customers.csv",
                                   elsewhere() / "transfer.json",
                                   elsewhere() / "shop.db"};

    for (const auto& command : path_commands()) {
        for (const fs::path& file : live_files) {
            SCOPED_TRACE(std::string(command.name) + " " + file.string());
            EXPECT_EQ(error_key(command.name, command.args(file.string())), command.refused);
            EXPECT_TRUE(holds_posix_lock(::getpid(), database()));
            EXPECT_TRUE(holds_posix_lock(::getpid(), shm)) << "the lock on the shared memory is kept";
        }
    }
    EXPECT_FALSE(fs::exists(dir.path() / "data" / "pending-restore.json")) << "nothing staged";
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'restore_requested'"), 0);
}

}  // namespace
}  // namespace tdm::testing
