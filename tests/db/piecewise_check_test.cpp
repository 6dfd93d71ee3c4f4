// The database checks run in pieces side by side answer as the one full pragma does: for every
// damage of the table, "faulty" exactly where "PRAGMA quick_check" or "PRAGMA integrity_check"
// reports a fault, and "sound" on the undamaged file.
#include "db/piecewise_check.h"

#include <gtest/gtest.h>

#include "db/damaged_file.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

namespace fs = std::filesystem;

const char* pragma_of(db::CheckDepth depth) {
    return depth == db::CheckDepth::quick ? "PRAGMA quick_check" : "PRAGMA integrity_check";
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
    damages.push_back({"none", "NONE", [](const DamagedFile&) {}});
    for (const db::CheckDepth depth : {db::CheckDepth::quick, db::CheckDepth::integrity}) {
        for (const Damage& damage : damages) {
            if (std::string(damage.auto_vacuum) != "NONE") continue;
            SCOPED_TRACE(std::string(pragma_of(depth)) + ": " + damage.name);
            TempDir dir;
            const fs::path file = dir.path() / "shop.db";
            make_damageable(file, damage.auto_vacuum);
            damage.apply(DamagedFile(file));
            auto reference = open_db(file)->query_text(pragma_of(depth));
            const bool full_finds_fault = !reference || reference->value_or("") != "ok";
            EXPECT_EQ(verdict_name(db::check_in_pieces(file, 0, depth)), full_finds_fault ? "faulty" : "sound");
        }
    }
}

TEST(PiecewiseCheck, a_file_it_cannot_cut_into_pieces_is_left_to_the_full_pragma) {
    {
        SCOPED_TRACE("auto-vacuum pointer maps");
        TempDir dir;
        make_damageable(dir.path() / "shop.db", "FULL");
        EXPECT_EQ(verdict_name(db::check_in_pieces(dir.path() / "shop.db", 0, db::CheckDepth::quick)), "not in pieces");
    }
    {
        SCOPED_TRACE("a write-ahead log holding pages newer than the file");
        TempDir dir;
        make_damageable(dir.path() / "shop.db", "NONE");
        auto writer = open_db(dir.path() / "shop.db");
        ASSERT_TRUE(writer->exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; DELETE FROM t WHERE n < 500"));
        EXPECT_EQ(verdict_name(db::check_in_pieces(dir.path() / "shop.db", 0, db::CheckDepth::quick)), "not in pieces");
        ASSERT_TRUE(writer->exec("PRAGMA wal_checkpoint(TRUNCATE)"));
        EXPECT_EQ(verdict_name(db::check_in_pieces(dir.path() / "shop.db", 0, db::CheckDepth::quick)), "sound");
    }
}

}  // namespace
}  // namespace tdm::testing
