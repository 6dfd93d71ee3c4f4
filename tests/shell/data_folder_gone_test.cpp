// A data folder moved, removed or replaced under a running tdm-script: every write and every
// backup from then on is refused with the data-folder error, nothing is made at the old path, and
// the moved file still holds every sale answered before the move.
#include <gtest/gtest.h>

#include <functional>

#include "db/check/backup_copy.h"
#include "db/connection.h"
#include "fuzz/small_shop.h"
#include "services/background.h"
#include "services/backup/schedule.h"
#include "support/folder_files.h"
#include "support/live_script.h"
#include "support/shop_fixture.h"
#include "util/json.h"

namespace tdm::testing {
namespace {

namespace fs = std::filesystem;

// The names in a folder, sorted.
std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::int64_t invoices_in(const fs::path& database) {
    auto db = db::Db::open_existing(database);
    if (!db) {
        ADD_FAILURE() << database << ": " << db.error().display();
        return -1;
    }
    return (*db)->query_int("SELECT COUNT(*) FROM invoices").value().value_or(-1);
}

TEST(DataFolderGone, writes_and_backups_are_refused_and_nothing_is_made_at_the_old_path) {
    // Legend: name, what happens to the data folder under the running script.
    struct Case {
        const char* name;
        std::function<void(const fs::path& data, const fs::path& moved)> change;
        bool kept;  // whether the shop's file is still there (moved aside) afterwards
    } cases[] = {
        {"moved", [](const fs::path& data, const fs::path& moved) { fs::rename(data, moved); }, true},
        {"removed", [](const fs::path& data, const fs::path&) { fs::remove_all(data); }, false},
        {"replaced by an empty folder",
         [](const fs::path& data, const fs::path& moved) {
             fs::rename(data, moved);
             fs::create_directory(data);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path data = dir.path() / "data";
        const fs::path moved = dir.path() / "moved";
        LiveScript script(data, dir.path() / "input");
        ASSERT_EQ(script.send(Json{{"clock", fuzz::kSmallShopInstant}}), Json({{"ok", nullptr}}));
        std::int64_t variant = 0;
        for (const auto& call : Json::parse(fuzz::kSmallShopCalls)) {
            const Json answer = script.command(call[0], call[1]);
            ASSERT_TRUE(answer.contains("ok")) << call[0] << ": " << answer;
            if (call[0] == "save_product" && variant == 0) variant = answer["ok"]["variantId"];
        }
        for (int sale = 0; sale < 2; ++sale) {
            ASSERT_TRUE(script.command("save_invoice", {{"draft", sale_draft(variant)}}).contains("ok"));
        }

        c.change(data, moved);
        const Json gone = {{"err", {{"code", "data_folder_gone"}, {"messageKey", "errors.dataFolderGone"}}}};
        EXPECT_EQ(script.command("save_invoice", {{"draft", sale_draft(variant)}}), gone);
        EXPECT_EQ(script.command("backup_now", Json::object()), gone);
        EXPECT_EQ(script.command("logout", {{"reason", "manual"}}), gone);
        EXPECT_EQ(script.finish(), 0);

        if (std::string(c.name) == "replaced by an empty folder") {
            EXPECT_TRUE(fs::is_empty(data));
        } else {
            EXPECT_FALSE(fs::exists(data));
        }
        if (c.kept) {
            EXPECT_EQ(invoices_in(moved / "tdm.db"), 2);
            const std::string log = read_file(moved / "logs" / "Tandoma.log");
            EXPECT_NE(log.find("data folder moved or removed: " + data.string()), std::string::npos) << log;
        }
    }
}

// Every way a copy of the shop is taken refuses a file that is no longer where the shop keeps it:
// the data folder moved away, or its tdm.db swapped for another file. Nothing is made at the old
// path or in the chosen folder, and the exit's backup is only logged as failed.
class FolderGoneCopies : public ShopFixture {
protected:
    using Change = std::function<void(const fs::path& data, const fs::path& aside)>;
    void expect_no_copy_after(const Change& change) {
        sign_in_as(Role::admin);
        const fs::path data = dir.path() / "data";
        const fs::path usb = dir.path() / "usb";
        fs::create_directories(usb);
        fs::remove_all(data / "backups");
        change(data, dir.path() / "aside");
        const auto before = fs::exists(data) ? entries(data) : std::vector<std::string>{};

        EXPECT_EQ(error_key("backup_now"), "errors.dataFolderGone");
        EXPECT_EQ(error_key("backup_to_folder", {{"folder", usb.string()}}), "errors.dataFolderGone");
        EXPECT_EQ(error_key("save_backup_settings", {{"input", {{"autoBackupEnabled", true}, {"backupFolder", ""}}}}),
                  "errors.dataFolderGone");
        auto automatic = backup::run_automatic_backup(*state, "scheduled", clock.now());
        ASSERT_FALSE(automatic);
        EXPECT_EQ(automatic.error().kind(), ErrorKind::DataFolderGone);
        background::on_exit(*state);

        EXPECT_TRUE(fs::is_empty(usb));
        EXPECT_EQ(fs::exists(data) ? entries(data) : std::vector<std::string>{}, before);
    }
};

TEST_F(FolderGoneCopies, a_moved_data_folder_gives_no_copy) {
    expect_no_copy_after([](const fs::path& data, const fs::path& aside) { fs::rename(data, aside); });
}

TEST_F(FolderGoneCopies, a_database_file_replaced_by_another_gives_no_copy) {
    expect_no_copy_after([](const fs::path& data, const fs::path& aside) {
        fs::create_directories(aside);
        fs::rename(data / "tdm.db", aside / "tdm.db");
        fs::copy_file(aside / "tdm.db", data / "tdm.db");
    });
}

// A copy that holds no table (what a reader opening a missing file by name would have made) is
// never a backup: the copy fails and leaves no file behind.
TEST(EmptyCopies, a_database_without_a_table_gives_no_backup) {
    TempDir dir;
    auto empty = db::Db::open(dir.path() / "empty.db");
    ASSERT_TRUE(empty);
    const fs::path copy = dir.path() / "copy.db";
    EXPECT_FALSE(db::write_backup_copy(**empty, copy));
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"empty.db"});
}

}  // namespace
}  // namespace tdm::testing
