// A backup check that the closing program stops ends where it is, wherever that is in its run (a
// b-tree's walk, a table's pieces, the schema's read): it answers neither sound nor faulty, and the
// copy it was checking stays unchecked, neither removed nor named, until a later check that runs
// to its end names it.
#include <gtest/gtest.h>

#include "db/check/backup_copy.h"
#include "db/check/backup_copy_check.h"
#include "db/damaged_file.h"
#include "support/folder_files.h"
#include "support/shop_fixture.h"
#include "support/stop_at_read.h"

namespace tdm::testing {
namespace {

namespace fs = std::filesystem;

class StoppedCheck : public ::testing::Test {
protected:
    void SetUp() override {
        auto source = open_db(dir.path() / "source.db");
        ASSERT_TRUE(source->exec("PRAGMA journal_mode = WAL; CREATE TABLE t(n INTEGER, pad TEXT);"
                                 "CREATE INDEX t_pad ON t(pad, n);"
                                 "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 3000) "
                                 "INSERT INTO t SELECT i, printf('%.200c', 'x') || i FROM c;"));
        auto copy =
            db::write_unchecked_copy([&](const std::function<void(db::Db&)>& use) { use(*source); }, dir.path());
        ASSERT_TRUE(copy && copy->claim(unchecked).value());
    }
    // The page reads a whole check of the copy takes.
    std::int64_t reads_of_whole_check(const std::function<Result<void>(std::stop_token)>& check) {
        StopAtRead counting(0);
        EXPECT_TRUE(check(counting.token()));
        return counting.reads_done();
    }
    TempDir dir;
    fs::path unchecked = dir.path() / "copy.db.unchecked";
};

// The stop falls early, midway and late in each kind of check; each ends there and says it stopped.
TEST_F(StoppedCheck, a_check_stopped_anywhere_answers_that_it_stopped) {
    const std::vector<std::pair<const char*, std::function<Result<void>(std::stop_token)>>> checks = {
        {"in pieces", [&](std::stop_token stop) { return db::check_backup_copy(unchecked, 0, stop); }},
        {"full pragma", [&](std::stop_token stop) { return db::full_integrity_check(unchecked, 0, stop); }},
    };
    for (const auto& [name, check] : checks) {
        const std::int64_t whole = reads_of_whole_check(check);
        ASSERT_GT(whole, 100) << name;
        for (std::int64_t at : {std::int64_t{1}, whole / 10, whole / 2, whole - whole / 10}) {
            SCOPED_TRACE(std::string(name) + " stopped at read " + std::to_string(at) + " of " + std::to_string(whole));
            StopAtRead stopping(at);
            auto checked = check(stopping.token());
            ASSERT_FALSE(checked);
            EXPECT_EQ(checked.error().kind(), ErrorKind::Database);
            EXPECT_NE(checked.error().detail().find("stopped"), std::string::npos) << checked.error().display();
            // Interrupted, not left to run on: hardly a page read after the stop.
            EXPECT_LT(stopping.reads_done() - at, whole / 10);
        }
    }
}

TEST_F(StoppedCheck, a_stopped_check_leaves_the_copy_unchecked_and_the_next_check_names_it) {
    const std::int64_t whole =
        reads_of_whole_check([&](std::stop_token stop) { return db::check_backup_copy(unchecked, 0, stop); });
    {
        StopAtRead stopping(whole / 2);
        EXPECT_FALSE(db::check_copy(unchecked, stopping.token()));
    }
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"copy.db.unchecked", "source.db"}));
    ASSERT_TRUE(db::check_copy(unchecked));
    ASSERT_TRUE(db::rename_unless_taken(unchecked, dir.path() / "copy.db").value());
    EXPECT_TRUE(fs::exists(dir.path() / "copy.db"));
    EXPECT_FALSE(fs::exists(unchecked));
    EXPECT_EQ(open_db(dir.path() / "copy.db")->query_text("PRAGMA integrity_check").value(), "ok");
}

}  // namespace
}  // namespace tdm::testing
