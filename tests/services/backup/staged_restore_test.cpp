// The road of a restore: the chosen file is checked (refusals in a fixed order), staged with a
// safety backup and an audit entry, and put in the place of the database at the next start. The
// swap at start must never lose the data, whatever step a crash cuts it off at.
#include <gtest/gtest.h>

#include <fstream>

#include "db/check/backup_copy.h"
#include "db/damaged_file.h"
#include "db/database_file.h"
#include "db/migrations.h"
#include "services/backup/inspect.h"
#include "services/backup/shop_copies.h"
#include "services/backup/staged_restore.h"
#include "startup/open_shop.h"
#include "support/folder_files.h"
#include "support/shop_fixture.h"
#include "util/log.h"

namespace tdm::testing {
namespace {

namespace fs = std::filesystem;

class StagedRestore : public ShopFixture {
protected:
    fs::path data() { return dir.path() / "data"; }

    // A checked copy of the shop's database as it stands, at `path`.
    fs::path backup_to(const fs::path& path) {
        auto written = db::write_backup_copy(backup::shop_source(*state), path);
        EXPECT_TRUE(written) << written.error().display();
        return path;
    }
    void edit(const fs::path& path, const std::string& sql) {
        auto db = db::Db::open(path);
        ASSERT_TRUE(db);
        ASSERT_TRUE((*db)->exec(sql)) << sql;
    }
    void restart() {
        state.reset();
        auto opened = init_app_state(data(), kAppVersion, clock);
        ASSERT_TRUE(opened) << opened.error().display();
        state = std::move(*opened);
    }
    // A database as this program's migrations left it at `version`, before any later one ran.
    fs::path genuine_at_version(const fs::path& path, int version) {
        auto db = db::Db::open(path);
        EXPECT_TRUE(db);
        EXPECT_TRUE((*db)->exec("BEGIN"));
        for (const auto& m : db::embedded_migrations()) {
            if (m.number > version) continue;
            EXPECT_TRUE((*db)->exec(m.sql)) << m.name;
        }
        EXPECT_TRUE((*db)->exec("PRAGMA user_version = " + std::to_string(version) + "; COMMIT"));
        return path;
    }
    static int count_files(const fs::path& folder, const std::string& prefix) {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(folder))
            n += entry.path().filename().string().rfind(prefix, 0) == 0;
        return n;
    }
    std::string shop_name() { return text("SELECT shop_name FROM shop_settings WHERE id = 1").value_or(""); }
    std::string last_action() { return text("SELECT action FROM audit_log ORDER BY id DESC LIMIT 1").value_or(""); }
};

TEST_F(StagedRestore, the_check_refuses_in_order) {
    const fs::path folder = dir.path() / "files";
    fs::create_directories(folder / "a-folder.db");
    { std::ofstream(folder / "text.db") << "not a database at all, just some words of text"; }
    { std::ofstream(folder / "empty.db"); }
    const fs::path sound = backup_to(folder / "sound.db");
    edit(backup_to(folder / "version-0.db"), "PRAGMA user_version = 0");
    edit(backup_to(folder / "four-tables.db"), "DROP TABLE audit_log");
    const std::string newer = "PRAGMA user_version = " + std::to_string(db::kSchemaVersion + 1);
    edit(backup_to(folder / "corrupt-and-newer.db"), newer);
    {
        // A page of a table's own, so that the schema still reads and the check reports the page.
        DamagedFile file(folder / "corrupt-and-newer.db");
        file.put_page(file.pages_of("audit_log").front(), std::string(DamagedFile::kPageSize, '\xff'));
    }
    edit(backup_to(folder / "newer.db"), newer);
    edit(backup_to(folder / "relabelled.db"), "PRAGMA user_version = 1");
    genuine_at_version(folder / "version-1.db", 1);

    struct Case {
        const char* name;
        const char* answer;
    };
    const Case cases[] = {
        {"missing.db", "errors.backupNotFound"},
        {"a-folder.db", "errors.backupNotFound"},
        {"text.db", "errors.backupNotDatabase"},
        {"empty.db", "errors.backupNotDatabase"},
        {"version-0.db", "errors.backupNotDatabase"},
        {"corrupt-and-newer.db", "errors.backupCorrupt"},
        {"newer.db", "errors.backupNewer"},
        {"four-tables.db", "errors.backupNotDatabase"},
        {"relabelled.db", "errors.backupForeign"},
        {"version-1.db", "ok"},
        {"sound.db", "ok"},
    };
    for (const auto& c : cases) {
        auto checked = backup::inspect_backup_file(folder / c.name, state->now());
        EXPECT_EQ(checked ? std::string("ok") : checked.error().detail(), c.answer) << c.name;
    }
    EXPECT_FALSE(fs::exists(folder / "missing.db"));  // a check never creates the file
}

// Each file is a sound copy of the shop with one thing of someone else's in its schema. None may
// be previewed, staged or applied, and the shop must be as it was after the next start.
TEST_F(StagedRestore, a_backup_with_a_foreign_schema_is_refused_before_anything_is_staged) {
    sign_in_as(Role::admin);
    exec("UPDATE shop_settings SET shop_name = 'Current' WHERE id = 1");
    insert("INSERT INTO customers (uuid, name, created_at, updated_at) VALUES ('c-1', 'Kept', ?1, ?1)", now_text());
    const auto customers = count("SELECT COUNT(*) FROM customers");
    struct Case {
        const char* name;
        const char* sql;
    };
    const Case cases[] = {
        {"emptying-trigger.db", "CREATE TRIGGER evil AFTER INSERT ON invoices BEGIN DELETE FROM customers; "
                                "UPDATE invoices SET total_paisa=0; END;"},
        {"audit-trigger.db", "CREATE TRIGGER lock_out BEFORE INSERT ON audit_log BEGIN SELECT RAISE(ABORT, 'x'); END;"},
        {"customers-view.db",
         "PRAGMA foreign_keys = OFF; DROP TABLE customers; CREATE VIEW customers AS SELECT 1 AS id, 'x' AS name"},
        {"invoices-column.db", "ALTER TABLE invoices ADD COLUMN paid_to TEXT"},
        {"extra-index.db", "CREATE INDEX invoices_by_total ON invoices(total_paisa)"},
        {"changed-default.db",
         "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = replace(sql, 'DEFAULT 0', 'DEFAULT 1') "
         "WHERE name = 'invoices'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir.path() / c.name;
        edit(backup_to(path), c.sql);
        EXPECT_EQ(error_key("restore_preview", {{"path", path.string()}}), "errors.backupForeign");
        EXPECT_EQ(error_key("restore_backup", {{"path", path.string()}}), "errors.backupForeign");
        EXPECT_FALSE(fs::exists(data() / "pending-restore.db"));
        EXPECT_FALSE(fs::exists(data() / "pending-restore.json"));
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'restore_requested'"), 0);
    restart();
    EXPECT_EQ(shop_name(), "Current");
    EXPECT_EQ(count("SELECT COUNT(*) FROM customers"), customers);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_schema WHERE name IN ('evil', 'lock_out', 'invoices_by_total')"), 0);
}

// Each file is a copy of the shop with sound pages and the program's own schema, and one kind of
// value in it the program would fail on or misread. None may be previewed or staged, and the same
// damage in the shop itself is what the integrity check reports. Legend: what is damaged, the SQL.
// The index pages get a fixed pattern: random bytes differ from run to run, and some of them end
// the index's check with an error that takes the shop's open transaction with it.
TEST_F(StagedRestore, a_backup_holding_values_the_program_cannot_use_is_refused) {
    sign_in_as(Role::admin);
    for (int i = 0; i < 40; ++i) {
        const std::string n = std::to_string(i);
        insert("INSERT INTO products (uuid, kind, name, code, created_at, updated_at) VALUES (?1, 'stock', ?2, ?3, "
               "'x', 'x')",
               "p-" + n, "Engine oil grade " + n, "OIL-" + n);
        insert("INSERT INTO customers (uuid, name, created_at, updated_at) VALUES (?1, ?2, 'x', 'x')", "c-" + n,
               "Customer number " + n);
    }
    insert("INSERT INTO product_variants (uuid, product_id, is_default, created_at, updated_at) VALUES ('v-1', 1, 1, "
           "'x', 'x')");
    insert("INSERT INTO customer_payments (uuid, customer_id, business_date, amount_paisa, created_at, updated_at) "
           "VALUES ('pay-1', 1, '2026-10-09', 500, 'x', 'x')");
    const fs::path sound = backup_to(dir.path() / "sound.db");
    ASSERT_TRUE(backup::inspect_backup_file(sound, state->now())) << "the undamaged copy must pass";
    struct Case {
        const char* name;
        const char* sql;
    };
    const Case cases[] = {
        {"search-index-bytes.db",
         "UPDATE products_fts_data SET block = CAST(printf('%.*c', length(block), 'x') AS BLOB) WHERE id > 1"},
        {"customer-index-bytes.db",
         "UPDATE customers_fts_data SET block = CAST(printf('%.*c', length(block), 'x') AS BLOB) WHERE id > 1"},
        {"price-as-text.db", "UPDATE product_variants SET retail_price_paisa = 'free'"},
        {"paid-as-real.db", "UPDATE customer_payments SET amount_paisa = 1e300"},
        {"name-as-blob.db", "UPDATE shop_settings SET shop_name = x'41'"},
        {"payment-past-the-bound.db", "UPDATE customer_payments SET amount_paisa = 4611686018427387904"},
        {"price-past-the-bound.db", "UPDATE product_variants SET retail_price_paisa = 4611686018427387904"},
        {"payment-of-no-customer.db", "PRAGMA foreign_keys = OFF; UPDATE customer_payments SET customer_id = 987654"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir.path() / c.name;
        fs::copy_file(sound, path);
        edit(path, c.sql);
        auto quick = db::open_read_only(path);
        ASSERT_TRUE(quick);
        EXPECT_EQ(db::quick_check(**quick)->value_or(""), "ok");  // the pages themselves are sound
        quick->reset();
        EXPECT_EQ(error_key("restore_preview", {{"path", path.string()}}), "errors.backupCorrupt");
        EXPECT_EQ(error_key("restore_backup", {{"path", path.string()}}), "errors.backupCorrupt");
        EXPECT_FALSE(fs::exists(data() / "pending-restore.db"));

        // The shop's foreign keys are on, so its broken reference waits for the commit that never comes.
        exec(std::string("SAVEPOINT damage; PRAGMA defer_foreign_keys = ON; ") + c.sql);
        const Json report = ok("check_integrity");
        exec("ROLLBACK TO damage; RELEASE damage");
        EXPECT_EQ(report["databaseOk"], false);
        EXPECT_NE(report["databaseMessage"], "ok");
    }
    const Json report = ok("check_integrity");
    EXPECT_EQ(report["databaseOk"], true) << report.dump();
}

// A staged copy changed after its request passed the check is refused again at start.
TEST_F(StagedRestore, a_staged_copy_altered_after_the_request_is_refused_at_start) {
    sign_in_as(Role::admin);
    exec("UPDATE shop_settings SET shop_name = 'Current' WHERE id = 1");
    const fs::path chosen = backup_to(dir.path() / "chosen.db");
    ok("restore_backup", {{"path", chosen.string()}});
    edit(data() / "pending-restore.db",
         "CREATE TRIGGER evil AFTER INSERT ON invoices BEGIN DELETE FROM customers; END;");

    restart();
    EXPECT_EQ(shop_name(), "Current");
    EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_schema WHERE name = 'evil'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'restore_db'"), 0);
    EXPECT_TRUE(fs::exists(data() / "pending-restore.invalid.db"));
    EXPECT_FALSE(fs::exists(data() / "pending-restore.db"));
}

// A backup made at any schema version this program has had is restored and brought forward.
TEST_F(StagedRestore, a_genuine_backup_of_every_schema_version_is_restored) {
    for (int version = 1; version <= db::kSchemaVersion; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        const fs::path path = genuine_at_version(dir.path() / ("version-" + std::to_string(version) + ".db"), version);
        auto checked = backup::inspect_backup_file(path, state->now());
        ASSERT_TRUE(checked) << checked.error().display();
        EXPECT_EQ(checked->schemaVersion, version);
        sign_in_as(Role::admin);
        ok("restore_backup", {{"path", path.string()}});
        restart();
        EXPECT_EQ(count("PRAGMA user_version"), db::kSchemaVersion);
        EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'restore_db'"), 1);
    }
}

TEST_F(StagedRestore, a_restore_is_applied_at_the_next_start_and_audited) {
    sign_in_as(Role::admin);
    exec("UPDATE shop_settings SET shop_name = 'As backed up' WHERE id = 1");
    const fs::path chosen = backup_to(dir.path() / "chosen.db");
    exec("UPDATE shop_settings SET shop_name = 'Changed later' WHERE id = 1");

    Json preview = ok("restore_backup", {{"path", chosen.string()}});
    EXPECT_EQ(preview["shopName"], "As backed up");
    EXPECT_EQ(last_action(), "restore_requested");
    EXPECT_TRUE(fs::exists(data() / "pending-restore.db"));
    std::ifstream marker_file(data() / "pending-restore.json");
    std::string marker((std::istreambuf_iterator<char>(marker_file)), std::istreambuf_iterator<char>());
    auto safety = parse_json_strict(marker).value.value()["safety_backup"].get<std::string>();
    EXPECT_TRUE(fs::exists(safety)) << safety;
    EXPECT_EQ(fs::path(safety).filename().string().rfind("safety-", 0), 0u);

    restart();
    EXPECT_EQ(shop_name(), "As backed up");
    EXPECT_EQ(last_action(), "restore_db");
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'restore_requested'"), 0);
    auto after = parse_json_strict(text("SELECT after_json FROM audit_log ORDER BY id DESC LIMIT 1").value_or(""));
    ASSERT_TRUE(after.value);
    EXPECT_EQ((*after.value)["source"], chosen.string());
    EXPECT_EQ((*after.value)["safetyBackup"], safety);
    EXPECT_FALSE(fs::exists(data() / "pending-restore.db"));
    EXPECT_FALSE(fs::exists(data() / "pending-restore.json"));
}

// The restore writes a safety copy of its own, and the folder keeps ten: the oldest of ten kept
// safety copies, chosen, must be staged before that pruning would take it.
TEST_F(StagedRestore, the_oldest_of_ten_kept_safety_copies_is_restored) {
    sign_in_as(Role::admin);
    const fs::path backups = data() / "backups";
    fs::create_directories(backups);
    exec("UPDATE shop_settings SET shop_name = 'Oldest copy' WHERE id = 1");
    const fs::path oldest = backup_to(backups / "safety-2025-01-01-0900.db");
    exec("UPDATE shop_settings SET shop_name = 'Newer copy' WHERE id = 1");
    for (int day = 2; day <= 10; ++day) {
        backup_to(backups / ("safety-2025-01-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "-0900.db"));
    }
    exec("UPDATE shop_settings SET shop_name = 'Current' WHERE id = 1");
    EXPECT_EQ(ok("restore_preview", {{"path", oldest.string()}})["shopName"], "Oldest copy");

    EXPECT_EQ(ok("restore_backup", {{"path", oldest.string()}})["shopName"], "Oldest copy");
    EXPECT_EQ(count_files(backups, "safety-"), 10) << "the folder is still pruned to ten";

    restart();
    EXPECT_EQ(shop_name(), "Oldest copy");
    EXPECT_EQ(last_action(), "restore_db");
}

TEST_F(StagedRestore, an_invalid_staged_copy_is_set_aside_and_the_data_kept) {
    exec("UPDATE shop_settings SET shop_name = 'Current' WHERE id = 1");
    { std::ofstream(data() / "pending-restore.db") << "half a copy"; }
    { std::ofstream(data() / "pending-restore.json") << "{}"; }
    const auto entries = count("SELECT COUNT(*) FROM audit_log");

    restart();
    EXPECT_EQ(shop_name(), "Current");
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'restore_db'"), 0);
    EXPECT_GE(count("SELECT COUNT(*) FROM audit_log"), entries);
    EXPECT_TRUE(fs::exists(data() / "pending-restore.invalid.db"));
    EXPECT_FALSE(fs::exists(data() / "pending-restore.db"));
    EXPECT_FALSE(fs::exists(data() / "pending-restore.json"));
}

// A staged copy cut short on disk is set aside at the start, and the status the sign-in screen
// reads says so, with the chosen backup's name, at every start until it is dismissed; then never
// again. A restore applied later makes an unread notice out of date.
TEST_F(StagedRestore, a_restore_set_aside_at_start_is_told_until_dismissed) {
    sign_in_as(Role::admin);
    exec("UPDATE shop_settings SET shop_name = 'Current' WHERE id = 1");
    const fs::path chosen = backup_to(dir.path() / "chosen.db");
    const auto stage_cut_short = [&] {
        ok("restore_backup", {{"path", chosen.string()}});
        EXPECT_EQ(ok("app_status")["restoreSetAside"], nullptr) << "staged, not yet tried";
        fs::resize_file(data() / "pending-restore.db", fs::file_size(data() / "pending-restore.db") / 2);
        restart();
    };
    const Json told = {{"backupName", "chosen.db"}, {"keptAs", "pending-restore.invalid.db"}};

    stage_cut_short();
    EXPECT_EQ(shop_name(), "Current");
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'restore_db'"), 0);
    EXPECT_TRUE(fs::exists(data() / "pending-restore.invalid.db"));
    EXPECT_EQ(ok("app_status")["restoreSetAside"], told);
    restart();
    EXPECT_EQ(ok("app_status")["restoreSetAside"], told);
    ok("dismiss_restore_notice");  // from the sign-in screen: no one is signed in after a restart
    EXPECT_EQ(ok("app_status")["restoreSetAside"], nullptr);
    restart();
    EXPECT_EQ(ok("app_status")["restoreSetAside"], nullptr);
    EXPECT_TRUE(fs::exists(data() / "pending-restore.invalid.db")) << "kept for a look";

    sign_in_as(Role::admin);
    stage_cut_short();
    EXPECT_EQ(ok("app_status")["restoreSetAside"], told);
    sign_in_as(Role::admin);
    ok("restore_backup", {{"path", chosen.string()}});
    restart();
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'restore_db'"), 1);
    EXPECT_EQ(ok("app_status")["restoreSetAside"], nullptr);
}

// A request answered ok whose staged copy is gone before the restart (a cleaner, a hand, a disk
// that lost it) is told as a restore set aside, with no copy named, logged, and dropped once noted:
// it used to stay for ever, untold, with nothing in the log.
TEST_F(StagedRestore, a_staged_copy_gone_before_the_start_is_told_and_its_request_dropped) {
    const fs::path logs = dir.path() / "logs";
    log::init(logs, /*console=*/false);
    sign_in_as(Role::admin);
    exec("UPDATE shop_settings SET shop_name = 'Current' WHERE id = 1");
    const fs::path chosen = backup_to(dir.path() / "chosen.db");
    ok("restore_backup", {{"path", chosen.string()}});
    fs::remove(data() / "pending-restore.db");

    restart();
    log::init({}, false);
    EXPECT_EQ(shop_name(), "Current");
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'restore_db'"), 0);
    EXPECT_FALSE(fs::exists(data() / "pending-restore.json")) << "the request is dropped once noted";
    const Json told = {{"backupName", "chosen.db"}, {"keptAs", ""}};
    EXPECT_EQ(ok("app_status")["restoreSetAside"], told);
    const std::string log_text = read_file(logs / log::kFileName);
    EXPECT_NE(log_text.find("the staged copy of the restore from " + chosen.string() + " is gone; nothing was changed"),
              std::string::npos)
        << log_text;

    restart();
    EXPECT_EQ(ok("app_status")["restoreSetAside"], told) << "told at every start until dismissed";
    ok("dismiss_restore_notice");
    EXPECT_EQ(ok("app_status")["restoreSetAside"], nullptr);
    restart();
    EXPECT_EQ(ok("app_status")["restoreSetAside"], nullptr);

    // A copy set aside later is told as such, not as gone; a request without a copy after it is told
    // in its place.
    sign_in_as(Role::admin);
    ok("restore_backup", {{"path", chosen.string()}});
    fs::resize_file(data() / "pending-restore.db", fs::file_size(data() / "pending-restore.db") / 2);
    restart();
    EXPECT_EQ(ok("app_status")["restoreSetAside"],
              (Json{{"backupName", "chosen.db"}, {"keptAs", "pending-restore.invalid.db"}}));
    sign_in_as(Role::admin);
    ok("restore_backup", {{"path", chosen.string()}});
    fs::remove(data() / "pending-restore.db");
    restart();
    EXPECT_EQ(ok("app_status")["restoreSetAside"], told);
}

// A connection that leaves its write-ahead log as it is when it closes, as after a power cut.
std::unique_ptr<db::Db> open_without_checkpoint(const fs::path& path) {
    auto db = db::Db::open(path);
    EXPECT_TRUE(db) << db.error().display();
    sqlite3_db_config((*db)->handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return std::move(*db);
}

// A power cut modelled by the swap's file operations: after `allowed` of them the next one throws,
// leaving the files exactly as a crash would. The next start then runs with the real operations.
struct Crash {};
db::SwapFiles crashing_after(int allowed, int& done) {
    const auto& real = db::real_swap_files();
    return {[&real, allowed, &done](const fs::path& from, const fs::path& to, std::error_code& ec) {
                if (done++ == allowed) throw Crash{};
                real.rename(from, to, ec);
            },
            [&real, allowed, &done](const fs::path& path, std::error_code& ec) {
                if (done++ == allowed) throw Crash{};
                real.remove(path, ec);
            }};
}

// The live database holds sales committed only to its write-ahead log; the staged copy holds the
// restored data. Cut off at each step, the next start must end with the restored data in place and
// nothing left aside, and before the new file is in place the logged sales must still be there.
TEST_F(StagedRestore, the_data_survives_a_crash_between_every_step_of_the_swap) {
    exec("UPDATE shop_settings SET shop_name = 'Restored' WHERE id = 1");
    const fs::path restored = backup_to(dir.path() / "restored.db");
    state.reset();

    bool finished = false;
    for (int allowed = 0; !finished; ++allowed) {
        SCOPED_TRACE("crash after " + std::to_string(allowed) + " file operations");
        ASSERT_LT(allowed, 20);
        fs::remove_all(data());
        fs::create_directories(data());
        fs::copy_file(restored, data() / "tdm.db");
        {
            auto live = open_without_checkpoint(data() / "tdm.db");
            ASSERT_TRUE(live->exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; "
                                   "UPDATE shop_settings SET shop_name = 'Logged sale' WHERE id = 1"));
        }
        ASSERT_GT(fs::file_size(data() / "tdm.db-wal"), 0u);
        fs::copy_file(restored, data() / "pending-restore.db");
        {
            std::ofstream(data() / "pending-restore.json")
                << wire::write(backup::RestoreMarker{restored.string(), 1, "2026-10-09T10:00:00Z", ""}).dump();
        }

        int done = 0;
        try {
            auto applied = backup::apply_pending_restore(data(), clock.now(), crashing_after(allowed, done));
            ASSERT_TRUE(applied) << applied.error().display();
            finished = true;
        } catch (const Crash&) {
            // Until the staged copy has been moved in, the next start finds the live database with its
            // logged sale where it was.
            if (fs::exists(data() / "pending-restore.db")) {
                ASSERT_TRUE(db::recover_interrupted_swap(data() / "tdm.db"));
                EXPECT_EQ(open_without_checkpoint(data() / "tdm.db")
                              ->query_text("SELECT shop_name FROM shop_settings")
                              .value()
                              .value_or(""),
                          "Logged sale");
            }
        }
        auto opened = init_app_state(data(), kAppVersion, clock);
        ASSERT_TRUE(opened) << opened.error().display();
        state = std::move(*opened);
        EXPECT_EQ(shop_name(), "Restored");
        EXPECT_EQ(count(
                      "SELECT COUNT(*) FROM audit_log WHERE action = 'restore_db' AND after_json LIKE '%restored.db%'"),
                  1)
            << "recorded with its request";
        EXPECT_EQ(ok("app_status")["restoreSetAside"], nullptr) << "an applied restore is never told as gone";
        state.reset();
        for (const auto& e : fs::directory_iterator(data())) {
            EXPECT_EQ(e.path().filename().string().find("before-restore"), std::string::npos) << e.path();
        }
        EXPECT_FALSE(fs::exists(data() / "pending-restore.db"));
    }
}

}  // namespace
}  // namespace tdm::testing
