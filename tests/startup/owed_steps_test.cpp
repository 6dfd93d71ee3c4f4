// What a start owes a file brought in from elsewhere (a staged restore: its record, the whole shop's
// reminders marked, its kept tables compared; a migration: its kept tables compared) is done by
// whichever start comes next until it has committed. The applying start is killed at every moment
// of its work, in process (a disk that dies at each counted write, rename or sync in turn, leaving
// the files as a killed process leaves them) and as a real process killed with SIGKILL at
// increasing delays after its swap; the start after it must find the restore finished whole and
// done once.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "db/check/kept_copies.h"
#include "db/migrations.h"
#include "powercut/power_cut_disk.h"
#include "services/reports/report_shop.h"
#include "startup/open_shop.h"
#include "support/child_process.h"

namespace tdm::testing {
namespace {

namespace fs = std::filesystem;

// A backup whose kept tables no longer agree with its rows and whose reminder schedule claims to
// be up to date: the start must make the first again and mark the second for a rebuild.
constexpr const char* kDriftedCopies =
    "UPDATE stock_figures SET low_stock = low_stock + 3; "
    "UPDATE sales_line_days SET line_total_paisa = line_total_paisa * 10; "
    "INSERT INTO products_without_variants (product_id) SELECT MIN(product_id) FROM product_variants; "
    "DELETE FROM reminder_pending";
const std::vector<std::string> kDriftedTables = {"stock_figures", "sales_line_days", "products_without_variants"};

class OwedSteps : public ReportShop {
protected:
    void SetUp() override {
        // Before the first database is opened, so that every connection goes through the test disk.
        PowerCutDisk::install_vfs();
        ReportShop::SetUp();
    }

    fs::path data() { return dir.path() / "data"; }

    void alter(const fs::path& file, const std::string& sql) {
        auto db = db::Db::open(file);
        ASSERT_TRUE(db);
        ASSERT_TRUE((*db)->exec(sql)) << sql;
    }

    // The data folder as the restart after restore_backup finds it: the shop's own file, and staged
    // beside it, with its marker, a backup of two years of sales whose kept tables drifted.
    fs::path staged_restore() {
        const auto oil = product("Engine oil");
        const auto variant =
            insert("INSERT INTO product_variants (uuid, product_id, is_default, cost_paisa, created_at, updated_at) "
                   "VALUES (?1, ?2, 1, 150, ?3, ?3)",
                   uuid(), oil, now_text());
        insert("INSERT INTO stock_levels (variant_id, warehouse_id, qty_milli, updated_at) VALUES (?1, 1, 2000, ?2)",
               variant, now_text());
        exec("UPDATE products SET reorder_point_milli = 5000 WHERE id = " + std::to_string(oil));
        product("Gift wrap");
        for (const char* day : {"2025-12-30", "2026-10-08"}) {
            line(invoice(day, {.total = 250}),
                 {.product = oil, .qty = 1000, .unit = 250, .lineTotal = 250, .cost = 150});
        }
        exec("UPDATE shop_settings SET shop_name = 'As backed up' WHERE id = 1");
        const fs::path chosen = dir.path() / "chosen.db";
        fs::copy_file(ok("backup_now").get<std::string>(), chosen);
        alter(chosen, kDriftedCopies);
        exec("UPDATE shop_settings SET shop_name = 'Changed later' WHERE id = 1");
        ok("restore_backup", {{"path", chosen.string()}});
        state.reset();
        fs::remove_all(data() / "backups");  // the backup and the safety copy: no start reads them
        return keep_as_template();
    }

    // A shop file an older version wrote (this program's own schema at version 16) whose stock
    // figures drifted.
    fs::path older_shop() {
        state.reset();
        fs::remove_all(data());
        fs::create_directories(data());
        auto db = db::Db::open(data() / kDatabaseFileName);
        EXPECT_TRUE(db);
        EXPECT_TRUE((*db)->exec("BEGIN"));
        for (const auto& m : db::embedded_migrations()) {
            if (m.number > 16) continue;
            EXPECT_TRUE((*db)->exec(m.sql)) << m.name;
        }
        EXPECT_TRUE((*db)->exec("PRAGMA user_version = 16; UPDATE stock_figures SET low_stock = 5; COMMIT"));
        db->reset();
        return keep_as_template();
    }

    fs::path keep_as_template() {
        const fs::path kept = dir.path() / "template";
        fs::copy(data(), kept, fs::copy_options::recursive);
        return kept;
    }

    // A fresh copy of `from` to start on.
    fs::path copy_of(const fs::path& from) {
        const fs::path folder = dir.path() / "run";
        fs::remove_all(folder);
        fs::copy(from, folder, fs::copy_options::recursive);
        return folder;
    }

    // A start as the window makes it: nothing after the steps a file owes but the clock mark, so
    // that the reminders' mark is still there for the next start to show.
    Result<std::unique_ptr<AppState>> start(const fs::path& folder) {
        return init_app_state(folder, kAppVersion, clock, StartBackup::on_background_thread,
                              StartCatchUp::beside_first_answer);
    }

