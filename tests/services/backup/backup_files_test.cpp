// Backup names carry their kind and local time; the listing order, the pruning and the schedule
// are all read from the names, so these tests lay files out by name and look at what is kept.
#include <gtest/gtest.h>

#include <date/tz.h>

#include <fstream>

#include "services/backup/backup_files.h"
#include "services/backup/prune.h"
#include "services/backup/schedule.h"
#include "support/shop_fixture.h"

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

TEST_F(BackupFolder, the_listing_is_newest_first_by_name_alone) {
    for (const char* name : {"safety-2027-01-01-0000.db", "tdm-2026-10-09-0815-2.db", "tdm-2026-10-09-0815.db",
                             "tdm-2026-10-10-0700.db", "aaa.db", "zzz.db"}) {
        touch(dir.path() / name);
    }
    EXPECT_EQ(listed(), (std::vector<std::string>{"zzz.db", "tdm-2026-10-10-0700.db", "tdm-2026-10-09-0815.db",
                                                  "tdm-2026-10-09-0815-2.db", "safety-2027-01-01-0000.db", "aaa.db"}));
    EXPECT_TRUE(backup::list_backup_files(dir.path() / "missing").value().empty());
}

TEST_F(BackupFolder, a_taken_name_is_numbered) {
    EXPECT_EQ(backup::unique_backup_path(dir.path(), "tdm-2026-10-09-0815").filename(), "tdm-2026-10-09-0815.db");
    touch(dir.path() / "tdm-2026-10-09-0815.db");
    touch(dir.path() / "tdm-2026-10-09-0815-2.db");
    EXPECT_EQ(backup::unique_backup_path(dir.path(), "tdm-2026-10-09-0815").filename(), "tdm-2026-10-09-0815-3.db");
}

TEST_F(BackupFolder, the_stamp_is_the_shops_local_minute) {
    auto at = parse_instant("2026-10-09T03:15:59.999Z").value();
    EXPECT_EQ(backup::backup_stamp(at, find_zone("Asia/Karachi")), "2026-10-09-0815");
    EXPECT_EQ(backup::backup_stamp(at, find_zone("Not/AZone")), "2026-10-09-0315");
}

// What a prune of a folder keeps, by name.
class Pruning : public BackupFolder {
protected:
    std::vector<std::string> prune_and_list() {
        auto pruned = backup::prune_backups(dir.path());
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
        {{"tdm-2026-10-09-1000.db"}, "2026-10-09-0900", true},  // stamped in the future
        {{"tdm-2026-10-09-2330.db"}, "2026-10-10-0005", false},
    };
    for (const auto& c : cases) EXPECT_EQ(backup::backup_due(listing(c.names), at(c.now)), c.due) << c.now;

    auto list = listing({"tdm-2026-10-09-2330.db", "safety-2026-10-10-0001.db"});
    EXPECT_TRUE(backup::has_backup_for_date(list, "2026-10-09"));
    EXPECT_FALSE(backup::has_backup_for_date(list, "2026-10-10"));
}

}  // namespace
}  // namespace tdm::testing
