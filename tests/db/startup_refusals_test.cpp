// What the start refuses, and that a refused database file stays exactly as it was: the checks
// run before anything is written, so the file can still be opened by the program it belongs to
// or taken for repair.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "db/migrations.h"
#include "startup/open_shop.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

namespace fs = std::filesystem;

// Every file of the folder with its size and a checksum of its bytes.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    // Keyed by file name, so the order in which the folder is listed does not matter, and a file
    // added or removed between two snapshots shows as a difference just as changed bytes do.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) {
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string all = bytes.str();
        files[e.path().filename().string()] =
            std::to_string(all.size()) + " bytes, checksum " + std::to_string(std::hash<std::string>{}(all));
    }
    return files;
}

void make_database(const fs::path& path, const std::string& sql) {
    auto db = db::Db::open(path);
    ASSERT_TRUE(db);
    ASSERT_TRUE((*db)->exec(sql));
}

// Zeroes part of the first index leaf page, so the quick check reports damage while the header
// and the schema still read.
void damage_an_index_page(const fs::path& path) {
    // Pages are found by offset, so this must match the page size of the files, 4096 bytes being
    // SQLite's default. Counting starts at 1 because offset 0 holds the file header and the
    // schema.
    constexpr std::size_t kPage = 4096;
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    for (std::size_t page = 1;; ++page) {
        char type = 0;
        file.seekg(static_cast<std::streamoff>(page * kPage));
        ASSERT_TRUE(file.get(type)) << "no index leaf page";
        if (type != 0x0a) continue;
        // The stream keeps one position for reading and writing, so it must be set again after the
        // read. For page 3 the zeroes cover bytes 14288 to 14387 and leave the type byte at 12288
        // alone.
        file.seekp(static_cast<std::streamoff>(page * kPage + 2000));
        file.write(std::string(100, '\0').data(), 100);
        return;
    }
}

TEST(StartupRefusals, a_refused_database_file_stays_byte_for_byte_as_it_was) {
    const std::string newer = std::to_string(db::kSchemaVersion + 1);
    const std::string current = std::to_string(db::kSchemaVersion);
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::string refusal;  // how the error's display text begins
    };
    const Case cases[] = {
        {"newer schema, rollback journal",
         [&](const fs::path& p) {
             make_database(p, "CREATE TABLE marker (x INTEGER); PRAGMA user_version = " + newer);
         },
         "migration: database schema version " + newer + " is newer than this program's " + current},
        {"newer schema, write-ahead log",
         [&](const fs::path& p) {
             // The journal mode is stored in the file itself, so the start meets a write-ahead-log
             // database, which SQLite ordinarily reads with the help of -wal and -shm files beside
             // it.
             make_database(p, "PRAGMA journal_mode = WAL; CREATE TABLE marker (x INTEGER); PRAGMA user_version = " +
                                  newer);
         },
         "migration: database schema version " + newer},
        {"damaged",
         [&](const fs::path& p) {
             // The version is the current one, so the refusal has to come from the check of the
             // pages. The 3000 rows fill the index, so the zeroed bytes fall on stored entries
             // rather than on unused space.
             make_database(p, "CREATE TABLE t (x TEXT); CREATE INDEX t_x ON t (x); "
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                              "INSERT INTO t SELECT printf('v%06d', i) FROM n; PRAGMA user_version = " +
                                  current);
             damage_an_index_page(p);
         },
         "internal: database quick_check failed: "},
        {"a row breaking a CHECK constraint",
         [&](const fs::path& p) {
             make_database(p, "CREATE TABLE t (kind TEXT CHECK (kind IN ('sale', 'return', 'other'))); "
                              "PRAGMA ignore_check_constraints = ON; INSERT INTO t VALUES ('sale'), ('gift'); "
                              "PRAGMA user_version = " +
                                  current);
         },
         "internal: database quick_check failed: CHECK constraint failed in t"},
        {"empty (a failed copy, a full disk)", [](const fs::path& p) { std::ofstream{p}; },
         "io: database file is empty: "},
    };
    for (const auto& c : cases) {
        TempDir dir;
        c.make(dir.path() / "tdm.db");
        // Taken once the case's file is complete. It covers the whole folder, so a journal or log
        // file that the refused start left beside the database would fail the comparison too.
        auto before = snapshot(dir.path());
        Clock clock;
        auto state = init_app_state(dir.path(), kAppVersion, clock);
        ASSERT_FALSE(state) << c.name;
        EXPECT_EQ(state.error().display().rfind(c.refusal, 0), 0u) << c.name << ": " << state.error().display();
        EXPECT_EQ(snapshot(dir.path()), before) << c.name;
    }
}

