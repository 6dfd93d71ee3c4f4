// Backup names carry their kind and local time; the listing order, the pruning and the schedule
// are all read from the names, so these tests lay files out by name and look at what is kept.
#include <gtest/gtest.h>

#include <date/tz.h>
#include <sys/stat.h>

#include <fstream>

#include "services/backup/backup_files.h"
#include "services/backup/prune.h"
#include "services/backup/schedule.h"
#include "startup/open_shop.h"
#include "support/folder_files.h"
#include "support/shop_fixture.h"
#include "util/log.h"

namespace tdm::testing {
namespace {

namespace fs = std::filesystem;
using backup::BackupKind;

void touch(const fs::path& path) { std::ofstream(path) << "x"; }

std::vector<std::string> file_names(const std::vector<backup::BackupInfo>& list) {
    std::vector<std::string> names;
    for (const auto& b : list) names.push_back(b.fileName);
    return names;
}

// "tdm-YYYY-MM-DD-0900.db" for day `day` counted from 2026-01-01.
std::string daily_name(int day, const char* time = "0900") {
    date::year_month_day ymd{date::sys_days(date::year{2026} / 1 / 1) + date::days(day)};
    return "tdm-" + date::format("%Y-%m-%d-", ymd) + time + ".db";
}

class BackupFolder : public ::testing::Test {
protected:
    std::vector<std::string> listed() { return file_names(backup::list_backup_files(dir.path()).value()); }
    TempDir dir;
};

TEST_F(BackupFolder, kind_and_time_come_from_the_name) {
    struct Case {
        const char* name;
        BackupKind kind;
        std::optional<std::string> taken_at;
    };
    const Case cases[] = {
        {"tdm-2026-10-09-0815.db", BackupKind::automatic, "2026-10-09 08:15"},
        {"tdm-2026-10-09-0815-2.db", BackupKind::automatic, "2026-10-09 08:15"},
        {"tdm-2026-10-09-0815 copy.db", BackupKind::automatic, "2026-10-09 08:15"},
        {"safety-2026-10-09-0815.db", BackupKind::safety, "2026-10-09 08:15"},
        {"tdm-2026-10-09-081.db", BackupKind::other, std::nullopt},
        {"tdm-2026-13-09-0815.db", BackupKind::other, std::nullopt},
        {"tdm-2026-02-30-0815.db", BackupKind::other, std::nullopt},
        {"tdm-2026-10-09-2460.db", BackupKind::other, std::nullopt},
        {"tdm-Ali-Autos-2026-10-09-0815.db", BackupKind::other, std::nullopt},
        {"mine.db", BackupKind::other, std::nullopt},
    };
    for (const auto& c : cases) touch(dir.path() / c.name);
    for (const char* unlisted : {"tdm-2026-10-09-0815.DB", "tdm-2026-10-09-0815.db.tmp", "notes.txt"}) {
        touch(dir.path() / unlisted);
    }
    auto list = backup::list_backup_files(dir.path()).value();
    ASSERT_EQ(list.size(), std::size(cases));
    for (const auto& c : cases) {
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& b) { return b.fileName == c.name; });
        ASSERT_NE(it, list.end()) << c.name;
        EXPECT_EQ(it->kind, c.kind) << c.name;
        EXPECT_EQ(it->takenAt, c.taken_at) << c.name;
        EXPECT_EQ(it->path, (dir.path() / c.name).string());
        EXPECT_EQ(it->sizeBytes, 1);
    }
}

