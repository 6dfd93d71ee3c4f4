// A backup copy is written under a temporary name and checked before it replaces anything; a
// database in write-ahead-log mode is copied beside its writers as one snapshot; any other is taken
// in steps that let the program's own writes in between without losing them; and a database locked
// by another program makes it give up after a bounded number of tries.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "db/check/backup_copy.h"
#include "db/damaged_file.h"
#include "support/folder_files.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

namespace fs = std::filesystem;

std::int64_t rows_in(const fs::path& path) {
    auto db = open_db(path);
    auto n = db->query_int("SELECT COUNT(*) FROM t");
    return n && *n ? **n : -1;
}

// The names in `folder` of a copy's temporary file and its companions.
std::vector<std::string> temporaries_in(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& name : names_in(folder)) {
        if (name.find(".db.tmp") != std::string::npos) found.push_back(name);
    }
    return found;
}

class BackupCopy : public ::testing::Test {
protected:
    void SetUp() override {
        source = open_db(dir.path() / "source.db");
        ASSERT_TRUE(source->exec("PRAGMA journal_mode = WAL; CREATE TABLE t(n INTEGER CHECK (n >= 0), pad TEXT);"
                                 "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 2000) "
                                 "INSERT INTO t SELECT i, printf('%.200c', 'x') FROM c;"));
    }
    TempDir dir;
    std::unique_ptr<db::Db> source;
    fs::path destination = dir.path() / "copy.db";
};

TEST_F(BackupCopy, the_copy_replaces_the_destination_as_one_self_contained_file) {
    { std::ofstream(destination) << "an older copy"; }
    ASSERT_TRUE(db::write_backup_copy(*source, destination));
    EXPECT_EQ(rows_in(destination), 2000);
    EXPECT_EQ(names_in(dir.path()),
              (std::vector<std::string>{"copy.db", "source.db", "source.db-shm", "source.db-wal"}));
    auto copy = open_db(destination);
    EXPECT_EQ(copy->query_text("PRAGMA journal_mode").value().value_or(""), "delete");
}

// A page of the source is overwritten, so the faithful copy fails its check: the older copy must
// stay exactly as it was and no temporary file may be left.
TEST_F(BackupCopy, a_copy_that_fails_its_check_replaces_nothing) {
    ASSERT_TRUE(source->exec("PRAGMA wal_checkpoint(TRUNCATE)"));
    source.reset();
    {
        std::fstream file(dir.path() / "source.db", std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(-3 * 4096, std::ios::end);
        file << std::string(4096, '\xff');
    }
    source = open_db(dir.path() / "source.db");
    { std::ofstream(destination) << "an older copy"; }
    auto written = db::write_backup_copy(*source, destination);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().display(), "validation: errors.backupCorrupt");
    EXPECT_EQ(read_file(destination), "an older copy");
    EXPECT_EQ(temporaries_in(dir.path()), std::vector<std::string>{});
}

// A copy only ever replaces a regular file: a link (even one to a regular file), a FIFO or a folder
// at the destination is refused before the copy, and one put there while the copy runs is refused
// before the rename. Either way the node stays as it was and no temporary file is left.
TEST_F(BackupCopy, a_destination_that_is_not_a_regular_file_is_never_replaced) {
    { std::ofstream(dir.path() / "real.db") << "someone else's"; }
    auto link_to_real = [&](const fs::path& at) { fs::create_symlink(dir.path() / "real.db", at); };
    auto dangling_link = [&](const fs::path& at) { fs::create_symlink(dir.path() / "nowhere.db", at); };
    auto fifo = [&](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); };
    auto folder = [&](const fs::path& at) { fs::create_directory(at); };
    // Legend: case, what is made at the destination, whether it is made while the copy runs.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        bool during_copy;
    } cases[] = {
        {"link to a file", link_to_real, false},
        {"dangling link", dangling_link, false},
        {"fifo", fifo, false},
        {"folder", folder, false},
        {"link made meanwhile", link_to_real, true},
        {"fifo made meanwhile", fifo, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(destination);
        if (!c.during_copy) c.make(destination);
        bool made = !c.during_copy;
        db::SourceAccess access = [&](const std::function<void(db::Db&)>& use) {
            if (!made) c.make(destination);
            made = true;
            use(*source);
        };
        auto written = db::write_backup_copy(access, destination);
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().kind(), ErrorKind::Io) << written.error().display();
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(destination)));
        EXPECT_EQ(temporaries_in(dir.path()), std::vector<std::string>{});
    }
    EXPECT_EQ(read_file(dir.path() / "real.db"), "someone else's");
    EXPECT_FALSE(fs::exists(dir.path() / "nowhere.db"));
}

