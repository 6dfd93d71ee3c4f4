// Browser mode's start leaves the shop's catch-up beside the first answer: the start hands the
// shop back before it, the sign-in screen's commands are answered while it runs, and every other
// command waits until it has committed.
#include <gtest/gtest.h>

#include <thread>

#include "commands/cashbook_shop.h"
#include "db/shop_connection.h"
#include "services/access/secrets.h"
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
        auto opened =
            init_app_state(dir.path() / "data", kAppVersion, clock, StartBackup::on_background_thread, start_catch_up);
        ASSERT_TRUE(opened) << opened.error().display();
        state = std::move(*opened);
    }
    // Another program's connection, holding the shop's write lock until it commits: the catch-up
    // waits for it in its first transaction, and so would a command held behind the catch-up.
    std::unique_ptr<db::Db> write_lock_held() {
        auto writer = db::Db::open(database());
        if (!writer) return nullptr;
        if (!db::configure_shop_connection(**writer)) return nullptr;
        // Another program's transaction, left open past this scope, so not a WriteTx of this one.
        db::UncheckedWrites other_program(**writer);
        const bool held = bool((*writer)->exec("BEGIN IMMEDIATE"));
        return held ? std::move(*writer) : nullptr;
    }
    std::int64_t rent_copies() {
        return count("SELECT count(*) FROM expenses WHERE parent_id = " + std::to_string(rent));
    }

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
    auto writer = write_lock_held();
    ASSERT_TRUE(writer);

    StartupCatchUp catch_up(*state);
    std::thread running([&] { catch_up.run(); });
    // app_status goes on at once: had it waited for the catch-up, the catch-up would have given up
    // on the held lock and made no copy.
    catch_up.before_command("app_status");
    EXPECT_EQ(ok("app_status"), status_before);
    catch_up.after_command("app_status");
    EXPECT_EQ(rent_copies(), 0);

    ASSERT_TRUE(writer->exec("COMMIT"));
    catch_up.before_command("list_expenses");
    EXPECT_EQ(rent_copies(), 1);
    catch_up.after_command("list_expenses");
    // Commands after the catch-up answer as after a start that ran it before answering.
    EXPECT_EQ(ok("app_status"), status_before);
    running.join();
}

// Sign-in writes its audit entry beside the catch-up, which waits between its write transactions
// until the sign-in has ended: sign-in is never held behind the reminder schedule's writing.
TEST_F(StartupCatchUpTest, sign_in_goes_on_beside_it_and_the_schedule_is_written_once_sign_in_has_ended) {
    const std::int64_t admin =
        insert("INSERT INTO users (uuid, name, username, role, auth_kind, secret_hash, created_at, updated_at) "
               "VALUES (?1, 'Admin', 'admin', 'admin', 'pin', ?2, ?3, ?3)",
               uuid(), *access::hash_secret("1234"), now_text());
    insert("INSERT INTO user_permissions (user_id, updated_at) VALUES (?1, ?2)", admin, now_text());
    exec("UPDATE reminder_rules SET is_enabled = 1, interval_days = 60 WHERE kind = 'dormant'");
    for (const char* name : {"Asad", "Bilal", "Chand"}) {
        insert("INSERT INTO customers (uuid, name, last_visit_date, created_at, updated_at) "
               "VALUES (?1, ?2, '2026-09-01', ?3, ?3)",
               uuid(), std::string(name), now_text());
    }
    auto schedule_rows = [&] { return count("SELECT count(*) FROM reminder_schedule"); };
    restart(StartCatchUp::beside_first_answer);

    auto writer = write_lock_held();
    ASSERT_TRUE(writer);
    StartupCatchUp catch_up(*state);
    std::thread running([&] { catch_up.run(); });
    catch_up.before_command("login");
    ASSERT_TRUE(writer->exec("COMMIT"));

    const Json signed_in = ok("login", {{"userId", admin}, {"secret", "1234"}});
    EXPECT_EQ(signed_in["id"], admin);
    EXPECT_EQ(schedule_rows(), 0);
    catch_up.after_command("login");

    catch_up.before_command("list_expenses");
    EXPECT_EQ(rent_copies(), 1);
    EXPECT_EQ(schedule_rows(), 3);
    EXPECT_EQ(count("SELECT count(*) FROM audit_log WHERE action = 'login'"), 1);
    catch_up.after_command("list_expenses");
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
