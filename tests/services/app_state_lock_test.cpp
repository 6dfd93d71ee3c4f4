// A step that fails by an exception while it holds the connection must leave the connection free
// and its write undone: the scoped guards unwind, so the next command, on any thread, finds no
// lock held and no transaction open.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

class AppStateLock : public ShopFixture {};

TEST_F(AppStateLock, a_step_that_throws_mid_write_releases_the_connection_and_undoes_its_write) {
    insert("CREATE TEMP TABLE scratch (n INTEGER NOT NULL)");
    EXPECT_THROW(
        {
            auto conn = state->lock_db();
            auto tx = db::WriteTx::begin(*conn);
            ASSERT_TRUE(tx);
            ASSERT_TRUE(conn->run("INSERT INTO scratch (n) VALUES (?)", 1));
            throw std::runtime_error("a fault of the program's own code");
        },
        std::runtime_error);
    EXPECT_FALSE(state->db_locked_by_this_thread());

    bool open_transaction = true;
    std::int64_t rows = -1;
    std::thread next_command([&] {
        auto conn = state->lock_db();
        open_transaction = conn->in_transaction();
        auto count = conn->query_int("SELECT count(*) FROM scratch");
        if (count && *count) rows = **count;
    });
    next_command.join();
    EXPECT_FALSE(open_transaction);
    EXPECT_EQ(rows, 0);
}

}  // namespace
}  // namespace tdm::testing