// A file opened to be checked or restored is read with its schema distrusted and defensive mode on.
TEST_F(BackupCopy, a_file_opened_read_only_distrusts_its_schema) {
    auto opened = db::open_read_only(dir.path() / "source.db");
    ASSERT_TRUE(opened);
    int trusted = -1;
    int defensive = -1;
    sqlite3_db_config((*opened)->handle(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, -1, &trusted);
    sqlite3_db_config((*opened)->handle(), SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
    EXPECT_EQ(trusted, 0);
    EXPECT_EQ(defensive, 1);
    EXPECT_EQ((*opened)->query_int("PRAGMA trusted_schema").value().value_or(-1), 0);
}

// A database in any mode but write-ahead log is copied in steps. Sales saved between two steps
// through the same connection reach the copy: nothing is lost and the copy is not restarted from
// the first page.
TEST_F(BackupCopy, writes_between_steps_reach_the_copy) {
    ASSERT_TRUE(source->exec("PRAGMA journal_mode = DELETE"));
    int uses = 0;
    db::SourceAccess access = [&](const std::function<void(db::Db&)>& use) {
        if (++uses > 1) {
            ASSERT_TRUE(source->run("INSERT INTO t VALUES (?1, 'between steps')", 10000 + uses));
        }
        use(*source);
    };
    ASSERT_TRUE(db::write_backup_copy(access, destination, {.pages_per_step = 8}));
    ASSERT_GT(uses, 5);  // many steps, each with the source handed back in between
    auto copy = open_db(destination);
    EXPECT_EQ(copy->query_int("SELECT COUNT(*) FROM t WHERE pad = 'between steps'").value().value_or(0), uses - 1);
}

// The shop's way: its connection is held once, only to learn the file; a connection of its own
// copies the file in one read transaction while sales of five lines each go on through the shop's
// connection. Every sale is wholly in the copy or wholly out of it, the sales in it are exactly
// those committed before one moment, sales were saved after it, and the copy passed its check.
TEST_F(BackupCopy, a_copy_beside_the_writers_holds_whole_sales_up_to_one_moment) {
    ASSERT_TRUE(source->exec("CREATE TABLE sale_line (sale INTEGER NOT NULL, line INTEGER NOT NULL);"
                             "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 20000) "
                             "INSERT INTO t SELECT i, randomblob(1000) FROM c;"));
    std::mutex lock;  // the shop's connection lock
    std::atomic<bool> copying{true};
    std::atomic<int> saved{0};
    std::thread sales([&] {
        for (int sale = 1; copying; ++sale) {
            std::lock_guard held(lock);
            auto tx = db::WriteTx::begin(*source);
            ASSERT_TRUE(tx);
            for (int line = 1; line <= 5; ++line)
                ASSERT_TRUE(source->run("INSERT INTO sale_line VALUES (?1, ?2)", sale, line));
            ASSERT_TRUE(tx->commit());
            saved = sale;
        }
    });
    int uses = 0;
    db::SourceAccess access = [&](const std::function<void(db::Db&)>& use) {
        std::lock_guard held(lock);
        ++uses;
        use(*source);
    };
    auto written = db::write_backup_copy(access, destination);
    const int saved_by_then = saved;
    copying = false;
    sales.join();
    ASSERT_TRUE(written) << written.error().display();
    EXPECT_EQ(uses, 1);
    auto copy = open_db(destination);
    auto count = [&](const char* sql) { return copy->query_int(sql).value().value_or(-1); };
    const std::int64_t in_copy = count("SELECT COUNT(DISTINCT sale) FROM sale_line");
    EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT sale FROM sale_line GROUP BY sale HAVING COUNT(*) <> 5)"), 0);
    EXPECT_EQ(count("SELECT COALESCE(MAX(sale), 0) FROM sale_line"), in_copy);
    EXPECT_GT(saved_by_then, in_copy);
    EXPECT_EQ(rows_in(destination), 22000);
}

// The copy's pages reach its file in runs of several pages; whatever the page size, the copy holds
// every row of the source.
TEST(BackupCopyPages, every_page_size_is_copied_whole) {
    for (int page_size : {512, 4096, 65536}) {
        SCOPED_TRACE(page_size);
        TempDir dir;
        auto source = open_db(dir.path() / "source.db");
        ASSERT_TRUE(source->exec("PRAGMA page_size = " + std::to_string(page_size) +
                                 "; PRAGMA journal_mode = WAL; CREATE TABLE t(n INTEGER, pad BLOB);"
                                 "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 3000) "
                                 "INSERT INTO t SELECT i, randomblob(i % 700) FROM c;"));
        const fs::path destination = dir.path() / "copy.db";
        ASSERT_TRUE(db::write_backup_copy(*source, destination));
        auto copy = open_db(destination);
        EXPECT_EQ(copy->query_int("PRAGMA page_size").value(), page_size);
        ASSERT_TRUE(copy->run("ATTACH ?1 AS source", (dir.path() / "source.db").string()));
        EXPECT_EQ(copy->query_int("SELECT COUNT(*) FROM (SELECT * FROM source.t EXCEPT SELECT * FROM main.t)").value(),
                  0);
        EXPECT_EQ(copy->query_int("SELECT COUNT(*) FROM main.t").value(), 3000);
        EXPECT_EQ(copy->query_text("PRAGMA journal_mode").value().value_or(""), "delete");
    }
}

// Another program holds the database: the copy tries a bounded number of times, handing the
// source back before each try, and then fails with a clear error and no file left behind.
TEST_F(BackupCopy, a_database_locked_by_another_program_ends_the_copy_after_bounded_retries) {
    ASSERT_TRUE(source->exec("PRAGMA journal_mode = DELETE"));
    auto other = open_db(dir.path() / "source.db");
    ASSERT_TRUE(other->exec("BEGIN EXCLUSIVE; INSERT INTO t VALUES (1, 'held');"));
    int uses = 0;
    db::SourceAccess access = [&](const std::function<void(db::Db&)>& use) {
        ++uses;
        use(*source);
    };
    auto written =
        db::write_backup_copy(access, destination,
                              {.pages_per_step = 256, .busy_retries = 3, .busy_wait = std::chrono::milliseconds(1)});
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().display().find("locked by another program"), std::string::npos)
        << written.error().display();
    EXPECT_EQ(uses, 1 + 4 + 1);  // start, four tries, the final clean-up
    EXPECT_FALSE(fs::exists(destination));
    EXPECT_EQ(temporaries_in(dir.path()), std::vector<std::string>{});
    ASSERT_TRUE(other->exec("ROLLBACK"));
}

