// Memory handed back between uses: a command that reads much of the shop file never holds its
// pages; what a large command frees goes back at its end, as does what many small ones add up to,
// while a small command's stays for reuse; an idle spell gets exactly one release, never while a command is being
// answered, and it hands back what the side threads' arenas keep; background work (a backup and its
// check) counts as a command does.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "services/background.h"
#include "services/memory_release.h"
#include "services/reports/kept_report.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

using MemoryRelease = ShopFixture;
using memory_release::IdleClock;

constexpr std::int64_t kMiB = std::int64_t{1} << 20;

// Rows of `mib` MiB in all, in the file itself (not the write-ahead log).
void fill_file(AppState& state, int mib) {
    auto conn = state.lock_db();
    db::UncheckedWrites fixture_rows(*conn);
    ASSERT_TRUE(conn->exec("CREATE TABLE bulk (b BLOB)"));
    ASSERT_TRUE(conn->run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
                          "INSERT INTO bulk (b) SELECT randomblob(65536) FROM n",
                          mib * 16));
    ASSERT_TRUE(conn->exec("PRAGMA wal_checkpoint(TRUNCATE)"));
}

// One of the process's resident figures in /proc/self/status ("VmRSS:", "RssAnon:").
std::int64_t resident_bytes_of(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::stoll(line.substr(field.size())) * 1024;
    }
    ADD_FAILURE() << "no " << field << " line in /proc/self/status";
    return 0;
}

// Compares every row, so every page of the table is read.
void read_every_row(AppState& state) {
    auto conn = state.lock_db();
    auto rows = conn->query_int("SELECT count(*) FROM bulk WHERE b = zeroblob(65536)");
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->value_or(-1), 0);
}

// Small blocks written to, as a report's rows are, held until freed together. A block taken after
// them and kept until the end holds them below the allocator's top, so that only a release hands
// them back once freed (a free at the top would give them back at once).
class HeldRows {
public:
    // Room taken first, below every block: a list that grew among them would leave holes a pin
    // could land in.
    HeldRows() {
        blocks_.reserve(kMostBlocks);
        pins_.reserve(16);
    }
    ~HeldRows() {
        free_all();
        for (char* pin : pins_) std::free(pin);
    }
    HeldRows(const HeldRows&) = delete;
    HeldRows& operator=(const HeldRows&) = delete;

    void take(int mib) {
        for (std::int64_t i = 0; i < mib * kMiB / static_cast<std::int64_t>(kBlockBytes); ++i) {
            blocks_.push_back(static_cast<char*>(std::malloc(kBlockBytes)));
            std::memset(blocks_.back(), 1, kBlockBytes);
        }
    }
    void free_all() {
        if (blocks_.empty()) return;
        pins_.push_back(static_cast<char*>(std::malloc(4096)));
        for (char* block : blocks_) std::free(block);
        blocks_.clear();
    }

private:
    static constexpr std::size_t kBlockBytes = 4096;
    static constexpr std::size_t kMostBlocks = 256 * (std::size_t{1} << 20) / kBlockBytes;
    std::vector<char*> blocks_;
    std::vector<char*> pins_;
};

// The sanitizer's allocator keeps freed blocks back in its quarantine, whatever the release does.
#if defined(__SANITIZE_ADDRESS__)
#define SKIP_WITHOUT_THE_PROGRAMS_ALLOCATOR() GTEST_SKIP() << "the address sanitizer's allocator keeps freed blocks"
#else
#define SKIP_WITHOUT_THE_PROGRAMS_ALLOCATOR() static_cast<void>(0)
#endif

// The shop file's pages are read through the system's file cache, never kept as the program's.
TEST_F(MemoryRelease, a_command_that_reads_much_of_the_file_never_holds_it) {
    SKIP_WITHOUT_THE_PROGRAMS_ALLOCATOR();  // its quarantine would hold the freed row buffers
    fill_file(*state, 128);
    const std::int64_t before = resident_bytes_of("VmRSS:");
    std::int64_t during = 0;
    {
        memory_release::CommandWatch watch(*state);
        read_every_row(*state);
        during = resident_bytes_of("VmRSS:");
    }
    EXPECT_LT(during - before, 16 * kMiB) << "the pages read became the program's memory";
    EXPECT_LT(resident_bytes_of("VmRSS:") - before, 16 * kMiB);
}