// Newest first by the stamp, then by the copy's number within its minute, whatever the bytes say:
// "-" sorts before ".", and "-10" before "-2".
TEST_F(BackupFolder, the_listing_is_newest_first_by_stamp_then_copy_number) {
    for (const char* name : {"safety-2027-01-01-0000.db", "tdm-2026-10-09-0815-2.db", "tdm-2026-10-09-0815.db",
                             "tdm-2026-10-09-0815-10.db", "tdm-2026-10-09-0815-3.db", "tdm-2026-10-09-0815 copy.db",
                             "tdm-2026-10-10-0700.db", "safety-2027-01-01-0000-2.db", "aaa.db", "zzz.db"}) {
        touch(dir.path() / name);
    }
    EXPECT_EQ(listed(),
              (std::vector<std::string>{"zzz.db", "tdm-2026-10-10-0700.db", "tdm-2026-10-09-0815-10.db",
                                        "tdm-2026-10-09-0815-3.db", "tdm-2026-10-09-0815-2.db",
                                        "tdm-2026-10-09-0815.db", "tdm-2026-10-09-0815 copy.db",
                                        "safety-2027-01-01-0000-2.db", "safety-2027-01-01-0000.db", "aaa.db"}));
    EXPECT_TRUE(backup::list_backup_files(dir.path() / "missing").value().empty());
}

// A new copy takes the first name nothing has: a file, a link (even one pointing nowhere), a FIFO
// or a copy waiting for its check under a name passes it on to the next number, as does a name
// that another copy claims between the look and the claim. Nothing there is touched.
TEST_F(BackupFolder, a_new_copy_takes_the_first_name_nothing_has) {
    const std::string base = "tdm-2026-10-09-0815";
    auto at = [&](const char* after) { return dir.path() / (base + after); };
    touch(at(".db"));
    fs::create_symlink(dir.path() / "nowhere.db", at("-2.db"));
    ASSERT_EQ(::mkfifo(at("-3.db").c_str(), 0600), 0);
    touch(at("-4.db.unchecked"));

    auto checked = db::PendingCopy::make_in(dir.path()).value();
    EXPECT_EQ(backup::name_new_backup(checked, dir.path(), base).value(), at("-5.db"));
    auto unchecked = db::PendingCopy::make_in(dir.path()).value();
    EXPECT_EQ(backup::name_unchecked_backup(unchecked, dir.path(), base).value(), at("-6.db.unchecked"));
    auto late = db::PendingCopy::make_in(dir.path()).value();
    const auto claimed = backup::claim_backup_name(
        dir.path(), base,
        [&](const fs::path& name) -> Result<bool> {
            if (name == at("-7.db")) touch(name);  // another copy came first
            return late.claim(name);
        },
        7);
    EXPECT_EQ(claimed.value(), at("-8.db"));

    EXPECT_EQ(names_in(dir.path()),
              (std::vector<std::string>{base + "-2.db", base + "-3.db", base + "-4.db.unchecked", base + "-5.db",
                                        base + "-6.db.unchecked", base + "-7.db", base + "-8.db", base + ".db"}));
    EXPECT_TRUE(fs::is_symlink(at("-2.db")));
    EXPECT_TRUE(fs::is_fifo(at("-3.db")));
    EXPECT_EQ(read_file(at(".db")), "x");
    EXPECT_EQ(read_file(at("-7.db")), "x");
}

