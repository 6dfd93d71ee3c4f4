// A backup a start or a close takes is first only copied; its check and its name follow off the
// answer's path. Until then the copy waits under "<name>.db.unchecked": it is never listed,
// never restored, still counts for the schedule, and one that fails its check is removed and
// logged. Copies are checked oldest first, and every run checks what earlier runs left.
#include <gtest/gtest.h>

#include <fstream>

#include "db/check/backup_copy.h"
#include "db/check/backup_copy_check.h"
#include "db/damaged_file.h"
#include "services/background.h"
#include "services/backup/backup_files.h"
#include "services/backup/schedule.h"
#include "startup/open_shop.h"
#include "support/folder_files.h"
#include "support/shop_fixture.h"
#include "support/stop_at_read.h"
#include "util/log.h"

namespace tdm::testing {
namespace {

namespace fs = std::filesystem;

class UncheckedBackups : public ShopFixture {
protected:
    // The fixture's start found no backup, so it took one; here it stays as a start that was
    // killed before its check leaves it.
    void SetUp() override {
        ShopFixture::SetUp();
        const fs::path checked = backups() / "tdm-2026-10-09-1315.db";
        if (fs::exists(checked)) fs::rename(checked, backups() / "tdm-2026-10-09-1315.db.unchecked");
        ASSERT_EQ(names_in(backups()), std::vector<std::string>{"tdm-2026-10-09-1315.db.unchecked"});
    }
    fs::path data() { return dir.path() / "data"; }
    fs::path backups() { return data() / "backups"; }
    std::vector<std::string> listed() {
        std::vector<std::string> names;
        const auto list = backup::list_backup_files(backups()).value();
        for (const auto& b : list) names.push_back(b.fileName);
        return names;
    }
    void restart(StartBackup start_backup = StartBackup::before_answering) {
        state.reset();
        auto opened = init_app_state(data(), kAppVersion, clock, start_backup);
        ASSERT_TRUE(opened) << opened.error().display();
        state = std::move(*opened);
    }
    // The background thread's first turn, ended before its first wait.
    void run_background_once() {
        background::periodic_backup_loop(*state, [](std::chrono::seconds) { return false; });
    }
};

// Where the background thread runs, the start answers with the copy taken but unchecked, and the
// thread checks and names it.
TEST_F(UncheckedBackups, the_background_thread_checks_and_names_the_copy) {
    EXPECT_TRUE(listed().empty());
    sign_in_as(Role::admin);
    EXPECT_EQ(ok("list_backups")["backups"], Json::array());

    run_background_once();
    EXPECT_EQ(names_in(backups()), std::vector<std::string>{"tdm-2026-10-09-1315.db"});
    EXPECT_EQ(listed(), std::vector<std::string>{"tdm-2026-10-09-1315.db"});
    EXPECT_EQ(open_db(backups() / "tdm-2026-10-09-1315.db")->query_text("PRAGMA integrity_check").value(), "ok");
}

// Where no thread runs after the start (tdm-script), the start checks and names its own copy and
// those an earlier run left, before its first answer, and the log says so.
TEST_F(UncheckedBackups, a_start_without_a_background_thread_checks_every_copy_before_answering) {
    const fs::path logs = dir.path() / "logs";
    log::init(logs, /*console=*/false);
    advance_ms(3 * 3'600'000);  // a backup falls due again
    restart();
    log::init({}, false);
    EXPECT_EQ(names_in(backups()), (std::vector<std::string>{"tdm-2026-10-09-1315.db", "tdm-2026-10-09-1615.db"}));
    const std::string log_text = read_file(logs / log::kFileName);
    const auto first = log_text.find("backup checked and named " + (backups() / "tdm-2026-10-09-1315.db").string());
    const auto second = log_text.find("backup checked and named " + (backups() / "tdm-2026-10-09-1615.db").string());
    EXPECT_NE(first, std::string::npos) << log_text;
    EXPECT_NE(second, std::string::npos) << log_text;
    EXPECT_LT(first, second) << "oldest first";
}

// A copy waiting for its check counts as the backup it will become: the schedule does not take it
// again, and a new backup in the same minute takes the next free name.
TEST_F(UncheckedBackups, an_unchecked_copy_counts_for_the_schedule_and_keeps_its_name) {
    auto again = backup::maybe_scheduled_backup(*state, clock.now(), backup::CopyCheck::later);
    ASSERT_TRUE(again) << again.error().display();
    EXPECT_FALSE(again->has_value());

    auto written = backup::run_automatic_backup(*state, "app close", clock.now());
    ASSERT_TRUE(written && *written);
    EXPECT_EQ((*written)->filename(), "tdm-2026-10-09-1315-2.db");
}

// A backup of the same minute may take the name a waiting copy was to have (it was free when that
// backup looked): the copy then takes the next free number, and neither replaces the other.
TEST_F(UncheckedBackups, a_copy_whose_name_was_taken_meanwhile_takes_the_next) {
    { std::ofstream(backups() / "tdm-2026-10-09-1315.db") << "taken meanwhile"; }
    { std::ofstream(backups() / "tdm-2026-10-09-1315-2.db") << "taken meanwhile"; }
    run_background_once();
    EXPECT_EQ(names_in(backups()), (std::vector<std::string>{"tdm-2026-10-09-1315-2.db", "tdm-2026-10-09-1315-3.db",
                                                             "tdm-2026-10-09-1315.db"}));
    EXPECT_EQ(read_file(backups() / "tdm-2026-10-09-1315.db"), "taken meanwhile");
    EXPECT_EQ(read_file(backups() / "tdm-2026-10-09-1315-2.db"), "taken meanwhile");
    EXPECT_EQ(open_db(backups() / "tdm-2026-10-09-1315-3.db")->query_text("PRAGMA integrity_check").value(), "ok");
}

TEST_F(UncheckedBackups, an_unchecked_copy_can_be_neither_previewed_nor_restored) {
    sign_in_as(Role::admin);
    const std::string unchecked = (backups() / "tdm-2026-10-09-1315.db.unchecked").string();
    for (const char* command : {"restore_preview", "restore_backup"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(error_key(command, {{"path", unchecked}}), "errors.backupNotFound");
    }
    EXPECT_FALSE(fs::exists(data() / "pending-restore.db"));
    EXPECT_EQ(names_in(backups()), std::vector<std::string>{"tdm-2026-10-09-1315.db.unchecked"});
}

TEST_F(UncheckedBackups, a_copy_that_fails_its_check_is_removed_and_logged) {
    const fs::path logs = dir.path() / "logs";
    log::init(logs, /*console=*/false);
    const fs::path unchecked = backups() / "tdm-2026-10-09-1315.db.unchecked";
    {
        // A b-tree page overwritten, as a failing disk would leave it.
        std::fstream file(unchecked, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(4096);
        const std::string garbage(4096, '\xA5');
        file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    run_background_once();
    log::init({}, false);
    EXPECT_TRUE(fs::is_empty(backups()));
    const std::string log_text = read_file(logs / log::kFileName);
    EXPECT_NE(log_text.find("backup check of " + unchecked.string() + " failed"), std::string::npos) << log_text;
}

// Closing the program while copies wait stops the naming between copies: the one being checked
// is named, the rest wait for the next start.
TEST_F(UncheckedBackups, ending_the_thread_leaves_the_copies_not_yet_begun_for_the_next_start) {
    ASSERT_TRUE(backup::run_automatic_backup(*state, "app close", clock.now(), backup::CopyCheck::later));
    int asked = 0;
    background::periodic_backup_loop(
        *state, [](std::chrono::seconds) { return false; }, [&] { return ++asked > 1; });
    EXPECT_EQ(names_in(backups()),
              (std::vector<std::string>{"tdm-2026-10-09-1315-2.db.unchecked", "tdm-2026-10-09-1315.db"}));
}

// The copy of a close that did not finish its check (the process was killed after its window
// closed) waits for the next start, whose background thread checks it before its own copy.
TEST_F(UncheckedBackups, a_close_copy_left_unchecked_is_checked_first_at_the_next_start) {
    run_background_once();
    advance_ms(5 * 60'000);
    background::on_exit(*state);
    EXPECT_EQ(names_in(backups()),
              (std::vector<std::string>{"tdm-2026-10-09-1315.db", "tdm-2026-10-09-1320.db.unchecked"}));

    advance_ms(3 * 3'600'000);  // two hours on: the next start takes a backup of its own
    restart(StartBackup::on_background_thread);
    EXPECT_EQ(listed(), std::vector<std::string>{"tdm-2026-10-09-1315.db"});
    // Stopped after its first copy: the older one was that copy.
    int asked = 0;
    background::periodic_backup_loop(
        *state, [](std::chrono::seconds) { return false; }, [&] { return ++asked > 1; });
    EXPECT_EQ(names_in(backups()), (std::vector<std::string>{"tdm-2026-10-09-1315.db", "tdm-2026-10-09-1320.db",
                                                             "tdm-2026-10-09-1620.db.unchecked"}));
}

// Where the background thread runs, a start on which the backup falls due answers before any copy
// exists; the thread's first step takes the copy, checks and names it, and the schedule counts it
// once: neither that step run again nor the next check takes another.
TEST_F(UncheckedBackups, a_start_that_leaves_the_copy_to_the_background_answers_before_any_copy) {
    run_background_once();
    advance_ms(3 * 3'600'000);
    restart(StartBackup::on_background_thread);
    EXPECT_EQ(names_in(backups()), std::vector<std::string>{"tdm-2026-10-09-1315.db"});
    sign_in_as(Role::admin);
    EXPECT_EQ(ok("list_backups")["backups"].size(), 1u);

    run_background_once();
    const std::vector<std::string> both{"tdm-2026-10-09-1315.db", "tdm-2026-10-09-1615.db"};
    EXPECT_EQ(names_in(backups()), both);
    EXPECT_EQ(listed(), (std::vector<std::string>{"tdm-2026-10-09-1615.db", "tdm-2026-10-09-1315.db"}));
    EXPECT_EQ(open_db(backups() / "tdm-2026-10-09-1615.db")->query_text("PRAGMA integrity_check").value(), "ok");

    run_background_once();
    auto again = backup::maybe_scheduled_backup(*state, clock.now());
    ASSERT_TRUE(again) << again.error().display();
    EXPECT_FALSE(again->has_value());
    EXPECT_EQ(names_in(backups()), both);
}

// Closing the program interrupts the check running on the background thread: its copy stays
// unchecked (neither removed nor named), and the next start's thread checks and names it.
TEST_F(UncheckedBackups, a_check_the_close_interrupts_leaves_its_copy_for_the_next_start) {
    const fs::path unchecked = backups() / "tdm-2026-10-09-1315.db.unchecked";
    std::int64_t whole = 0;
    {
        // A copy of the same file to learn the page reads of its whole check.
        fs::copy_file(unchecked, dir.path() / "probe.db");
        StopAtRead counting(0);
        ASSERT_TRUE(db::check_backup_copy(dir.path() / "probe.db", 0, counting.token()));
        whole = counting.reads_done();
    }
    {
        StopAtRead closing(whole / 2);
        background::periodic_backup_loop(
            *state, [](std::chrono::seconds) { return false; }, [] { return false; }, closing.token());
        EXPECT_TRUE(closing.token().stop_requested());
    }
    EXPECT_EQ(names_in(backups()), std::vector<std::string>{"tdm-2026-10-09-1315.db.unchecked"});

    restart(StartBackup::on_background_thread);
    run_background_once();
    EXPECT_EQ(names_in(backups()), std::vector<std::string>{"tdm-2026-10-09-1315.db"});
}

}  // namespace
}  // namespace tdm::testing
