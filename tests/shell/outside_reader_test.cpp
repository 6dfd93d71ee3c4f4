// Another program reading the shop's file while tdm-script runs, here the ordinary sqlite3
// command-line tool, never takes the write-ahead log away: the program keeps its lock on the file,
// so the reader never takes itself for the last connection. Every sale answered ok before a crash
// is in the file at the next start, and the next sale takes the next number.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "db/connection.h"
#include "fuzz/small_shop.h"
#include "support/child_process.h"
#include "support/file_locks.h"
#include "support/live_script.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSqliteTool = "/usr/bin/sqlite3";

// The number of the sale the script answered as saved; "" (and a failure) when it was not.
std::string saved_sale(LiveScript& script, std::int64_t variant) {
    const Json answer = script.command("save_invoice", {{"draft", sale_draft(variant)}});
    EXPECT_TRUE(answer.contains("ok")) << answer;
    return answer.contains("ok") ? answer["ok"]["invoice"]["invoiceNo"].get<std::string>() : "";
}

// What the sqlite3 tool prints for `sql` on `database`, its exit code checked.
std::string read_with_sqlite_tool(const fs::path& database, const std::string& sql) {
    ChildProcess tool({kSqliteTool, database.string(), sql}, {});
    const std::string line = tool.read_line();
    EXPECT_EQ(tool.wait(), 0);
    return line;
}

// How many bills of the shop's file carry one of `numbers`, and how many it holds in all.
std::pair<std::int64_t, std::int64_t> bills_numbered(const fs::path& database, const std::set<std::string>& numbers) {
    auto db = db::Db::open_existing(database);
    EXPECT_TRUE(db) << db.error().display();
    if (!db) return {-1, -1};
    std::int64_t found = 0;
    for (const auto& number : numbers) {
        found += (*db)->query_int("SELECT COUNT(*) FROM invoices WHERE invoice_no = ?1", number).value().value_or(0);
    }
    return {found, (*db)->query_int("SELECT COUNT(*) FROM invoices").value().value_or(-1)};
}

TEST(OutsideReader, sales_answered_after_another_program_read_the_file_survive_a_crash) {
    ASSERT_TRUE(fs::exists(kSqliteTool)) << "the test reads the shop's file with " << kSqliteTool;
    TempDir dir;
    const fs::path data = dir.path() / "data";
    const fs::path database = data / "tdm.db";
    std::set<std::string> answered;
    std::int64_t variant = 0;
    {
        LiveScript script(data, dir.path() / "first-run");
        ASSERT_EQ(script.send(Json{{"clock", fuzz::kSmallShopInstant}}), Json({{"ok", nullptr}}));
        for (const auto& call : Json::parse(fuzz::kSmallShopCalls)) {
            const Json answer = script.command(call[0], call[1]);
            ASSERT_TRUE(answer.contains("ok")) << call[0] << ": " << answer;
            if (call[0] == "save_product" && variant == 0) variant = answer["ok"]["variantId"];
        }
        answered.insert(saved_sale(script, variant));
        // Held open by this process, the log shows by its link count whether it was ever removed.
        const int wal = ::open((database.string() + "-wal").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(wal, 0) << "no write-ahead log beside the running shop";
        EXPECT_TRUE(holds_posix_lock(script.pid(), database));

        EXPECT_EQ(read_with_sqlite_tool(database, "select count(*) from invoices"), "1");
        answered.insert(saved_sale(script, variant));
        answered.insert(saved_sale(script, variant));

        struct stat log {};
        ASSERT_EQ(::fstat(wal, &log), 0);
        ::close(wal);
        EXPECT_EQ(log.st_nlink, 1u) << "the write-ahead log was removed while the program ran";
        EXPECT_TRUE(holds_posix_lock(script.pid(), database));
        script.kill_now();
    }
    ASSERT_EQ(answered.size(), 3u);

    LiveScript restarted(data, dir.path() / "after-the-crash");
    ASSERT_EQ(restarted.send(Json{{"clock", fuzz::kSmallShopInstant}}), Json({{"ok", nullptr}}));
    ASSERT_TRUE(restarted.command("login", {{"userId", 1}, {"secret", "1234"}}).contains("ok"));
    const std::string next = saved_sale(restarted, variant);
    EXPECT_EQ(answered.count(next), 0u) << "the sale after the crash took the number " << next << " again";
    EXPECT_EQ(restarted.finish(), 0);

    std::set<std::string> all = answered;
    all.insert(next);
    EXPECT_EQ(bills_numbered(database, all), std::make_pair(std::int64_t{4}, std::int64_t{4}));
}

}  // namespace
}  // namespace tdm::testing