// The release after a large command hands back what it freed and leaves the kept report for the
// screen's next call; the idle release drops it.
TEST_F(MemoryRelease, only_the_idle_release_drops_the_kept_report) {
    SKIP_WITHOUT_THE_PROGRAMS_ALLOCATOR();
    repo::ReportFilter filter;
    filter.dateFrom = "2026-03-01";
    filter.dateTo = "2026-03-31";
    const auto kept = [&] {
        auto conn = state->lock_db();
        return conn->row_cache<reports::KeptReport>().find(report_table::ReportId::sales, filter, true) != nullptr;
    };
    HeldRows rows;
    const std::int64_t before = resident_bytes_of("RssAnon:");
    {
        memory_release::CommandWatch watch(*state);
        rows.take(128);
        rows.free_all();
        state->lock_db()->row_cache<reports::KeptReport>().keep(report_table::ReportId::sales, filter, true, {});
    }
    ASSERT_LT(resident_bytes_of("RssAnon:") - before, 16 * kMiB) << "no release after the large command";
    EXPECT_TRUE(kept()) << "dropped by the release after a large command";
    const auto later = IdleClock::now() + std::chrono::seconds(31);
    ASSERT_TRUE(memory_release::release_when_idle(*state, later));
    EXPECT_FALSE(kept());
}

// A busy counter is never idle: growth is counted from the least figure since the last release,
// so what a day of commands took adds up, even when the command that frees it takes little.
TEST_F(MemoryRelease, many_commands_that_each_take_a_little_leave_no_more_than_one_large_one) {
    SKIP_WITHOUT_THE_PROGRAMS_ALLOCATOR();
    HeldRows rows;
    const std::int64_t before = resident_bytes_of("RssAnon:");
    for (int command = 0; command < 4; ++command) {
        memory_release::CommandWatch watch(*state);
        rows.take(15);
    }
    {
        memory_release::CommandWatch watch(*state);
        rows.take(10);
        rows.free_all();
    }
    EXPECT_LT(resident_bytes_of("RssAnon:") - before, 24 * kMiB);
}

TEST_F(MemoryRelease, a_command_that_frees_little_keeps_it_for_reuse) {
    SKIP_WITHOUT_THE_PROGRAMS_ALLOCATOR();
    HeldRows rows;
    const std::int64_t before = resident_bytes_of("RssAnon:");
    {
        memory_release::CommandWatch watch(*state);
        rows.take(32);
        rows.free_all();
    }
    EXPECT_GT(resident_bytes_of("RssAnon:") - before, 24 * kMiB) << "handed back after a small command";
}

// A side thread that ended leaves what it freed as its arena's top, under the trim threshold. The
// release after a large command keeps it for the next read; the idle release hands it back.
TEST_F(MemoryRelease, only_the_idle_release_hands_back_what_an_ended_side_thread_freed) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator has no per-thread arenas";
#endif
    mallopt(M_MMAP_THRESHOLD, memory_release::kOwnMapFromBytes);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);  // over the thread's top below, so that only a release hands it back
    constexpr std::size_t kBlockBytes = std::size_t{256} << 10;
    constexpr int kBlocks = 160;  // 40 MiB: one heap of a thread's arena holds up to 64 MiB
    std::thread([] {
        std::vector<char*> blocks;
        for (int i = 0; i < kBlocks; ++i) {
            blocks.push_back(static_cast<char*>(std::malloc(kBlockBytes)));
            std::memset(blocks.back(), 1, kBlockBytes);
        }
        for (char* block : blocks) std::free(block);
    }).join();
    const std::int64_t freed = resident_bytes_of("RssAnon:");

    memory_release::release(*state);
    EXPECT_GT(resident_bytes_of("RssAnon:"), freed - 8 * kMiB) << "the top went back after a command";

    memory_release::release_all(*state);
    EXPECT_LT(resident_bytes_of("RssAnon:"), freed - 32 * kMiB);
}

TEST_F(MemoryRelease, an_idle_spell_gets_one_release_and_none_while_a_command_runs) {
    const auto start = IdleClock::now();
    const auto later = [&](int seconds) { return IdleClock::now() + std::chrono::seconds(seconds); };
    { memory_release::CommandWatch watch(*state); }
    EXPECT_FALSE(memory_release::release_when_idle(*state, start));
    {
        memory_release::CommandWatch running(*state);
        EXPECT_FALSE(memory_release::release_when_idle(*state, later(3600)));
    }
    EXPECT_FALSE(memory_release::release_when_idle(*state, later(10)));
    EXPECT_TRUE(memory_release::release_when_idle(*state, later(31)));
    EXPECT_FALSE(memory_release::release_when_idle(*state, later(62)));

    { memory_release::CommandWatch next(*state); }
    EXPECT_TRUE(memory_release::release_when_idle(*state, later(31)));
}

// The check of a backup frees what its threads read into their arenas; when it runs after the
// idle spell's release, only another release hands that back.
TEST_F(MemoryRelease, a_backup_after_the_idle_release_gets_a_release_of_its_own) {
    { memory_release::CommandWatch last(*state); }
    EXPECT_TRUE(memory_release::release_when_idle(*state, IdleClock::now() + std::chrono::seconds(31)));

    background::periodic_backup_loop(*state, [](std::chrono::seconds) { return false; });
    const auto ended = IdleClock::now();
    EXPECT_FALSE(memory_release::release_when_idle(*state, ended + std::chrono::seconds(10)));
    EXPECT_TRUE(memory_release::release_when_idle(*state, ended + std::chrono::seconds(31)));
}

}  // namespace
}  // namespace tdm::testing