// The listing skips what is not a regular file of its own (a link, even to a backup, a FIFO, a
// folder) and tells the log once per name; the prune then goes on past them, and leaves them.
TEST_F(BackupFolder, what_is_not_a_regular_file_is_passed_over_once_and_never_stops_a_prune) {
    const fs::path logs = dir.path() / "logs";
    const fs::path folder = dir.path() / "backups";
    fs::create_directories(folder);
    log::init(logs, /*console=*/false);
    for (int minute = 0; minute < 8; ++minute) touch(folder / ("tdm-2026-01-01-090" + std::to_string(minute) + ".db"));
    fs::create_symlink(dir.path() / "nowhere.db", folder / "tdm-2026-01-01-0100.db");
    fs::create_symlink(folder / "tdm-2026-01-01-0900.db", folder / "tdm-2026-01-01-0200.db");
    ASSERT_EQ(::mkfifo((folder / "tdm-2026-01-01-0300.db").c_str(), 0600), 0);
    fs::create_directory(folder / "tdm-2026-01-01-0400.db");
    ASSERT_EQ(::mkfifo((folder / "tdm-2026-01-01-0500.db.unchecked").c_str(), 0600), 0);

    auto listing = backup::list_backup_files(folder);
    ASSERT_TRUE(listing) << listing.error().display();
    EXPECT_EQ(listing->size(), 8u);
    EXPECT_TRUE(backup::list_unchecked_copies(folder).value().empty());
    const auto pruned = backup::prune_backups(folder, *backup::parse_backup_stamp("tdm-2026-06-01-0000.db", "tdm-"));
    ASSERT_TRUE(pruned) << pruned.error().display();
    EXPECT_EQ(*pruned,
              (std::vector<std::string>{"tdm-2026-01-01-0902.db", "tdm-2026-01-01-0901.db", "tdm-2026-01-01-0900.db"}));
    log::init({}, false);

    EXPECT_EQ(names_in(folder),
              (std::vector<std::string>{"tdm-2026-01-01-0100.db", "tdm-2026-01-01-0200.db", "tdm-2026-01-01-0300.db",
                                        "tdm-2026-01-01-0400.db", "tdm-2026-01-01-0500.db.unchecked",
                                        "tdm-2026-01-01-0903.db", "tdm-2026-01-01-0904.db", "tdm-2026-01-01-0905.db",
                                        "tdm-2026-01-01-0906.db", "tdm-2026-01-01-0907.db"}));
    const std::string log_text = read_file(logs / log::kFileName);
    for (const char* name : {"tdm-2026-01-01-0100.db", "tdm-2026-01-01-0200.db", "tdm-2026-01-01-0300.db",
                             "tdm-2026-01-01-0400.db", "tdm-2026-01-01-0500.db.unchecked"}) {
        const std::string line = "passed over " + (folder / name).string() + " in the backups folder";
        const auto first = log_text.find(line);
        EXPECT_NE(first, std::string::npos) << name << "\n" << log_text;
        EXPECT_EQ(log_text.find(line, first + 1), std::string::npos) << name << " told twice";
    }
}

TEST_F(BackupFolder, the_stamp_is_the_shops_local_minute) {
    auto at = parse_instant("2026-10-09T03:15:59.999Z").value();
    EXPECT_EQ(backup::backup_stamp(at, find_zone("Asia/Karachi")), "2026-10-09-0815");
    EXPECT_EQ(backup::backup_stamp(at, find_zone("Not/AZone")), "2026-10-09-0315");
}

// What a prune of a folder keeps, by name, with the shop's clock at `now` (by default long after
// every stamp).
class Pruning : public BackupFolder {
protected:
    std::vector<std::string> prune_and_list(const std::string& now = "tdm-2030-01-01-0000.db") {
        auto pruned = backup::prune_backups(dir.path(), *backup::parse_backup_stamp(now, "tdm-"));
        EXPECT_TRUE(pruned) << pruned.error().display();
        return listed();
    }
};

TEST_F(Pruning, a_few_backups_and_other_files_are_all_kept) {
    for (int day = 0; day < 4; ++day) touch(dir.path() / daily_name(day));
    for (int i = 0; i < 3; ++i) touch(dir.path() / ("tdm-Shop-2026-01-0" + std::to_string(i + 1) + "-0900.db"));
    EXPECT_EQ(prune_and_list().size(), 7u);
}

TEST_F(Pruning, forty_backups_of_one_day_keep_the_newest_five) {
    for (int i = 0; i < 40; ++i) {
        char time[24];  // room for any two ints, so the compiler can see nothing is cut
        std::snprintf(time, sizeof time, "%02d%02d", 8 + i / 10, (i % 10) * 5);
        touch(dir.path() / daily_name(100, time));
    }
    auto kept = prune_and_list();
    EXPECT_EQ(kept, (std::vector<std::string>{daily_name(100, "1145"), daily_name(100, "1140"), daily_name(100, "1135"),
                                              daily_name(100, "1130"), daily_name(100, "1125")}));
}

