// The connection's guards against misuse: a write transaction ended twice, and a statement cache
// that must not grow with every distinct SQL text.
#include <gtest/gtest.h>

#include <string>

#include "db/connection.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

class Connection : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = db::Db::open(dir.path() / "plain.db");
        ASSERT_TRUE(opened);
        db = std::move(*opened);
        ASSERT_TRUE(db->exec("CREATE TABLE t (x INTEGER)"));
    }
    TempDir dir;
    std::unique_ptr<db::Db> db;
};

TEST_F(Connection, a_second_commit_and_a_moved_from_commit_are_errors_not_crashes) {
    auto tx = db::WriteTx::begin(*db);
    ASSERT_TRUE(tx);
    ASSERT_TRUE(db->run("INSERT INTO t VALUES (1)"));
    ASSERT_TRUE(tx->commit());
    auto again = tx->commit();
    ASSERT_FALSE(again);
    EXPECT_TRUE(again.error().is_internal());

    auto first = db::WriteTx::begin(*db);
    ASSERT_TRUE(first);
    db::WriteTx second = std::move(*first);
    auto moved = first->commit();
    ASSERT_FALSE(moved);
    EXPECT_TRUE(moved.error().is_internal());
    ASSERT_TRUE(second.commit());
    EXPECT_EQ(*db->query_int("SELECT count(*) FROM t"), 1);
}

TEST_F(Connection, statement_cache_stops_growing_at_its_bound_and_still_answers) {
    const std::size_t texts = db::Db::kMaxCachedStatements + 50;
    for (std::size_t i = 0; i < texts; ++i) {
        auto value = db->query_int("SELECT " + std::to_string(i));
        ASSERT_TRUE(value);
        ASSERT_EQ(*value, static_cast<std::int64_t>(i));
    }
    EXPECT_EQ(db->cached_statement_count(), db::Db::kMaxCachedStatements);
    // A text beyond the bound is prepared afresh each time and still works when repeated.
    EXPECT_EQ(*db->query_int("SELECT " + std::to_string(texts + 1)), static_cast<std::int64_t>(texts + 1));
    EXPECT_EQ(*db->query_int("SELECT " + std::to_string(texts + 1)), static_cast<std::int64_t>(texts + 1));
}

}  // namespace
}  // namespace tdm::testing
