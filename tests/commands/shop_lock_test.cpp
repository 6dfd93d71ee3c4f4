// The shop's connection keeps its lock on tdm.db through every kind of work. Closing any
// descriptor of the file drops every POSIX lock the process holds on it, SQLite's included; with
// the lock gone, another program's connection takes itself for the last one and deletes the
// write-ahead log the shop goes on writing into.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>

#include "fuzz/small_shop.h"
#include "services/memory_release.h"
#include "support/file_locks.h"
#include "support/live_script.h"
#include "support/shop_fixture.h"
#include "util/file_calls.h"
#include "util/log.h"

namespace tdm::testing {
namespace {

namespace fs = std::filesystem;

class ShopLock : public ShopFixture {
protected:
    fs::path database() { return dir.path() / "data" / "tdm.db"; }
    bool locked() { return holds_posix_lock(::getpid(), database()); }
};

TEST_F(ShopLock, the_connection_holds_its_lock_on_the_file_through_every_kind_of_work) {
    EXPECT_TRUE(locked()) << "after the start";
    const fs::path usb = dir.path() / "usb";
    fs::create_directories(usb);
    std::int64_t variant = 0;
    // Legend: what the shop does, then the work itself.
    const struct {
        const char* what;
        std::function<void()> work;
    } steps[] = {
        {"the first-run setup, a sign-in, products and a customer",
         [&] {
             for (const auto& call : Json::parse(fuzz::kSmallShopCalls)) {
                 const Json answer = ok(call[0].get<std::string>(), call[1]);
                 if (call[0] == "save_product" && variant == 0) variant = answer["variantId"];
             }
         }},
        {"a sale",
         [&] {
             ok("save_invoice", {{"draft", sale_draft(variant)}});
         }},
        {"backup_now", [&] { ok("backup_now"); }},
        {"backup_to_folder",
         [&] {
             ok("backup_to_folder", {{"folder", usb.string()}});
         }},
        {"a support bundle",
         [&] {
             ok("export_support_bundle", {{"folder", usb.string()}});
         }},
        {"a support bundle whose log folder holds a link to the database",
         [&] {
             const fs::path logs = dir.path() / "logs";
             fs::create_directories(logs);
             fs::create_hard_link(database(), logs / "linked.db");
             log::init(logs, /*console=*/false);
             EXPECT_EQ(error_key("export_support_bundle", {{"folder", usb.string()}}), "errors.exportFailed");
             log::init({}, /*console=*/false);
             fs::remove(logs / "linked.db");
         }},
        {"check_integrity", [&] { ok("check_integrity"); }},
        {"restore_preview of the live file",
         [&] {
             EXPECT_EQ(error_key("restore_preview", {{"path", database().string()}}), "errors.exportShopFile");
         }},
        {"the live file chosen as a branch transfer file",
         [&] {
             EXPECT_EQ(error_key("preview_branch_transfer", {{"path", database().string()}}), "errors.exportShopFile");
         }},
        {"a close-day",
         [&] {
             ok("close_day", {{"input", {{"countedPaisa", 650000}, {"note", ""}}}});
         }},
        {"the idle release", [&] { memory_release::release_all(*state); }},
        {"restore_backup of the live file",
         [&] {
             EXPECT_EQ(error_key("restore_backup", {{"path", database().string()}}), "errors.exportShopFile");
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.work();
        EXPECT_TRUE(locked()) << "after " << step.what;
    }
}

#ifdef TDM_CHECKED
// The program's own open of a live shop file, through any of the names it goes by, stops the
// checked build before the descriptor exists.
using ShopLockDeathTest = ShopLock;

TEST_F(ShopLockDeathTest, an_open_of_a_live_shop_file_outside_sqlite_stops_the_checked_build) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path linked = dir.path() / "linked.db";
    fs::create_hard_link(database(), linked);
    for (const fs::path& file : {database(), fs::path(database().string() + "-wal"), linked}) {
        SCOPED_TRACE(file.string());
        EXPECT_DEATH(files::file_calls().open(file.c_str(), O_RDONLY | O_CLOEXEC, 0),
                     "the live shop's file opened outside SQLite");
    }
    const int other = files::file_calls().open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    EXPECT_GE(other, 0);
    files::file_calls().close(other);
}
#endif

}  // namespace
}  // namespace tdm::testing
