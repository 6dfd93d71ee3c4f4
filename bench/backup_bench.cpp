// Backups of a ~1 GB shop database: the checked backup (`make_backup`: the copy read beside the
// writers, the sync and the integrity check of the copy side by side, the prune) against copying
// the file with `cp`, and with `cp` followed by `sync` of the copy (the backup syncs its copy, so
// that is the like-for-like figure); the check alone (BM_CheckOfCopy, read through the memory map
// the program uses); and how long a sale waits for the connection while a backup runs.
//
// The shop is set up once per run and filled to about 1 GB with set-based inserts and no journal.
// "Sale" runs a writer beside the backup that saves a 10-row transaction under the connection lock
// again and again; max_wait_ms is the longest it waited for the lock, step_ms the longest the
// backup held it (once, to learn the database's file). Targets: BM_MakeBackup within 1.5x of
// BM_CopyWithCp (and of BM_CopyWithCpAndSync), max_wait_ms no more than step_ms.
//
//   backup_bench --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "lib.h"
#include "services/backup/backup_files.h"
#include "services/backup/shop_copies.h"
#include "util/log.h"
#include "util/ulid.h"

namespace tdm::bench {
namespace {

namespace fs = std::filesystem;
using Ms = std::chrono::duration<double, std::milli>;

constexpr const char* kFill = R"SQL(
CREATE TABLE IF NOT EXISTS bench_fill (id INTEGER PRIMARY KEY, body BLOB NOT NULL);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1100000)
INSERT INTO bench_fill (body) SELECT randomblob(900) FROM n;
CREATE TABLE IF NOT EXISTS bench_sales (id INTEGER PRIMARY KEY, line INTEGER, total INTEGER);
)SQL";

// A shop filled to about 1 GB in its own folder, made on first use and removed at exit.
class Shop {
public:
    static Shop& get() {
        static Shop shop;
        return shop;
    }
    ~Shop() {
        state.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path database() const { return dir / kDatabaseFileName; }

    fs::path dir = fs::temp_directory_path() / ("tdm-backup-bench-" + new_ulid(0));
    Clock clock;
    std::unique_ptr<AppState> state;

private:
    Shop() {
        log::init({}, false);
        state = std::move(init_app_state(dir, "bench", clock).value());
        auto made = state->lock_db()->exec(std::string("PRAGMA synchronous = OFF;") + kFill + "PRAGMA synchronous = FULL;");
        if (!made) {
            std::fprintf(stderr, "filling the shop failed: %s\n", made.error().display().c_str());
            std::abort();
        }
        std::fprintf(stderr, "database: %.0f MB\n", static_cast<double>(fs::file_size(database())) / 1e6);
    }
};

void BM_CopyWithCp(benchmark::State& st) {
    Shop& shop = Shop::get();
    const fs::path target = shop.dir / "cp-copy.db";
    const std::string command = "cp '" + shop.database().string() + "' '" + target.string() + "'";
    for (auto _ : st) {
        if (std::system(command.c_str()) != 0) st.SkipWithError("cp failed");
        st.PauseTiming();
        fs::remove(target);
        st.ResumeTiming();
    }
}
BENCHMARK(BM_CopyWithCp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_CopyWithCpAndSync(benchmark::State& st) {
    Shop& shop = Shop::get();
    const fs::path target = shop.dir / "cp-copy.db";
    const std::string command =
        "cp '" + shop.database().string() + "' '" + target.string() + "' && sync '" + target.string() + "'";
    for (auto _ : st) {
        if (std::system(command.c_str()) != 0) st.SkipWithError("cp or sync failed");
        st.PauseTiming();
        fs::remove(target);
        st.ResumeTiming();
    }
}
BENCHMARK(BM_CopyWithCpAndSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The part of a backup spent on checking the copy, for the breakdown.
void BM_CheckOfCopy(benchmark::State& st) {
    Shop& shop = Shop::get();
    const fs::path target = shop.dir / "checked-copy.db";
    fs::copy_file(shop.database(), target, fs::copy_options::overwrite_existing);
    for (auto _ : st) {
        auto copy = db::open_read_only(target);
        if (copy) (void)(*copy)->exec("PRAGMA mmap_size = 1073741824");
        auto answer = copy ? (*copy)->query_text("PRAGMA integrity_check") : Result<std::optional<std::string>>(copy.error());
        if (!answer || answer->value_or("") != "ok") st.SkipWithError("check failed");
    }
    fs::remove(target);
}
BENCHMARK(BM_CheckOfCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_MakeBackup(benchmark::State& st) {
    Shop& shop = Shop::get();
    for (auto _ : st) {
        auto made = backup::make_backup(backup::shop_source(*shop.state), shop.dir, shop.clock.now(),
                                        find_zone("Asia/Karachi"));
        if (!made) {
            st.SkipWithError(made.error().display().c_str());
            break;
        }
        st.PauseTiming();
        fs::remove_all(shop.dir / "backups");
        st.ResumeTiming();
    }
}
BENCHMARK(BM_MakeBackup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The backup with a writer beside it: the writer's longest wait for the lock against the copy's
// longest hold of it.
void BM_SaleDuringBackup(benchmark::State& st) {
    Shop& shop = Shop::get();
    double max_wait = 0, max_step = 0;
    std::int64_t sales = 0;
    for (auto _ : st) {
        std::atomic<bool> done{false};
        std::thread writer([&] {
            while (!done) {
                auto asked = std::chrono::steady_clock::now();
                auto conn = shop.state->lock_db();
                max_wait = std::max(max_wait, Ms(std::chrono::steady_clock::now() - asked).count());
                auto tx = db::WriteTx::begin(*conn);
                for (int line = 0; line < 10; ++line) (void)conn->run("INSERT INTO bench_sales (line, total) VALUES (?1, ?2)", line, 1000);
                (void)tx->commit();
                ++sales;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        db::SourceAccess timed = [&](const std::function<void(db::Db&)>& use) {
            auto conn = shop.state->lock_db();
            auto started = std::chrono::steady_clock::now();
            use(*conn);
            max_step = std::max(max_step, Ms(std::chrono::steady_clock::now() - started).count());
        };
        auto made = backup::make_backup(timed, shop.dir, shop.clock.now(), find_zone("Asia/Karachi"));
        done = true;
        writer.join();
        if (!made) st.SkipWithError(made.error().display().c_str());
        fs::remove_all(shop.dir / "backups");
    }
    st.counters["max_wait_ms"] = max_wait;
    st.counters["step_ms"] = max_step;
    st.counters["sales"] = static_cast<double>(sales);
}
BENCHMARK(BM_SaleDuringBackup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace tdm::bench

BENCHMARK_MAIN();