    // Starts on `folder` with a disk that dies at its `cut_after`th counted operation; answers
    // whether it died before the start was over.
    bool start_cut_off(const fs::path& folder, std::uint64_t cut_after) {
        PowerCutDisk disk(cut_after);
        { auto opened = start(folder); }
        return disk.dead();
    }

    // Starts on a fresh copy of `prepared` killed at each counted operation in turn, and runs
    // `check` on the start after each; ends with the first start no kill reached.
    template <typename Check>
    void kill_at_every_operation(const fs::path& prepared, Check check) {
        bool finished = false;
        for (std::uint64_t cut_after = 1; !finished; ++cut_after) {
            SCOPED_TRACE("killed at operation " + std::to_string(cut_after));
            ASSERT_LT(cut_after, 2000u);
            const fs::path folder = copy_of(prepared);
            finished = !start_cut_off(folder, cut_after);
            start_again(folder);
            ASSERT_FALSE(HasFatalFailure());
            check(folder);
            state.reset();
        }
    }

    void start_again(const fs::path& folder) {
        auto opened = start(folder);
        ASSERT_TRUE(opened) << opened.error().display();
        state = std::move(*opened);
    }

    std::vector<std::string> stale_tables() { return db::stale_kept_tables(*state->lock_db()).value(); }

    Json after_of(const std::string& action) {
        auto parsed =
            parse_json_strict(text("SELECT after_json FROM audit_log WHERE action = ?1", action).value_or(""));
        return parsed.value.value_or(Json());
    }

    // What the start after the applying one finds, wherever that one was cut off.
    void expect_restore_finished(const fs::path& folder) {
        EXPECT_EQ(text("SELECT shop_name FROM shop_settings").value_or(""), "As backed up");
        EXPECT_EQ(stale_tables(), std::vector<std::string>());
        EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'restore_db'"), 1);
        EXPECT_EQ(after_of("restore_db")["source"], (dir.path() / "chosen.db").string());
        EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'kept_copies_rebuilt'"), 1);
        EXPECT_EQ(after_of("kept_copies_rebuilt"), Json({{"tables", kDriftedTables}}));
        EXPECT_EQ(count("SELECT COUNT(*) FROM reminder_pending WHERE customer_id = 0"), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM app_meta WHERE key LIKE 'owed%'"), 0);
        for (const char* gone : {"pending-restore.db", "pending-restore.db-journal", "pending-restore.invalid.db"}) {
            EXPECT_FALSE(fs::exists(folder / gone)) << gone;
        }
    }
};

TEST_F(OwedSteps, a_restore_is_finished_by_the_next_start_wherever_the_applying_start_was_killed) {
    kill_at_every_operation(staged_restore(), [&](const fs::path& folder) { expect_restore_finished(folder); });
}

TEST_F(OwedSteps, a_migrated_files_kept_tables_are_compared_by_the_next_start_wherever_the_migrating_start_was_killed) {
    kill_at_every_operation(older_shop(), [&](const fs::path&) {
        EXPECT_EQ(count("PRAGMA user_version"), db::kSchemaVersion);
        EXPECT_EQ(stale_tables(), std::vector<std::string>());
        EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'kept_copies_rebuilt'"), 1);
        EXPECT_EQ(after_of("kept_copies_rebuilt"), Json({{"tables", {"stock_figures"}}}));
        EXPECT_EQ(count("SELECT COUNT(*) FROM app_meta WHERE key LIKE 'owed%'"), 0);
    });
}

// The kill of a real process: the script runner applies the staged copy, is killed with SIGKILL
// a few milliseconds later, then more each time, until one run answered before its kill.
TEST_F(OwedSteps, a_restore_is_finished_by_the_next_start_after_a_real_kill_at_increasing_delays) {
    const fs::path prepared = staged_restore();
    const fs::path input = dir.path() / "lines";
    {
        std::ofstream out(input, std::ios::binary);
        out << R"({"clock": "2026-10-09T08:15:00.000Z"})"
            << "\n"
            << R"({"cmd": "app_status"})"
            << "\n";
    }
    bool answered = false;
    for (int delay_ms = 0; !answered; delay_ms = delay_ms * 2 + 1) {
        SCOPED_TRACE("killed " + std::to_string(delay_ms) + " ms after the swap");
        ASSERT_LT(delay_ms, 60'000) << "the start never answered";
        const fs::path folder = copy_of(prepared);
        ChildProcess script({"/bin/sh", "-c", "exec \"$0\" --data \"$1\" < \"$2\"", TDM_SCRIPT_PATH, folder.string(),
                             input.string()},
                            {});
        // Until the staged copy has been moved into place (or the runner has ended); a minute at most.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (fs::exists(folder / "pending-restore.db") && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        ASSERT_FALSE(fs::exists(folder / "pending-restore.db")) << "the staged copy was never applied";
        // The delay is the moment of the kill, swept; no outcome is waited for.
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
        script.kill_now();
        for (std::string line = script.read_line(); !line.empty(); line = script.read_line()) {
            answered = answered || line.find("setupComplete") != std::string::npos;
        }
        start_again(folder);
        expect_restore_finished(folder);
        state.reset();
    }
}

}  // namespace
}  // namespace tdm::testing
