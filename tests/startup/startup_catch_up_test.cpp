// Browser mode's start leaves the shop's catch-up beside the first answer: the start hands the
// shop back before it, app_status is answered while it runs, and every other command waits until
// it has committed.
#include <gtest/gtest.h>

#include <thread>

#include "commands/cashbook_shop.h"
#include "db/shop_connection.h"
#include "startup/open_shop.h"

namespace tdm::testing {
namespace {

namespace fs = std::filesystem;

class StartupCatchUpTest : public CashShop {
protected:
    void SetUp() override {
        CashShop::SetUp();
        exec("UPDATE shop_settings SET setup_complete = 1");
        rent = money_row("expenses", kYesterday, 2500);
        exec("UPDATE expenses SET recurring_interval = 'daily' WHERE id = " + std::to_string(rent));
    }
    fs::path database() { return dir.path() / "data" / kDatabaseFileName; }
    void restart(StartCatchUp start_catch_up) {
        state.reset();
        auto opened = init_app_state(dir.path() / "data", kAppVersion, clock, StartBackup::on_background_thread,
                                     start_catch_up);
        ASSERT_TRUE(opened) << opened.error().display();
        state = std::move(*opened);
    }
    std::int64_t rent_copies() { return count("SELECT count(*) FROM expenses WHERE parent_id = " + std::to_string(rent)); }

    std::int64_t rent = 0;
};

TEST_F(StartupCatchUpTest, the_start_that_runs_it_before_answering_has_caught_up) {
    restart(StartCatchUp::before_answering);
    EXPECT_EQ(rent_copies(), 1);
}

TEST_F(StartupCatchUpTest, app_status_is_answered_beside_it_and_other_commands_wait_for_its_commit) {
    restart(StartCatchUp::beside_first_answer);
    EXPECT_EQ(rent_copies(), 0);
    const Json status_before = ok("app_status");

    // Another program holds the shop's write lock, so the catch-up cannot commit until it lets go.
    auto writer = db::Db::open(database());
    ASSERT_TRUE(writer);
    ASSERT_TRUE(db::configure_shop_connection(**writer));
    ASSERT_TRUE((*writer)->exec("BEGIN IMMEDIATE"));

    StartupCatchUp catch_up(*state);
    std::thread running([&] { catch_up.run(); });
    // app_status goes on at once: had it waited for the catch-up, the catch-up would have given up
    // on the held lock and made no copy.
    catch_up.before_command("app_status");
    EXPECT_EQ(ok("app_status"), status_before);
    EXPECT_EQ(rent_copies(), 0);

    ASSERT_TRUE((*writer)->exec("COMMIT"));
    catch_up.before_command("list_expenses");
    EXPECT_EQ(rent_copies(), 1);
    // Commands after the catch-up answer as after a start that ran it before answering.
    EXPECT_EQ(ok("app_status"), status_before);
    running.join();
}

TEST_F(StartupCatchUpTest, a_shop_not_set_up_is_not_caught_up) {
    exec("UPDATE shop_settings SET setup_complete = 0");
    restart(StartCatchUp::beside_first_answer);
    StartupCatchUp catch_up(*state);
    catch_up.run();
    catch_up.before_command("list_expenses");
    EXPECT_EQ(rent_copies(), 0);
}

}  // namespace
}  // namespace tdm::testing
