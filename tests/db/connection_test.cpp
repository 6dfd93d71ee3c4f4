// The connection's guards against misuse: transactions and dry runs that end without a commit,
// a write transaction ended twice, statements in use at the same time, bind mistakes (a parameter
// left unbound among them), a statement cache that must not grow with every distinct SQL text, and
// on the shop's connection a write outside a write transaction or a statement without the lock,
// and a call that breaks the clause its header states.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "db/connection.h"
#include "db/repo/audit_log.h"
#include "db/repo/settings.h"
#include "db/shop_connection.h"
#include "services/access/cost_visibility.h"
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

TEST_F(Connection, a_read_transaction_spans_its_scope_once_and_keeps_what_was_written) {
    {
        auto reads = db::ReadTx::begin(*db);
        ASSERT_TRUE(reads);
        db::ReadTx moved = std::move(*reads);
        EXPECT_TRUE(db->in_transaction());
        ASSERT_TRUE(db->run("INSERT INTO t VALUES (7)"));
    }  // the moved-from guard ends nothing; the other one commits
    EXPECT_FALSE(db->in_transaction());
    EXPECT_EQ(db->query_int("SELECT x FROM t").value(), 7);

    // Its ends are kept statements: a later one begins and ends the same way, and one begun inside
    // a write transaction fails without ending that transaction.
    for (int round = 0; round < 3; ++round) {
        {
            auto reads = db::ReadTx::begin(*db);
            ASSERT_TRUE(reads);
            EXPECT_TRUE(db->in_transaction());
        }
        EXPECT_FALSE(db->in_transaction());
    }
    auto writes = db::WriteTx::begin(*db);
    ASSERT_TRUE(writes);
    auto nested = db::ReadTx::begin(*db);
    ASSERT_FALSE(nested);
    EXPECT_EQ(nested.error().kind(), ErrorKind::Database);
    EXPECT_TRUE(db->in_transaction());
    ASSERT_TRUE(db->run("INSERT INTO t VALUES (8)"));
    ASSERT_TRUE(writes->commit());
    EXPECT_EQ(db->query_int("SELECT count(*) FROM t").value(), 2);
}

