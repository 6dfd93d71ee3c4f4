// Every command that writes a file or a folder where the user points it refuses the program's own
// folders, the data folder and the log folder, and the shop's files under another name, however
// the path reaches them (a link to the data folder, a hard link, a "..", a linked backups folder).
// An export saved over "tdm.db" used to unlink the database under the running program, and one
// saved over the log file left the program logging into a deleted file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "startup/open_shop.h"
#include "support/export_arguments.h"
#include "support/shop_fixture.h"
#include "util/log.h"

namespace tdm::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRefused = "errors.exportShopFile";

const char* const kFolderCommands[] = {"backup_to_folder", "export_support_bundle"};

struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity&) const = default;
};

Identity identity_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return {info.st_dev, info.st_ino};
}

std::string bytes_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ExportTargets : public ShopFixture {
protected:
    void SetUp() override {
        ShopFixture::SetUp();
        sign_in_as(Role::admin);
        fs::create_directories(elsewhere());
    }
    fs::path data() { return dir.path() / "data"; }
    fs::path backups() { return data() / "backups"; }
    fs::path elsewhere() { return dir.path() / "Documents"; }
    void restart() {
        state.reset();
        auto opened = init_app_state(data(), kAppVersion, clock);
        ASSERT_TRUE(opened) << opened.error().display();
        state = std::move(*opened);
    }
};

TEST_F(ExportTargets, no_command_writes_over_the_database_or_into_the_backups) {
    exec("UPDATE shop_settings SET shop_name = 'Kept' WHERE id = 1");
    const fs::path backup = ok("backup_now").get<std::string>();
    const std::string backup_bytes = bytes_of(backup);
    const Identity database = identity_of(data() / "tdm.db");

    for (const auto& command : export_commands()) {
        for (const fs::path& target : {data() / "tdm.db", backup, backups() / "new.csv"}) {
            EXPECT_EQ(error_key(command.name, command.args(target.string())), kRefused)
                << command.name << " " << target;
        }
    }
    for (const char* command : kFolderCommands) {
        EXPECT_EQ(error_key(command, {{"folder", backups().string()}}), kRefused) << command;
    }
    EXPECT_EQ(error_key("save_backup_settings",
                        {{"input", {{"autoBackupEnabled", true}, {"backupFolder", backups().string()}}}}),
              kRefused)
        << "the second folder, where every automatic backup is copied and none is ever pruned";

    EXPECT_EQ(identity_of(data() / "tdm.db"), database);
    EXPECT_EQ(bytes_of(backup), backup_bytes);
    EXPECT_FALSE(fs::exists(backups() / "new.csv"));
    restart();
    EXPECT_EQ(text("SELECT shop_name FROM shop_settings WHERE id = 1"), "Kept");
}

// Told by what a path names, not by how it is written. The log folder lies outside the data folder
// here, as the program keeps it; tdm-script keeps it inside.
TEST_F(ExportTargets, the_shops_files_are_known_by_identity_whatever_the_path) {
    const fs::path logs = dir.path() / "state" / "logs";
    log::init(logs, /*console=*/false);
    log::info("tdm_lib", "a line before the exports");
    fs::create_directories(data() / "logs");  // where tdm-script keeps its log
    const fs::path backup = ok("backup_now").get<std::string>();
    fs::create_directories(backups() / "kept");
    fs::create_directory_symlink(data(), dir.path() / "linked-data");
    fs::create_directory_symlink(backups(), elsewhere() / "linked-backups");
    fs::create_hard_link(data() / "tdm.db", elsewhere() / "shop.db");
    fs::create_hard_link(backup, elsewhere() / "old.db");
    { std::ofstream(elsewhere() / "customers.csv") << "old export"; }

    // Legend: target, refused.
    const std::pair<fs::path, bool> files[] = {
        {data() / "tdm.db", true},
        {data() / "tdm.db-wal", true},
        {data() / "tdm.db-shm", true},
        {data() / "tdm.db-journal", true},  // not there now: its folder and name decide
        {data() / "pending-restore.db", true},
        {data() / "pending-restore.json", true},
        {data() / "pending-restore.invalid.db", true},
        {data() / "unfinished-writes", true},
        {dir.path() / "linked-data" / "tdm.db", true},
        {dir.path() / "linked-data" / "pending-restore.db", true},
        {backups() / ".." / "tdm.db", true},
        {elsewhere() / "shop.db", true},  // a hard link to the database
        {elsewhere() / "old.db", true},   // a hard link to a backup
        {backups() / "new.csv", true},
        {backups() / "kept" / "new.csv", true},
        {elsewhere() / "linked-backups" / "new.csv", true},
        {data() / "customers.csv", true},  // nothing the user exports belongs in the data folder
        {data() / "logs" / "customers.csv", true},
        {data() / "not-made-yet" / "customers.csv", true},
        {logs / log::kFileName, true},
        {logs / "customers.csv", true},
        {dir.path() / "state" / "customers.csv", false},
        {elsewhere() / "customers.csv", false},
        {elsewhere() / "tdm.db", false},  // the same name in another folder
    };
    for (const auto& [target, refused] : files) {
        auto reply = run("export_customers", {{"path", target.string()}});
        const bool was_refused =
            reply.outcome == commands::Outcome::error && reply.body.value("messageKey", "") == kRefused;
        EXPECT_EQ(was_refused, refused) << target << ": " << reply.body.dump();
    }
    EXPECT_EQ(bytes_of(elsewhere() / "customers.csv").rfind("\xEF\xBB\xBF", 0), 0u) << "an ordinary file is replaced";

    // Legend: folder, refused.
    const std::pair<fs::path, bool> folders[] = {
        {backups(), true},
        {backups() / "kept", true},
        {elsewhere() / "linked-backups", true},
        {dir.path() / "linked-data" / "backups", true},
        {data(), true},
        {data() / "not-made-yet", true},
        {dir.path() / "linked-data", true},
        {logs, true},
        {elsewhere(), false},
    };
    for (const char* command : kFolderCommands) {
        for (const auto& [folder, refused] : folders) {
            auto reply = run(command, {{"folder", folder.string()}});
            const bool was_refused =
                reply.outcome == commands::Outcome::error && reply.body.value("messageKey", "") == kRefused;
            EXPECT_EQ(was_refused, refused) << command << " " << folder << ": " << reply.body.dump();
        }
    }
    const std::string log_text = bytes_of(logs / log::kFileName);
    log::init({}, false);
    EXPECT_NE(log_text.find("a line before the exports"), std::string::npos) << log_text;
}

}  // namespace
}  // namespace tdm::testing
