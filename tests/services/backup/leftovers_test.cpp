// A start removes the temporary files a killed backup copy or staged export left in the program's
// own folders, and nothing else; backup lists never show such a file.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "db/check/backup_copy.h"
#include "export/staged_file.h"
#include "services/backup/leftovers.h"
#include "startup/open_shop.h"
#include "support/folder_files.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

namespace fs = std::filesystem;

TEST(Leftovers, a_start_removes_the_programs_own_temporaries_and_keeps_everything_else) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    fs::create_directories(data / "backups");
    // Legend: file under the data folder, whether the start removes it.
    struct Case {
        const char* file;
        bool removed;
    };
    const Case cases[] = {
        {"backups/tdm-2026-10-09-0815.db.tmp", true},
        {"backups/tdm-2026-10-09-0815.db.tmp-journal", true},
        {"backups/safety-2026-10-09-0815.db.tmp", true},
        {"pending-restore.db.tmp", true},
        {".transfer-7.tdmx.1234567.part", true},
        {"backups/.info.json.99.part", true},
        {"backups/tdm-2026-10-09-0815.db", false},
        {"backups/notes.tmp", false},
        {"backups/.part", false},
        {"backups/.db.tmp", false},
        {"kept.db.tmp.txt", false},
    };
    for (const auto& c : cases) std::ofstream(data / c.file) << "left";
    fs::create_directories(dir.path() / "elsewhere");
    std::ofstream(dir.path() / "elsewhere" / "tdm-2026-10-09-0815.db.tmp") << "another program's copy";

    Clock clock;
    auto state = init_app_state(data, kAppVersion, clock);
    ASSERT_TRUE(state) << state.error().display();
    for (const auto& c : cases) EXPECT_EQ(fs::exists(data / c.file), !c.removed) << c.file;
    EXPECT_TRUE(fs::exists(dir.path() / "elsewhere" / "tdm-2026-10-09-0815.db.tmp"));
}

// A kill in the middle of a copy into a chosen folder and of an export there: the next start removes
// what the killed process left in that folder, and nothing else in it, however alike its name.
TEST(Leftovers, a_start_removes_what_a_killed_write_left_in_a_chosen_folder) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    const fs::path usb = dir.path() / "usb";
    fs::create_directories(usb);
    const std::vector<std::string> others = {".stock.json.1234.part", "notes.db.tmp", "tdm-2026-10-09-0815.db"};
    for (const auto& name : others) std::ofstream(usb / name) << "another program's";

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Clock clock;
        auto state = init_app_state(data, kAppVersion, clock);
        if (!state) ::_exit(2);
        auto staged = exports::StagedFile::write(usb / "stock.json", "half an export");
        if (!staged) ::_exit(3);
        // The process dies as the copy starts reading the shop: its temporary file is made.
        auto killed = [](const std::function<void(db::Db&)>&) { ::_exit(0); };
        (void)db::write_backup_copy(killed, usb / "tdm-2026-10-09-1315.db");
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(names_in(usb).size(), others.size() + 2);  // the export's and the copy's temporary files

    Clock clock;
    auto state = init_app_state(data, kAppVersion, clock);
    ASSERT_TRUE(state) << state.error().display();
    EXPECT_EQ(names_in(usb), others);
}

}  // namespace
}  // namespace tdm::testing