// 70 consecutive days (2026-01-01 to 2026-03-11): the newest 30 days stay (2026-02-10 on); of the
// older days only the newest of January (2026-01-31) stays, February's newest being among the 30.
TEST_F(Pruning, daily_backups_keep_thirty_days_and_the_newest_of_each_older_month) {
    for (int day = 0; day < 70; ++day) touch(dir.path() / daily_name(day));
    std::vector<std::string> expected;
    for (int day = 69; day >= 40; --day) expected.push_back(daily_name(day));
    expected.push_back(daily_name(30));
    EXPECT_EQ(prune_and_list(), expected);
}

// A gap of weeks does not shorten what is kept: the 30 days are days that have a backup.
TEST_F(Pruning, days_without_backups_do_not_count) {
    for (int day = 0; day < 20; ++day) touch(dir.path() / daily_name(day));
    for (int day = 60; day < 75; ++day) touch(dir.path() / daily_name(day));
    std::vector<std::string> expected;
    for (int day = 74; day >= 60; --day) expected.push_back(daily_name(day));
    for (int day = 19; day >= 5; --day) expected.push_back(daily_name(day));
    EXPECT_EQ(prune_and_list(), expected);
}

TEST_F(Pruning, the_eleventh_safety_backup_goes_and_other_files_stay) {
    for (int day = 0; day < 11; ++day) touch(dir.path() / ("safety-" + daily_name(day).substr(4)));
    touch(dir.path() / "mine.db");
    auto kept = prune_and_list();
    EXPECT_EQ(kept.size(), 11u);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), "safety-" + daily_name(0).substr(4)), 0);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), "mine.db"), 1);
}

// Copies taken within one minute are numbered; the last one taken is the day's newest and stays
// when the day's other copies go. Legend: the copies of 2026-01-01 21:00 after the first, the one
// kept.
TEST_F(Pruning, of_copies_taken_in_one_minute_the_last_taken_stays) {
    struct Case {
        std::vector<std::string> numbers;
        std::string kept;
    };
    const Case cases[] = {
        {{"-2"}, "-2"},
        {{"-2", "-3"}, "-3"},
        {{"-2", "-3", "-4", "-5", "-6", "-7", "-8", "-9", "-10"}, "-10"},
    };
    for (const auto& c : cases) {
        for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove(entry.path());
        const std::string minute = "tdm-2026-01-01-2100";
        touch(dir.path() / (minute + ".db"));
        for (const auto& number : c.numbers) touch(dir.path() / (minute + number + ".db"));
        std::vector<std::string> expected;
        for (int day = 7; day >= 1; --day) {
            touch(dir.path() / daily_name(day));
            expected.push_back(daily_name(day));
        }
        expected.push_back(minute + c.kept + ".db");
        EXPECT_EQ(prune_and_list(), expected) << c.kept;
    }
}

// A backup stamped after the clock (taken while it ran ahead) stays, and takes no place from the
// others: neither one of the newest five nor one of the thirty days. Once the clock has passed
// it, it counts as any other.
TEST_F(Pruning, a_backup_dated_ahead_of_the_clock_costs_no_older_one) {
    for (const char* time : {"0900", "1000", "1100", "1200", "1300"}) touch(dir.path() / daily_name(100, time));
    touch(dir.path() / daily_name(101));
    EXPECT_EQ(prune_and_list(daily_name(100, "1330")).size(), 6u);

    for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove(entry.path());
    for (int day = 0; day < 30; ++day) touch(dir.path() / daily_name(day));
    touch(dir.path() / daily_name(40));
    EXPECT_EQ(prune_and_list(daily_name(29, "1000")).size(), 31u);
    const auto kept = prune_and_list(daily_name(40, "1000"));
    EXPECT_EQ(kept.size(), 30u);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), daily_name(0)), 0) << "the oldest day goes";
}