TEST_F(Connection, a_scope_left_without_commit_leaves_nothing) {
    // Each case writes 2 inside the scope under test, after 1 is already in the table.
    struct Case {
        const char* name;
        std::function<void(db::Db&)> write_two_and_drop;
    };
    const std::vector<Case> cases = {
        {"write transaction dropped uncommitted",
         [](db::Db& db) {
             auto tx = db::WriteTx::begin(db);
             ASSERT_TRUE(tx);
             ASSERT_TRUE(db.run("INSERT INTO t VALUES (2)"));
         }},
        {"dry run on its own",
         [](db::Db& db) {
             auto preview = db::Preview::begin(db);
             ASSERT_TRUE(preview);
             ASSERT_TRUE(db.run("INSERT INTO t VALUES (2)"));
         }},
        {"dry run inside a write transaction that commits",
         [](db::Db& db) {
             auto tx = db::WriteTx::begin(db);
             ASSERT_TRUE(tx);
             {
                 auto preview = db::Preview::begin(db);
                 ASSERT_TRUE(preview);
                 ASSERT_TRUE(db.run("INSERT INTO t VALUES (2)"));
             }
             ASSERT_TRUE(tx->commit());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db->exec("DELETE FROM t; INSERT INTO t VALUES (1)"));
        c.write_two_and_drop(*db);
        EXPECT_FALSE(db->in_transaction());
        EXPECT_EQ(*db->query_text("SELECT group_concat(x) FROM t"), "1");
    }
}

TEST_F(Connection, two_statements_step_at_once_and_a_busy_text_gets_a_private_statement) {
    ASSERT_TRUE(db->exec("INSERT INTO t VALUES (1), (2), (3)"));
    const std::string rows_from = "SELECT x FROM t WHERE x >= ?1 ORDER BY x";

    // Different texts: the inner one runs to its end for every row of the outer one.
    {
        auto outer = db->prepare(rows_from);
        ASSERT_TRUE(outer);
        outer->bind(1, 1);
        std::vector<std::int64_t> counts;
        while (*outer->step()) {
            auto at_most = db->query_int("SELECT count(*) FROM t WHERE x <= ?1", outer->get_int(0));
            ASSERT_TRUE(at_most);
            counts.push_back(**at_most);
        }
        EXPECT_EQ(counts, (std::vector<std::int64_t>{1, 2, 3}));
    }

    // The same text while the first is busy: a second statement with its own bindings and place.
    auto first = db->prepare(rows_from);
    ASSERT_TRUE(first);
    first->bind(1, 1);
    ASSERT_TRUE(*first->step());
    const auto cached = db->cached_statement_count();
    {
        auto second = db->prepare(rows_from);
        ASSERT_TRUE(second);
        second->bind(1, 3);
        ASSERT_TRUE(*second->step());
        EXPECT_EQ(second->get_int(0), 3);
        EXPECT_FALSE(*second->step());
    }
    EXPECT_EQ(db->cached_statement_count(), cached);
    ASSERT_TRUE(*first->step());
    EXPECT_EQ(first->get_int(0), 2);
}

#ifdef TDM_CHECKED
// SQLite runs an unbound parameter as NULL without a word; the checked build stops at the step
// instead, naming the parameter and the statement. A statement handed back has its bindings
// cleared, so what an earlier use bound does not count.
using ConnectionDeathTest = Connection;

TEST_F(ConnectionDeathTest, a_statement_run_with_a_parameter_unbound_stops_the_checked_build) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        const char* sql;
        std::function<void(db::Stmt&)> bind;
        const char* unbound;
    };
    const std::vector<Case> cases = {
        {"nothing bound", "SELECT ?1", [](db::Stmt&) {}, "\\?1"},
        {"the fifth of five left out", "INSERT INTO t VALUES (?1 + ?2 + ?3 + ?4 + ?5)",
         [](db::Stmt& s) { s.bind(1, 1).bind(2, 2).bind(3, 3).bind(4, 4); }, "\\?5"},
        {"a gap in the middle", "SELECT ?1, ?2, ?3", [](db::Stmt& s) { s.bind(1, 1).bind(3, 3); }, "\\?2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto run_it = [&] {
            auto stmt = db->prepare(c.sql);
            if (!stmt) return;
            c.bind(*stmt);
            (void)stmt->step();
        };
        EXPECT_DEATH(run_it(), std::string("parameter ") + c.unbound + " unbound");
    }
    auto handed_back = [&] {
        {
            auto stmt = db->prepare("SELECT ?1");
            stmt->bind(1, 7);
            (void)stmt->step();
        }
        auto again = db->prepare("SELECT ?1");
        (void)again->step();
    };
    EXPECT_DEATH(handed_back(), "parameter \\?1 unbound in: SELECT \\?1");
}

// On the shop's connection every write runs inside a write transaction and every statement on the
// thread that holds the lock; the checked build stops at the first statement that breaks either
// (also one of a batch), naming it, and at a thread taking the lock it already holds.
using ShopConnectionDeathTest = ShopFixture;

TEST_F(ShopConnectionDeathTest, a_write_outside_a_write_transaction_or_without_the_lock_stops_the_checked_build) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr const char* kWrite = "UPDATE app_meta SET value = value WHERE key = 'shop_id'";
    auto outside_a_transaction = [&] {
        auto conn = state->lock_db();
        (void)conn->run(kWrite);
    };
    EXPECT_DEATH(outside_a_transaction(), "a write outside a write transaction: UPDATE app_meta");
    auto in_a_batch = [&] {
        auto conn = state->lock_db();
        (void)conn->exec("SELECT 1; DELETE FROM app_meta WHERE key = 'none'");
    };
    EXPECT_DEATH(in_a_batch(), "a write outside a write transaction: DELETE FROM app_meta");
    auto a_pragma_setting_a_value = [&] {
        auto conn = state->lock_db();
        (void)conn->exec("PRAGMA user_version = 99");
    };
    EXPECT_DEATH(a_pragma_setting_a_value(), "a write outside a write transaction: PRAGMA user_version");
    auto after_the_lock_was_released = [&] {
        db::Db* shared = nullptr;
        {
            auto conn = state->lock_db();
            shared = &*conn;
        }
        (void)shared->query_int("SELECT count(*) FROM app_meta");
    };
    EXPECT_DEATH(after_the_lock_was_released(), "a statement run without the connection lock: SELECT count");
    auto from_a_thread_not_holding_it = [&] {
        auto conn = state->lock_db();
        auto tx = db::WriteTx::begin(*conn);
        db::Db& shared = *conn;
        std::thread other([&] { (void)shared.run(kWrite); });
        other.join();
    };
    EXPECT_DEATH(from_a_thread_not_holding_it(), "a statement run without the connection lock: UPDATE app_meta");
    auto taken_twice = [&] {
        auto conn = state->lock_db();
        auto again = state->lock_db();
    };
    EXPECT_DEATH(taken_twice(), "the connection lock taken again by the thread that holds it");

    // The same write inside a write transaction, and inside a dry run, under the lock goes through;
    // so does a PRAGMA that only asks outside one, though SQLite counts journal_mode as a write.
    auto conn = state->lock_db();
    EXPECT_TRUE(conn->query_text("PRAGMA main.journal_mode"));
    {
        auto dry_run = db::Preview::begin(*conn);
        ASSERT_TRUE(dry_run);
        EXPECT_TRUE(conn->run(kWrite));
    }
    auto tx = db::WriteTx::begin(*conn);
    ASSERT_TRUE(tx);
    EXPECT_TRUE(conn->run(kWrite));
    EXPECT_TRUE(tx->commit());
}

