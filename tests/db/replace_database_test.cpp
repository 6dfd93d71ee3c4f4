// A staged restore puts another database file in the place of the live one. Sales committed just
// before the restart may still be only in the live database's write-ahead log: until the new file
// is in place, that log must stay with its database, and a swap that fails must leave both as they
// were.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>

#include "db/connection.h"
#include "db/replace_database.h"
#include "support/folder_files.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

namespace fs = std::filesystem;

// Creates a database at `path` whose rows `values` are committed to its write-ahead log only: the
// log is neither checkpointed nor removed when the connection closes, as after a power cut.
void write_logged_rows(const fs::path& path, const std::string& values) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr), SQLITE_OK);
    std::string sql = "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; CREATE TABLE sales(n TEXT);"
                      "INSERT INTO sales VALUES " +
                      values + ";";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    ASSERT_EQ(sqlite3_close(db), SQLITE_OK);
    ASSERT_GT(fs::file_size(path.string() + "-wal"), 0u);
}

// The sales the database at `path` holds, as "a,b,c".
std::string sales(const fs::path& path) {
    auto db = db::Db::open(path);
    if (!db) return "cannot open: " + db.error().display();
    auto text = (*db)->query_text("SELECT group_concat(n) FROM sales");
    if (!text) return text.error().display();
    return text->value_or("");
}

class ReplaceDatabase : public ::testing::Test {
protected:
    TempDir dir;
    fs::path live = dir.path() / "tdm.db";
    fs::path staged = dir.path() / "pending-restore.db";
};

TEST_F(ReplaceDatabase, the_new_file_takes_the_place_of_the_database_and_its_log) {
    write_logged_rows(live, "('kept in the log')");
    {
        std::ofstream stale(dir.path() / "tdm.db.before-restore-journal");  // left by an earlier swap
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(staged.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE sales(n TEXT); INSERT INTO sales VALUES ('restored')", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    ASSERT_TRUE(db::replace_database_file(live, staged));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"tdm.db"});
    EXPECT_EQ(sales(live), "restored");
}

// The staged file is missing when it is to be moved in (any failing move does the same).
TEST_F(ReplaceDatabase, a_failed_move_leaves_the_database_with_its_logged_sales) {
    write_logged_rows(live, "('a'), ('b'), ('c')");
    auto before = names_in(dir.path());

    auto replaced = db::replace_database_file(live, staged);
    ASSERT_FALSE(replaced);
    EXPECT_NE(replaced.error().display().find("cannot move staged restore into place"), std::string::npos)
        << replaced.error().display();
    EXPECT_EQ(names_in(dir.path()), before);
    EXPECT_EQ(sales(live), "a,b,c");
}

// A swap cut off between its two moves (a power cut) left the live database aside; the next swap
// puts it back before anything else, so a failure then still leaves it in place.
TEST_F(ReplaceDatabase, a_database_left_aside_by_an_interrupted_swap_is_put_back_first) {
    write_logged_rows(live, "('a'), ('b')");
    for (const char* suffix : {"", "-wal", "-shm"}) {
        fs::path from = live.string() + suffix;
        if (fs::exists(from)) fs::rename(from, dir.path() / ("tdm.db.before-restore" + std::string(suffix)));
    }

    ASSERT_FALSE(db::replace_database_file(live, staged));
    EXPECT_EQ(sales(live), "a,b");
    for (const auto& name : names_in(dir.path())) EXPECT_EQ(name.find("before-restore"), std::string::npos) << name;
}

}  // namespace
}  // namespace tdm::testing
