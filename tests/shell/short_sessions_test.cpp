// A shop that opens the program for a few minutes at a time still gets a checked, listed backup
// of each session: the close waits for the check the background thread runs, takes its own copy
// and checks every copy still waiting before the process ends.
#include <gtest/gtest.h>

#include <thread>

#include "services/backup/backup_files.h"
#include "services/business_day.h"
#include "services/invoice/invoice_shop.h"
#include "shell/periodic_backup.h"
#include "shell/program_start.h"
#include "shell/single_instance.h"
#include "startup/open_shop.h"
#include "support/folder_files.h"

namespace tdm::testing {
namespace {

namespace fs = std::filesystem;

class ShortSessions : public InvoiceShop {
protected:
    fs::path data() { return dir.path() / "data"; }
    fs::path backups() { return data() / "backups"; }

    // Customers enough for a copy whose check takes a while, so that a quick close meets it running.
    void grow_the_shop() {
        exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
             "INSERT INTO customers (uuid, kind, name, created_at, updated_at) "
             "SELECT lower(hex(randomblob(16))), 'individual', 'Customer ' || i || ' ' || hex(randomblob(40)), "
             "'" +
             now_text() + "', '" + now_text() + "' FROM n");
    }

    // Every copy in the backups folder, checked or not.
    std::size_t copies_taken() { return fs::exists(backups()) ? names_in(backups()).size() : 0; }

    // Waits until the background thread has taken the start's copy (its check may still run).
    void wait_for_the_start_copy(std::size_t before) {
        for (int i = 0; i < 3000 && copies_taken() == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_GT(copies_taken(), before) << "the start took no copy";
    }
};

TEST_F(ShortSessions, ten_short_sessions_each_leave_their_close_copy_checked_and_listed) {
    grow_the_shop();
    const auto oil = add_item("Oil 4L", 250000);
    stock_in(oil, 1'000'000);
    std::vector<std::string> close_copies;
    for (int day = 1; day <= 10; ++day) {
        SCOPED_TRACE("session " + std::to_string(day));
        advance_ms(24 * 3'600'000);  // a session a day, so that the schedule keeps each day's newest
        state.reset();
        auto opened = init_app_state(data(), kAppVersion, clock, StartBackup::on_background_thread);
        ASSERT_TRUE(opened) << opened.error().display();
        state = std::move(*opened);
        auto claim = shell::SingleInstance::acquire(data(), dir.path() / "state");
        ASSERT_TRUE(claim.instance);
        const std::size_t before = copies_taken();
        shell::PeriodicBackup periodic(*state);
        user = sign_in_as(Role::admin);
        save(draft({line(oil, 1000)}));
        wait_for_the_start_copy(before);
        advance_ms(10 * 60'000);
        close_copies.push_back("tdm-" + backup::backup_stamp(clock.now(), shop_time_zone(*state).value()) + ".db");
        shell::close_program(*claim.instance, *state, periodic, shell::ProgramEnd::close);
    }
    std::vector<std::string> listed;
    const auto list = backup::list_backup_files(backups()).value();
    for (const auto& b : list) listed.push_back(b.fileName);
    for (const auto& name : close_copies) {
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name << " is not listed";
    }
    for (const auto& name : names_in(backups())) {
        EXPECT_FALSE(name.ends_with(".unchecked")) << name << " was left unchecked";
    }
}

}  // namespace
}  // namespace tdm::testing