// A function that takes the connection checks the clause its header states at entry
// (db/contracts.h): the checked build stops at the call that breaks it, before any statement of
// the function runs, and says which clause.
TEST_F(ShopConnectionDeathTest, a_call_that_breaks_its_stated_clause_stops_the_checked_build_at_entry) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto a_writer_outside_a_write_transaction = [&] {
        auto conn = state->lock_db();
        (void)repo::insert_audit_row(*conn, repo::AuditRow{});
    };
    EXPECT_DEATH(a_writer_outside_a_write_transaction(), "a writer called outside its caller's write transaction");
    auto a_read_without_the_lock = [&] {
        db::Db* shared = nullptr;
        {
            auto conn = state->lock_db();
            shared = &*conn;
        }
        (void)repo::read_app_meta(*shared, "shop_id");
    };
    EXPECT_DEATH(a_read_without_the_lock(), "the connection used without holding its lock");
    auto set_up_inside_a_transaction = [&] {
        auto conn = state->lock_db();
        auto tx = db::WriteTx::begin(*conn);
        (void)db::configure_shop_connection(*conn);
    };
    EXPECT_DEATH(set_up_inside_a_transaction(), "called inside a transaction, which it opens and ends itself");
    auto a_lock_taker_called_holding_the_lock = [&] {
        auto conn = state->lock_db();
        (void)access::can_see_costs(*state, UserPublic{});
    };
    EXPECT_DEATH(a_lock_taker_called_holding_the_lock(), "called holding the connection lock, which it takes itself");
}
#else
TEST_F(Connection, a_statement_handed_back_is_reset_with_its_bindings_cleared) {
    {
        auto stmt = db->prepare("SELECT ?1");
        ASSERT_TRUE(stmt);
        stmt->bind(1, 7);
        ASSERT_TRUE(*stmt->step());
        EXPECT_EQ(stmt->get_int(0), 7);
    }
    auto again = db->prepare("SELECT ?1");
    ASSERT_TRUE(again);
    ASSERT_TRUE(*again->step());
    EXPECT_TRUE(again->is_null(0));
}
#endif

TEST_F(Connection, a_bind_out_of_range_fails_the_step_with_a_database_error) {
    struct Case {
        const char* name;
        std::function<void(db::Stmt&)> bind;
    };
    const std::vector<Case> cases = {
        {"number past the last parameter", [](db::Stmt& s) { s.bind(2, 5); }},
        {"parameter 0", [](db::Stmt& s) { s.bind(0, 5); }},
        {"text past the last parameter", [](db::Stmt& s) { s.bind(2, "five"); }},
        {"real past the last parameter", [](db::Stmt& s) { s.bind(2, 5.0); }},
        {"bytes past the last parameter", [](db::Stmt& s) { s.bind(2, db::Blob{5}); }},
        {"null past the last parameter", [](db::Stmt& s) { s.bind(2, std::nullopt); }},
        // A later good bind does not hide the first mistake.
        {"a good bind after a bad one", [](db::Stmt& s) { s.bind(-1, 5).bind(1, 5); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto stmt = db->prepare("INSERT INTO t VALUES (?1)");
            ASSERT_TRUE(stmt);
            c.bind(*stmt);
            auto stepped = stmt->step();
            ASSERT_FALSE(stepped);
            EXPECT_EQ(stepped.error().kind(), ErrorKind::Database);
            EXPECT_FALSE(stmt->run());
        }
        EXPECT_EQ(*db->query_int("SELECT count(*) FROM t"), 0);
        // The statement handed back carries no trace of the mistake into its next use.
        ASSERT_TRUE(db->run("INSERT INTO t VALUES (?1)", 9));
        ASSERT_TRUE(db->exec("DELETE FROM t"));
    }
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
