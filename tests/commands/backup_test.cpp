// The backup commands as the backup screen calls them: backups and copies with their names, the
// settings with their audit entry, the scheduled and automatic backups with the mirror, the
// restore preview's figures and the support folder.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>

#include <csignal>
#include <fstream>
#include <latch>
#include <set>
#include <thread>

#include "db/damaged_file.h"
#include "db/migrations.h"
#include "services/background.h"
#include "services/backup/backup_files.h"
#include "services/backup/schedule.h"
#include "support/folder_files.h"
#include "support/shop_fixture.h"
#include "util/log.h"

namespace tdm::testing {
namespace {

namespace fs = std::filesystem;

// The shop runs in Asia/Karachi (UTC+5); the fixture's start already wrote its start-up backup.
class BackupCommands : public ShopFixture {
protected:
    void SetUp() override {
        ShopFixture::SetUp();
        fs::remove_all(backups());
        fs::create_directories(chosen());
    }
    fs::path backups() { return dir.path() / "data" / "backups"; }
    fs::path chosen() { return dir.path() / "usb"; }
    std::string file_name(const Json& path) { return fs::path(path.get<std::string>()).filename().string(); }
    void set_local_time(std::string local) {  // "2026-10-09 10:00" in Karachi, UTC+5
        local[10] = 'T';
        clock.freeze(parse_instant(local + ":00.000Z").value() - 5 * 3600 * 1000);
    }
    void set_setting(const std::string& sql) { exec("UPDATE shop_settings SET " + sql + " WHERE id = 1"); }
};

TEST_F(BackupCommands, backups_in_one_minute_are_numbered_and_listed_newest_first) {
    sign_in_as(Role::admin);
    EXPECT_EQ(file_name(ok("backup_now")), "tdm-2026-10-09-1315.db");
    const fs::path second = ok("backup_now").get<std::string>();
    EXPECT_EQ(second.filename(), "tdm-2026-10-09-1315-2.db");
    // A backup holds the PIN hashes: only the shop's own account may read it.
    EXPECT_EQ(fs::status(backups()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(second).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    Json overview = ok("list_backups");
    EXPECT_EQ(overview["folder"], backups().string());
    ASSERT_EQ(overview["backups"].size(), 2u);
    EXPECT_EQ(overview["backups"][0]["fileName"], "tdm-2026-10-09-1315-2.db") << "the later copy of the minute";
    EXPECT_EQ(overview["backups"][1]["fileName"], "tdm-2026-10-09-1315.db");
    EXPECT_EQ(overview["backups"][1]["kind"], "auto");
    EXPECT_EQ(overview["backups"][1]["takenAt"], "2026-10-09 13:15");
    EXPECT_EQ(overview["autoBackupEnabled"], true);
    EXPECT_EQ(overview["secondFolder"], "");
}

TEST_F(BackupCommands, a_copy_into_a_chosen_folder_is_named_after_the_shop) {
    sign_in_as(Role::cashier);
    struct Case {
        const char* shop_name;
        const char* file;
    };
    const Case cases[] = {
        {"Ali's Auto & Tyres", "tdm-Ali-s-Auto---Tyres-2026-10-09-1315.db"},
        {"  My Shop  ", "tdm-My-Shop-2026-10-09-1315.db"},
        {"---", "tdm-2026-10-09-1315.db"},
        {"\u0639\u0644\u06cc", "tdm-2026-10-09-1315-2.db"},  // Urdu letters only; the name above is taken
        {"Ali's Auto & Tyres", "tdm-Ali-s-Auto---Tyres-2026-10-09-1315-2.db"},
    };
    for (const auto& c : cases) {
        insert("UPDATE shop_settings SET shop_name = ?1 WHERE id = 1", std::string(c.shop_name));
        EXPECT_EQ(file_name(ok("backup_to_folder", {{"folder", chosen().string()}})), c.file) << c.shop_name;
    }
    EXPECT_EQ(error_key("backup_to_folder", {{"folder", (dir.path() / "unplugged").string()}}), "errors.backupFolder");
    EXPECT_FALSE(fs::exists(backups()));  // a copy elsewhere is no backup of the folder
}

// A copy to a folder writes only a new regular file of its own: a name held by a link (even one
// pointing nowhere) or a FIFO is passed over and left as it was, and a path with a NUL is refused
// with nothing written.
TEST_F(BackupCommands, a_copy_into_a_folder_never_writes_through_what_is_not_a_regular_file) {
    using namespace std::string_literals;
    sign_in_as(Role::cashier);
    set_setting("shop_name = 'Shop'");
    const fs::path linked = chosen() / "tdm-Shop-2026-10-09-1315.db";
    const fs::path piped = chosen() / "tdm-Shop-2026-10-09-1315-2.db";
    const fs::path pointed = dir.path() / "pointed-to.db";
    fs::create_symlink(pointed, linked);
    ASSERT_EQ(::mkfifo(piped.c_str(), 0600), 0);
    EXPECT_EQ(file_name(ok("backup_to_folder", {{"folder", chosen().string()}})), "tdm-Shop-2026-10-09-1315-3.db");
    EXPECT_TRUE(fs::is_symlink(linked));
    EXPECT_FALSE(fs::exists(pointed));
    EXPECT_TRUE(fs::is_fifo(piped));

    const fs::path cut = dir.path() / "cut";
    fs::create_directories(cut);
    EXPECT_EQ(error_key("backup_to_folder", {{"folder", cut.string() + "\0/more"s}}), "errors.exportFailed");
    EXPECT_TRUE(fs::is_empty(cut));
}

TEST_F(BackupCommands, settings_are_trimmed_checked_and_audited) {
    sign_in_as(Role::admin);
    const fs::path a_file = dir.path() / "a-file";
    { std::ofstream(a_file) << "x"; }
    for (const fs::path& bad : {a_file, dir.path() / "missing"}) {
        EXPECT_EQ(error_key("save_backup_settings",
                            {{"input", {{"autoBackupEnabled", false}, {"backupFolder", bad.string()}}}}),
                  "errors.backupFolder");
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'settings_change'"), 0);

    Json saved = ok("save_backup_settings",
                    {{"input", {{"autoBackupEnabled", false}, {"backupFolder", "  " + chosen().string() + " "}}}});
    EXPECT_EQ(saved["autoBackupEnabled"], false);
    EXPECT_EQ(saved["secondFolder"], chosen().string());
    ok("save_backup_settings", {{"input", {{"autoBackupEnabled", true}, {"backupFolder", "   "}}}});
    EXPECT_EQ(text("SELECT backup_folder FROM shop_settings WHERE id = 1"), "");
    EXPECT_EQ(text("SELECT before_json || ' ' || after_json FROM audit_log WHERE action = 'settings_change' "
                   "AND entity = 'settings' AND entity_id = 'backup' ORDER BY id DESC LIMIT 1"),
              "{\"autoBackupEnabled\":false,\"backupFolder\":\"" + chosen().string() +
                  "\"} {\"autoBackupEnabled\":true,\"backupFolder\":\"\"}");
}

// The schedule keeps its memory in the file names: two hours after the newest backup, or the
// first check of a new business day, writes the next one.
TEST_F(BackupCommands, the_scheduled_check_writes_when_a_backup_is_due) {
    struct Step {
        const char* local_now;
        bool writes;
    };
    set_setting("business_day_start_hour = 0");
    const Step steps[] =
        {
            {"2026-10-09 10:00", true}, {"2026-10-09 11:50", false}, {"2026-10-09 12:00", true},
            {"2026-10-09 23:30", true}, {"2026-10-10 00:05", true},  {"2026-10-10 00:30", false},
            {"2026-10-09 22:00", true},  // the clock went back: the newest backup is in the future
        };
    for (const auto& s : steps) {
        set_local_time(s.local_now);
        auto written = backup::maybe_scheduled_backup(*state, clock.now());
        ASSERT_TRUE(written) << written.error().display();
        EXPECT_EQ(written->has_value(), s.writes) << s.local_now;
    }
    set_setting("auto_backup_enabled = 0");
    set_local_time("2026-10-11 09:00");
    EXPECT_FALSE(backup::maybe_scheduled_backup(*state, clock.now()).value().has_value());
    EXPECT_FALSE(backup::run_automatic_backup(*state, "app close", clock.now()).value().has_value());
}

TEST_F(BackupCommands, an_automatic_backup_is_mirrored_and_a_failed_mirror_is_only_logged) {
    const fs::path logs = dir.path() / "logs";
    log::init(logs, /*console=*/false);
    set_setting("shop_name = 'Ali Autos', backup_folder = ' " + chosen().string() + " '");
    auto written = backup::run_automatic_backup(*state, "scheduled", clock.now());
    ASSERT_TRUE(written && *written);
    EXPECT_EQ(names_in(chosen()), std::vector<std::string>{"tdm-Ali-Autos-2026-10-09-1315.db"});

    set_setting("backup_folder = '" + (dir.path() / "unplugged").string() + "'");
    written = backup::run_automatic_backup(*state, "app close", clock.now());
    log::init({}, false);
    ASSERT_TRUE(written && *written);
    EXPECT_EQ(names_in(backups()), (std::vector<std::string>{"tdm-2026-10-09-1315-2.db", "tdm-2026-10-09-1315.db"}));
    const std::string log_text = read_file(logs / log::kFileName);
    EXPECT_NE(log_text.find("could not mirror backup to " + (dir.path() / "unplugged").string() +
                            ": validation: errors.backupFolder"),
              std::string::npos)
        << log_text;
    EXPECT_NE(log_text.find("automatic backup (app close) written to"), std::string::npos);
}

// The second folder is checked each time a copy goes into it, as when it was saved: one replaced
// since by a link into the data folder or the backups folder gets no copy there, the warning says
// why, and the automatic backup itself stands.
TEST_F(BackupCommands, a_second_folder_replaced_by_a_link_into_the_shops_folders_gets_no_copy) {
    const fs::path logs = dir.path() / "logs";
    const fs::path mirror = dir.path() / "mirror";
    fs::create_directories(mirror);
    set_setting("backup_folder = '" + mirror.string() + "'");
    fs::create_directories(backups());
    for (const fs::path& inside : {dir.path() / "data", backups()}) {
        SCOPED_TRACE(inside.string());
        fs::remove_all(mirror);
        fs::create_directory_symlink(inside, mirror);
        const auto before = names_in(dir.path() / "data");
        log::init(logs, /*console=*/false);
        auto written = backup::run_automatic_backup(*state, "scheduled", clock.now());
        log::init({}, false);
        ASSERT_TRUE(written && *written) << (written ? "" : written.error().display());
        EXPECT_EQ(names_in(dir.path() / "data"), before);
        EXPECT_EQ(names_in(backups()).size(), inside == backups() ? 2u : 1u);
        EXPECT_NE(read_file(logs / log::kFileName)
                      .find("could not mirror backup to " + mirror.string() + ": validation: errors.exportShopFile"),
                  std::string::npos);
    }
}

// Names in the backups folder that are no regular file (a link pointing nowhere, a FIFO, a folder)
// never turn the backup commands' answers into faults: the overview lists the rest, a backup is
// written and pruned as always, and those names stay as they were.
TEST_F(BackupCommands, the_backup_commands_answer_their_own_work_beside_names_that_are_no_files) {
    sign_in_as(Role::admin);
    fs::create_directories(backups());
    fs::create_symlink(dir.path() / "nowhere.db", backups() / "tdm-2026-01-01-0100.db");
    ASSERT_EQ(::mkfifo((backups() / "tdm-2026-01-01-0200.db").c_str(), 0600), 0);
    fs::create_directory(backups() / "tdm-2026-01-01-0300.db");
    EXPECT_EQ(ok("list_backups")["backups"], Json::array());
    for (int i = 0; i < 6; ++i) ok("backup_now");
    const Json listed = ok("list_backups")["backups"];
    ASSERT_EQ(listed.size(), 5u) << listed.dump() << ": the newest five of one day stay";
    EXPECT_EQ(listed[0]["fileName"], "tdm-2026-10-09-1315-6.db");
    EXPECT_EQ(listed[4]["fileName"], "tdm-2026-10-09-1315-2.db");
    EXPECT_TRUE(fs::is_symlink(backups() / "tdm-2026-01-01-0100.db"));
    EXPECT_TRUE(fs::is_fifo(backups() / "tdm-2026-01-01-0200.db"));
    EXPECT_TRUE(fs::is_directory(backups() / "tdm-2026-01-01-0300.db"));
}

// Backups asked for at the same moment, with the schedule's own copy taken and checked beside them
// (all in one minute): each answers with a sound backup of its own, every one listed, none replaced
// and no temporary file left.
TEST_F(BackupCommands, backups_at_the_same_moment_each_end_in_a_sound_listed_copy_of_their_own) {
    sign_in_as(Role::cashier);
    constexpr int kAtOnce = 4;  // with the schedule's, the newest five of one day: the prune keeps all
    std::vector<commands::Reply> replies(kAtOnce);
    Result<std::optional<fs::path>> automatic = std::optional<fs::path>();
    {
        std::latch start(kAtOnce + 1);
        std::vector<std::jthread> threads;
        for (int i = 0; i < kAtOnce; ++i) {
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                replies[i] = run("backup_now");
            });
        }
        threads.emplace_back([&] {
            start.arrive_and_wait();
            automatic = backup::run_automatic_backup(*state, "scheduled", clock.now(), backup::CopyCheck::later);
            background::check_waiting_backups(*state);
        });
    }
    ASSERT_TRUE(automatic && *automatic) << (automatic ? "" : automatic.error().display());
    std::set<std::string> answered;
    for (const auto& reply : replies) {
        ASSERT_EQ(reply.outcome, commands::Outcome::ok) << reply.body.dump();
        answered.insert(reply.body.get<std::string>());
    }
    EXPECT_EQ(answered.size(), std::size_t{kAtOnce});
    EXPECT_EQ(names_in(backups()).size(), std::size_t{kAtOnce + 1}) << "no temporary or unchecked file left";
    std::set<std::string> listed;
    const auto list = backup::list_backup_files(backups()).value();
    for (const auto& b : list) listed.insert(b.path);
    EXPECT_EQ(listed.size(), std::size_t{kAtOnce + 1}) << "the schedule's copy among them";
    for (const auto& path : listed) {
        EXPECT_EQ(open_db(path)->query_text("PRAGMA integrity_check").value(), "ok") << path;
    }
    for (const auto& path : answered) EXPECT_TRUE(listed.count(path)) << path;
}

// The prune keeps the newest five of a minute: the sixth copy costs the minute's first name, and a
// seventh given that freed name was the oldest again and pruned before its path was answered.
TEST_F(BackupCommands, every_backup_of_one_minute_is_there_when_its_path_is_answered) {
    sign_in_as(Role::cashier);
    for (int i = 1; i <= 8; ++i) {
        const Json path = ok("backup_now", Json::object());
        EXPECT_TRUE(fs::exists(path.get<std::string>())) << "copy " << i << ": " << path;
    }
}

TEST_F(BackupCommands, the_preview_describes_what_the_backup_holds) {
    sign_in_as(Role::admin);
    set_setting("shop_name = 'Ali Autos'");
    auto invoice = [&](int seq, const char* date, std::int64_t total, bool deleted) {
        insert("INSERT INTO invoices (uuid, invoice_no, seq, business_date, warehouse_id, total_paisa, created_at, "
               "updated_at, deleted_at) VALUES (?1, ?2, ?3, ?4, 1, ?5, ?6, ?6, ?7)",
               uuid(), "INV-" + std::to_string(seq), seq, std::string(date), total,
               std::string(date) + "T10:00:00.000Z",
               deleted ? std::optional<std::string>("2026-10-09T10:00:00.000Z") : std::nullopt);
    };
    const fs::path path = fs::path(ok("backup_now").get<std::string>());
    Json empty = ok("restore_preview", {{"path", path.string()}});
    EXPECT_EQ(empty["invoices"], 0);
    EXPECT_EQ(empty["firstDate"], nullptr);
    EXPECT_EQ(empty["totalSalesPaisa"], 0);

    invoice(1, "2026-10-02", 10000, false);
    invoice(2, "2026-10-01", 99999, true);
    invoice(3, "2026-10-05", 2550, false);
    advance_ms(60'000);
    Json preview = ok("restore_preview", {{"path", ok("backup_now").get<std::string>()}});
    EXPECT_EQ(preview["shopName"], "Ali Autos");
    EXPECT_EQ(preview["schemaVersion"], db::kSchemaVersion);
    EXPECT_EQ(preview["invoices"], 2);
    EXPECT_EQ(preview["deletedInvoices"], 1);
    EXPECT_EQ(preview["firstDate"], "2026-10-01");
    EXPECT_EQ(preview["lastDate"], "2026-10-05");
    EXPECT_EQ(preview["lastInvoiceAt"], "2026-10-05T10:00:00.000Z");
    EXPECT_EQ(preview["totalSalesPaisa"], 12550);
    EXPECT_EQ(preview["users"], 1);
    EXPECT_EQ(ok("restore_backup", {{"path", preview["path"]}}), preview);
}

TEST_F(BackupCommands, the_support_folder_holds_the_logs_and_info) {
    sign_in_as(Role::cashier);
    const fs::path logs = dir.path() / "logs";
    fs::create_directories(logs / "old");
    log::init(logs, /*console=*/false);
    { std::ofstream(logs / "other.txt") << "kept"; }
    auto reply = run("export_support_bundle", {{"folder", chosen().string()}});
    log::init({}, false);
    ASSERT_EQ(reply.outcome, commands::Outcome::ok) << reply.body.dump();
    const fs::path folder = reply.body.get<std::string>();
    EXPECT_EQ(folder, chosen() / "tdm-support-2026-10-09-1315");
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{"Tandoma.log", "info.json", "other.txt"}));
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(folder / "info.json").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    utsname name{};
    ASSERT_EQ(uname(&name), 0);
    std::string os = name.sysname;
    std::transform(os.begin(), os.end(), os.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::string info = read_file(folder / "info.json");
    EXPECT_EQ(info, "{\n"
                    "  \"appVersion\": \"1.0.3\",\n"
                    "  \"arch\": \"" +
                        std::string(name.machine) +
                        "\",\n"
                        "  \"audit\": {\n"
                        "    \"checked\": " +
                        std::to_string(count("SELECT COUNT(*) FROM audit_log")) +
                        ",\n"
                        "    \"firstBadId\": null,\n"
                        "    \"ok\": true\n"
                        "  },\n"
                        "  \"backups\": 0,\n"
                        "  \"generatedAt\": \"2026-10-09T08:15:00.000Z\",\n"
                        "  \"industry\": \"" +
                        text("SELECT industry FROM business_profile").value_or("") +
                        "\",\n"
                        "  \"integrity\": \"ok\",\n"
                        "  \"invoices\": 0,\n"
                        "  \"modules\": [],\n"
                        "  \"os\": \"" +
                        os +
                        "\",\n"
                        "  \"schemaVersion\": " +
                        std::to_string(db::kSchemaVersion) +
                        "\n"
                        "}");
    EXPECT_EQ(error_key("export_support_bundle", {{"folder", (dir.path() / "missing").string()}}),
              "errors.backupFolder");
}

// The system reads a path only up to a NUL: the backup named before it must not be taken instead.
TEST_F(BackupCommands, a_path_with_a_nul_is_refused_not_cut_short) {
    sign_in_as(Role::admin);
    const fs::path backup = ok("backup_now").get<std::string>();
    const std::string cut = backup.string() + std::string("\0-old.db", 8);
    EXPECT_EQ(error_key("restore_preview", {{"path", cut}}), "errors.backupNotFound");
    EXPECT_EQ(error_key("restore_backup", {{"path", cut}}), "errors.backupNotFound");
    EXPECT_EQ(names_in(backups()), std::vector<std::string>{backup.filename().string()});  // no safety backup
}

// The support folder's name is known to the minute: anything already under it, a link into another
// folder above all, is left alone and a folder of its own is made beside it.
TEST_F(BackupCommands, the_support_folder_never_writes_into_what_is_already_there) {
    sign_in_as(Role::cashier);
    const fs::path elsewhere = dir.path() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::permissions(elsewhere, fs::perms(0755));
    { std::ofstream(elsewhere / "info.json") << "theirs"; }
    fs::create_directory_symlink(elsewhere, chosen() / "tdm-support-2026-10-09-1315");

    const fs::path made = ok("export_support_bundle", {{"folder", chosen().string()}}).get<std::string>();
    EXPECT_EQ(made, chosen() / "tdm-support-2026-10-09-1315-2");
    EXPECT_EQ(names_in(made), std::vector<std::string>{"info.json"});
    EXPECT_TRUE(fs::is_symlink(chosen() / "tdm-support-2026-10-09-1315"));
    EXPECT_EQ(fs::status(elsewhere).permissions() & fs::perms::all, fs::perms(0755));
    EXPECT_EQ(read_file(elsewhere / "info.json"), "theirs");
    EXPECT_EQ(names_in(elsewhere), std::vector<std::string>{"info.json"});

    // A second request in the same minute takes the next name as well.
    EXPECT_EQ(ok("export_support_bundle", {{"folder", chosen().string()}}),
              (chosen() / "tdm-support-2026-10-09-1315-3").string());
}

// A folder that cannot be written to, and a disk that fills up in the middle of the copy (here the
// process's limit on file sizes, which fails a write as a full disk does): the export failed, and
// no half-made support folder stays.
TEST_F(BackupCommands, a_support_folder_that_cannot_be_written_whole_leaves_nothing) {
    sign_in_as(Role::cashier);
    if (fs::is_directory("/sys") && ::mkdir("/sys/tdm-probe", 0700) != 0) {  // read-only, even for the superuser
        EXPECT_EQ(error_key("export_support_bundle", {{"folder", "/sys"}}), "errors.exportFailed");
    }

    const fs::path logs = dir.path() / "logs";
    fs::create_directories(logs);
    { std::ofstream(logs / "big.log") << std::string(64 * 1024, 'x'); }
    log::init(logs, /*console=*/false);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    auto reply = run("export_support_bundle", {{"folder", chosen().string()}});
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
    std::signal(SIGXFSZ, SIG_DFL);
    log::init({}, false);
    ASSERT_EQ(reply.outcome, commands::Outcome::error) << reply.body.dump();
    EXPECT_EQ(reply.body["messageKey"], "errors.exportFailed");
    EXPECT_TRUE(fs::is_empty(chosen()));
}

}  // namespace
}  // namespace tdm::testing
