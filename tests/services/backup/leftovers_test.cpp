// A start removes the temporary files a killed backup copy or staged export left in the program's
// own folders, and nothing else; backup lists never show such a file.
#include "services/backup/leftovers.h"

#include <gtest/gtest.h>

#include <fstream>

#include "lib.h"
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

}  // namespace
}  // namespace tdm::testing