// Every fault "PRAGMA integrity_check" finds in a database fails its copy, also those a check of
// each table on its own cannot see (a page lost, a page owned twice), and leaves no file behind.
TEST(BackupCopyCheck, every_fault_the_full_check_finds_fails_the_copy) {
    for (const Damage& damage : database_damages()) {
        SCOPED_TRACE(damage.name);
        TempDir dir;
        const fs::path source_path = dir.path() / "source.db";
        make_damageable(source_path, damage.auto_vacuum);
        damage.apply(DamagedFile(source_path));
        auto source = open_db(source_path);
        auto reference = source->query_text("PRAGMA integrity_check");
        EXPECT_FALSE(reference && reference->value_or("") == "ok") << "the damage is one the full check finds";
        const fs::path destination = dir.path() / "copy.db";
        auto written = db::write_backup_copy(*source, destination);
        EXPECT_EQ(written ? std::string("passed") : written.error().display(), "validation: errors.backupCorrupt");
        source.reset();
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"source.db"});
    }
}

// A sound database passes, in either layout, and its copy passes the full check as well.
TEST(BackupCopyCheck, a_sound_database_passes_and_its_copy_passes_the_full_check) {
    for (const char* auto_vacuum : {"NONE", "FULL"}) {
        SCOPED_TRACE(auto_vacuum);
        TempDir dir;
        make_damageable(dir.path() / "source.db", auto_vacuum);
        auto source = open_db(dir.path() / "source.db");
        const fs::path destination = dir.path() / "copy.db";
        ASSERT_TRUE(db::write_backup_copy(*source, destination));
        EXPECT_EQ(open_db(destination)->query_text("PRAGMA integrity_check").value().value_or(""), "ok");
    }
}

}  // namespace
}  // namespace tdm::testing