TEST(StartupRefusals, a_new_shop_replaces_what_an_interrupted_first_start_left) {
    TempDir dir;
    {
        // 8192 bytes of 'j' are no SQLite database, so the start cannot succeed by opening this
        // file and carrying on with it.
        std::ofstream partial(dir.path() / "tdm.db.new");
        partial << std::string(8192, 'j');
    }
    Clock clock;
    auto state = init_app_state(dir.path(), kAppVersion, clock);
    ASSERT_TRUE(state) << state.error().display();
    EXPECT_EQ(*(*state)->lock_db()->query_int("PRAGMA user_version"), db::kSchemaVersion);
    EXPECT_FALSE(fs::exists(dir.path() / "tdm.db.new"));
}

// Runs `start` in a child process under an account that does not own the files and answers the
// text it hands back. Root ignores file modes, so a child of root takes the "nobody" account.
std::string in_another_account(const std::function<std::string()>& start) {
    constexpr uid_t kNobody = 65534;
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // Groups go first and the user last, since after setuid the process may no longer change
        // the others. A child of an ordinary user keeps its account; the modes the tests set bind
        // an owner as well.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(2);
        std::string text = start();
        if (write(fds[1], text.data(), text.size()) < 0) _exit(3);
        // _exit skips the exit handlers and static destructors inherited from the test process.
        // The parent does not look at the exit code: a child that cannot switch accounts sends no
        // text, and the callers' prefix checks fail on that.
        _exit(0);
    }
    // read reports the end only once no write end is open, so without this close the loop below
    // would wait forever.
    close(fds[1]);
    std::string text;
    char chunk[512];
    while (true) {
        ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n <= 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    // Waiting comes after the pipe is drained: a child with more text than the pipe holds would
    // block in write and never exit.
    waitpid(pid, &status, 0);
    return text;
}

TEST(StartupRefusals, a_database_that_cannot_be_written_is_refused_at_the_start) {
    struct Case {
        const char* name;
        fs::perms folder;
        fs::perms file;
        const char* refusal;
    };
    // Each case takes write permission from one of the two and leaves it on the other. A writable
    // file is not enough by itself, as SQLite creates its journal files in the folder.
    const Case cases[] = {
        {"read-only file", fs::perms::all, fs::perms(0444), "disk read-only: database file cannot be written: "},
        {"read-only folder", fs::perms(0555), fs::perms(0666), "disk read-only: database folder cannot be written: "},
    };
    for (const auto& c : cases) {
        TempDir dir;
        fs::path data = dir.path() / "data";
        {
            Clock clock;
            auto made = init_app_state(data, kAppVersion, clock);
            ASSERT_TRUE(made) << made.error().display();
        }
        // The other account must be able to pass through the outer folder, or the start would fail
        // for a reason other than the modes under test.
        fs::permissions(dir.path(), fs::perms(0755));
        fs::permissions(data / "tdm.db", c.file);
        fs::permissions(data, c.folder);
        std::string answer = in_another_account([&] {
            Clock clock;
            auto state = init_app_state(data, kAppVersion, clock);
            return state ? std::string("started") : state.error().display();
        });
        EXPECT_EQ(answer.rfind(c.refusal, 0), 0u) << c.name << ": " << answer;
        fs::permissions(data, fs::perms(0700));
    }
}

TEST(StartupRefusals, a_refused_start_leaves_the_file_modes_as_they_were) {
    TempDir dir;
    fs::path data = dir.path() / "data";
    {
        Clock clock;
        auto made = init_app_state(data, kAppVersion, clock);
        ASSERT_TRUE(made) << made.error().display();
    }
    fs::permissions(dir.path(), fs::perms(0755));
    fs::permissions(data / "tdm.db", fs::perms(0444));
    // The other account owns the files, so nothing but the program's own care keeps their modes.
    if (geteuid() == 0) {
        for (const auto& entry : fs::recursive_directory_iterator(data))
            ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0);
        // The recursive walk lists what is inside the folder but not the folder itself.
        ASSERT_EQ(chown(data.c_str(), 65534, 65534), 0);
    }
    std::string answer = in_another_account([&] {
        Clock clock;
        auto state = init_app_state(data, kAppVersion, clock);
        return state ? std::string("started") : state.error().display();
    });
    EXPECT_EQ(answer.rfind("disk read-only: database file cannot be written: ", 0), 0u) << answer;
    // An owner may change the mode of its own file, so a start that made the file writable for
    // itself would show here.
    EXPECT_EQ(fs::status(data / "tdm.db").permissions(), fs::perms(0444));
}

}  // namespace
}  // namespace tdm::testing
