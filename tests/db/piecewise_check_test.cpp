// The database checks run in pieces side by side answer as the one full pragma does: for every
// damage of the table, "faulty" exactly where "PRAGMA quick_check" or "PRAGMA integrity_check"
// reports a fault, and "sound" on the undamaged file. With the CHECK constraints checked the
// reference is the pragma on a connection that can write; with them left out, on a read-only
// one (which keeps no constraints).
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>

#include "db/check/piecewise_check.h"
#include "db/damaged_file.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

namespace fs = std::filesystem;

const char* pragma_of(db::CheckDepth depth) {
    return depth == db::CheckDepth::quick ? "PRAGMA quick_check" : "PRAGMA integrity_check";
}

// The first answer of the full pragma on a connection opened as the pieces' reference is.
std::string full_pragma_answer(const fs::path& file, db::CheckDepth depth, db::CheckConstraints constraints) {
    sqlite3* handle = nullptr;
    const int flags = constraints == db::CheckConstraints::checked ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    std::string answer = "cannot run";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_open_v2(file.c_str(), &handle, flags, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(handle, pragma_of(depth), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        answer = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
    sqlite3_close_v2(handle);
    return answer;
}

std::string verdict_name(const Result<db::PiecewiseVerdict>& verdict) {
    if (!verdict) return verdict.error().display();
    switch (*verdict) {
        case db::PiecewiseVerdict::sound: return "sound";
        case db::PiecewiseVerdict::faulty: return "faulty";
        case db::PiecewiseVerdict::not_in_pieces: return "not in pieces";
    }
    return "";
}

TEST(PiecewiseCheck, finds_a_fault_exactly_where_the_full_pragma_does) {
    std::vector<Damage> damages = database_damages();
    damages.push_back({"row breaking a CHECK constraint", "NONE", [](const DamagedFile& f) {
                           f.run("PRAGMA ignore_check_constraints = ON; UPDATE t SET kind = 'gift' WHERE n = 9");
                       }});
    damages.push_back({"row breaking a table's CHECK constraint", "NONE", [](const DamagedFile& f) {
                           f.run("PRAGMA ignore_check_constraints = ON; UPDATE t SET n = -n WHERE n = 9");
                       }});
    damages.push_back({"none", "NONE", [](const DamagedFile&) {}});
    for (const auto depth : {db::CheckDepth::quick, db::CheckDepth::integrity}) {
        for (const auto constraints : {db::CheckConstraints::checked, db::CheckConstraints::left_out}) {
            for (const Damage& damage : damages) {
                if (std::string(damage.auto_vacuum) != "NONE") continue;
                SCOPED_TRACE(std::string(pragma_of(depth)) +
                             (constraints == db::CheckConstraints::checked ? ", constraints checked: " : ": ") +
                             damage.name);
                TempDir dir;
                const fs::path file = dir.path() / "shop.db";
                make_damageable(file, damage.auto_vacuum);
                damage.apply(DamagedFile(file));
                const bool full_finds_fault = full_pragma_answer(file, depth, constraints) != "ok";
                EXPECT_EQ(verdict_name(db::check_in_pieces(file, 0, depth, constraints)),
                          full_finds_fault ? "faulty" : "sound");
            }
        }
    }
}

TEST(PiecewiseCheck, a_file_it_cannot_cut_into_pieces_is_left_to_the_full_pragma) {
    const auto check = [](const fs::path& file) {
        return verdict_name(db::check_in_pieces(file, 0, db::CheckDepth::quick, db::CheckConstraints::checked));
    };
    {
        SCOPED_TRACE("auto-vacuum pointer maps");
        TempDir dir;
        make_damageable(dir.path() / "shop.db", "FULL");
        EXPECT_EQ(check(dir.path() / "shop.db"), "not in pieces");
    }
    {
        SCOPED_TRACE("a CHECK constraint that cannot run as a query");
        TempDir dir;
        make_damageable(dir.path() / "shop.db", "NONE");
        DamagedFile(dir.path() / "shop.db")
            .run("PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = "
                 "'CREATE TABLE b(n INTEGER PRIMARY KEY, pad BLOB CHECK (no_such_function(pad)))' WHERE name = 'b'");
        EXPECT_EQ(check(dir.path() / "shop.db"), "not in pieces");
    }
}

// After a kill the write-ahead log still holds the last commits' pages, the freelist's among them,
// and a torn frame after them: the file is checked as a reader sees it, in pieces as a clean file
// is. The writer stays open, as the killed program's log stays unmerged.
TEST(PiecewiseCheck, a_file_whose_log_holds_pages_is_checked_as_its_readers_see_it) {
    std::vector<Damage> damages = database_damages();
    damages.push_back({"none", "NONE", [](const DamagedFile&) {}});
    for (const Damage& damage : damages) {
        if (std::string(damage.auto_vacuum) != "NONE") continue;
        SCOPED_TRACE(damage.name);
        TempDir dir;
        const fs::path file = dir.path() / "shop.db";
        make_damageable(file, damage.auto_vacuum);
        damage.apply(DamagedFile(file));
        auto writer = open_db(file);
        ASSERT_TRUE(writer->exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0"));
        // Pages taken from the freelist, the file grown past its end, and pages freed again, each a
        // commit of its own; on a damaged file a write may stop, as it would in the shop.
        (void)writer->exec("CREATE TABLE w(pad BLOB)");
        (void)writer->exec("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 300) "
                           "INSERT INTO w SELECT zeroblob(3000) FROM c");
        (void)writer->exec("DELETE FROM w WHERE rowid > 150");
        const fs::path log = file.string() + "-wal";
        if (std::string(damage.name) == "none") {
            ASSERT_GT(fs::file_size(log), 0u);
        }
        {
            std::ofstream torn(log, std::ios::binary | std::ios::app);
            torn << std::string(24 + DamagedFile::kPageSize, '\x5a');
        }
        const bool full_finds_fault =
            full_pragma_answer(file, db::CheckDepth::quick, db::CheckConstraints::checked) != "ok";
        EXPECT_EQ(verdict_name(db::check_in_pieces(file, 0, db::CheckDepth::quick, db::CheckConstraints::checked)),
                  full_finds_fault ? "faulty" : "sound");
    }
}

// The shop's own file is checked at start in write-ahead mode: a piece's connection closing looks
// for whether it is the file's last, and for that moment another piece's connection opening finds
// the file locked. That must not end the check.
TEST(PiecewiseCheck, pieces_opening_while_others_close_still_check) {
    TempDir dir;
    make_damageable(dir.path() / "shop.db", "NONE");
    auto shop = open_db(dir.path() / "shop.db");
    ASSERT_TRUE(shop->exec("PRAGMA journal_mode = WAL"));
    for (int n = 0; n < 40; ++n) {
        SCOPED_TRACE(n);
        ASSERT_EQ(verdict_name(db::check_in_pieces(dir.path() / "shop.db", 0, db::CheckDepth::quick,
                                                   db::CheckConstraints::checked)),
                  "sound");
    }
}

}  // namespace
}  // namespace tdm::testing