// The due rules of the scheduled check, from a folder listing and the shop's local time.
TEST(BackupSchedule, due_rules) {
    auto at = [](const char* text) { return *backup::parse_backup_stamp(std::string("tdm-") + text + ".db", "tdm-"); };
    auto listing = [](std::vector<std::string> names) {
        std::vector<backup::BackupInfo> list;
        for (auto& n : names) {
            backup::BackupInfo b;
            b.fileName = n;
            if (auto t = backup::parse_backup_stamp(n, "tdm-")) {
                b.kind = BackupKind::automatic;
                b.takenAt = date::format("%Y-%m-%d %H:%M", *t);
            } else if (backup::parse_backup_stamp(n, "safety-")) {
                b.kind = BackupKind::safety;
            }
            list.push_back(b);
        }
        return list;
    };
    struct Case {
        std::vector<std::string> names;
        const char* now;
        bool due;
    };
    const Case cases[] = {
        {{}, "2026-10-09-1000", true},
        {{"safety-2026-10-09-0959.db"}, "2026-10-09-1000", true},
        {{"tdm-2026-10-09-1000.db"}, "2026-10-09-1159", false},
        {{"tdm-2026-10-09-1000.db"}, "2026-10-09-1200", true},
        {{"tdm-2026-10-09-1000.db", "tdm-2026-10-09-0500.db"}, "2026-10-09-1150", false},
        // Stamped after the clock (taken while it ran ahead): the hours count from the clock's own.
        {{"tdm-2026-10-09-1000.db"}, "2026-10-09-0900", true},
        {{"tdm-2026-10-10-1000.db", "tdm-2026-10-09-0800.db"}, "2026-10-09-0900", false},
        {{"tdm-2026-10-10-1000.db", "tdm-2026-10-09-0800.db"}, "2026-10-09-1000", true},
        {{"tdm-2026-10-09-2330.db"}, "2026-10-10-0005", false},
    };
    for (const auto& c : cases) EXPECT_EQ(backup::backup_due(listing(c.names), at(c.now)), c.due) << c.now;

    auto list = listing({"tdm-2026-10-09-2330.db", "safety-2026-10-10-0001.db"});
    EXPECT_TRUE(backup::has_backup_for_date(list, "2026-10-09"));
    EXPECT_FALSE(backup::has_backup_for_date(list, "2026-10-10"));
}

// The clock ran a day ahead while a start took its backup, then was set back. The schedule counts
// from the clock's own backups: neither the next start nor the ten-minute checks take a copy until
// two hours have passed since the last one, and the backup dated ahead stays.
class ClockSetBack : public ShopFixture {
protected:
    fs::path data() { return dir.path() / "data"; }
    std::vector<std::string> backups() { return file_names(backup::list_backup_files(data() / "backups").value()); }
    void restart() {
        state.reset();
        auto opened = init_app_state(data(), kAppVersion, clock);
        ASSERT_TRUE(opened) << opened.error().display();
        state = std::move(*opened);
    }
    void check_every_ten_minutes(int times) {
        for (int i = 0; i < times; ++i) {
            advance_ms(10 * 60'000);
            auto checked = backup::maybe_scheduled_backup(*state, clock.now());
            ASSERT_TRUE(checked) << checked.error().display();
        }
    }
};

TEST_F(ClockSetBack, a_backup_dated_ahead_is_not_the_newest) {
    constexpr Instant kDay = 86'400'000;
    ASSERT_EQ(backups(), std::vector<std::string>{"tdm-2026-10-09-1315.db"});
    advance_ms(kDay);
    restart();
    ASSERT_EQ(backups(), (std::vector<std::string>{"tdm-2026-10-10-1315.db", "tdm-2026-10-09-1315.db"}));

    advance_ms(-kDay + 5 * 60'000);
    restart();
    check_every_ten_minutes(11);  // to 15:10
    EXPECT_EQ(backups(), (std::vector<std::string>{"tdm-2026-10-10-1315.db", "tdm-2026-10-09-1315.db"}));

    check_every_ten_minutes(1);  // two hours after the last backup the clock took
    EXPECT_EQ(backups(),
              (std::vector<std::string>{"tdm-2026-10-10-1315.db", "tdm-2026-10-09-1520.db", "tdm-2026-10-09-1315.db"}));
}

}  // namespace
}  // namespace tdm::testing
