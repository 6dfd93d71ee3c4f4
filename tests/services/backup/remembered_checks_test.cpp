// A restore asked right after its preview does not check the same file again, and any change to the
// file in between (in place, its times set back, another file moved in, a log beside it) makes the
// next check read it afresh.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>

#include "db/check/backup_copy.h"
#include "services/backup/remembered_checks.h"
#include "services/backup/shop_copies.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

namespace fs = std::filesystem;

class RememberedChecks : public ShopFixture {
protected:
    fs::path backup(const std::string& name) {
        const fs::path path = dir.path() / name;
        auto written = db::write_backup_copy(backup::shop_source(*state), path);
        EXPECT_TRUE(written) << written.error().display();
        return path;
    }
    static void set_version(const fs::path& path, int version) {
        auto db = db::Db::open(path);
        ASSERT_TRUE(db);
        ASSERT_TRUE((*db)->exec("PRAGMA user_version = " + std::to_string(version)));
    }
    std::string check_of(const fs::path& path) {
        auto checked = backup::inspect_backup_file(path, state->now());
        return checked ? "ok" : checked.error().detail();
    }
    // The shop's clock a little over the settling time past the system's, whose time the files
    // were stamped with.
    void let_files_settle() { clock.freeze(Clock().now() + 2100); }
};

TEST_F(RememberedChecks, an_unchanged_file_is_not_read_again_and_any_change_is) {
    const fs::path kept = backup("kept.db");
    const fs::path in_place = backup("in-place.db");
    const fs::path set_back = backup("set-back.db");
    const fs::path replaced = backup("replaced.db");
    const fs::path with_log = backup("with-log.db");
    const fs::path other = backup("other.db");
    set_version(other, 999);
    // Times move in clock ticks: only a file left alone for a while is remembered.
    let_files_settle();
    for (const auto& path : {kept, in_place, set_back, replaced, with_log}) {
        ASSERT_EQ(check_of(path), "ok") << path;
        EXPECT_TRUE(backup::remembered_check(path)) << path;
    }
    EXPECT_FALSE(backup::remembered_check(other));  // refusals are not remembered

    struct stat before {};
    ASSERT_EQ(::stat(set_back.c_str(), &before), 0);
    set_version(in_place, 999);
    set_version(set_back, 999);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, set_back.c_str(), times, 0), 0);
    fs::rename(other, replaced);
    std::ofstream(with_log.string() + "-wal") << "frames";

    EXPECT_TRUE(backup::remembered_check(kept));
    EXPECT_EQ(check_of(kept), "ok");
    for (const auto& path : {in_place, set_back, replaced}) {
        EXPECT_FALSE(backup::remembered_check(path)) << path;
        EXPECT_EQ(check_of(path), "errors.backupNewer") << path;
    }
    EXPECT_FALSE(backup::remembered_check(with_log));

    // A file in write-ahead-log mode: its check leaves an empty log beside it, which is no change.
    const fs::path logged = backup("logged.db");
    {
        auto db = db::Db::open(logged);
        ASSERT_TRUE(db);
        ASSERT_TRUE((*db)->exec("PRAGMA journal_mode = WAL"));
    }
    let_files_settle();
    ASSERT_EQ(check_of(logged), "ok");
    ASSERT_TRUE(fs::exists(logged.string() + "-wal"));
    EXPECT_TRUE(backup::remembered_check(logged));

    // A file changed moments before its check is checked every time.
    const fs::path fresh = backup("fresh.db");
    clock.freeze(Clock().now());
    ASSERT_EQ(check_of(fresh), "ok");
    EXPECT_FALSE(backup::remembered_check(fresh));
}

}  // namespace
}  // namespace tdm::testing
