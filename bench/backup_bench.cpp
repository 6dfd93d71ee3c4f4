// Backups of two ~1 GB shop databases: "blobs", one big table of blobs with no index (the copy
// itself), and "shop", three years of a busy shop with its many tables and indexes (the shop
// generator of the start-up bench), where checking the copy costs most. For each: the checked
// backup (`make_backup`: the copy read beside the writers, the sync and the check of the copy side
// by side, the prune) against copying the file with `cp`, and with `cp` followed by `sync` of the
// copy (the backup syncs its copy, so that is the like-for-like figure); the backup a start or a
// close takes apart in its two halves: the copy (BM_UncheckedCopy, what the start and the close
// wait for) and the background thread's check and naming of it (BM_NameCheckedBackup, read without
// a memory map); the check alone (BM_CheckOfCopy: "full" is one `PRAGMA integrity_check`,
// "parallel" the check a backup runs, both reading through the memory map the program uses); and
// how long a sale waits for the connection while a backup runs; and the check of a file chosen to
// restore (BM_RestoreCheck), whole and its check of stored values alone.
//
// Each shop is set up once per run and removed at exit; "blobs" is filled with set-based inserts
// and no journal. "Sale" runs a writer beside the backup that saves a 10-row transaction under the
// connection lock again and again; max_wait_ms is the longest it waited for the lock, step_ms the
// longest the backup held it (once, to learn the database's file). Targets: BM_UncheckedCopy within
// 1.5x of BM_CopyWithCpAndSync of the same shop (run with --benchmark_repetitions, so that both
// meet the machine's quiet and busy moments), max_wait_ms no more than step_ms.
//
//   backup_bench --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <thread>

#include "db/check/backup_copy.h"
#include "db/check/backup_copy_check.h"
#include "db/check/stored_values.h"
#include "services/backup/backup_files.h"
#include "services/backup/inspect.h"
#include "services/backup/shop_copies.h"
#include "startup/open_shop.h"
#include "support/bench_main.h"
#include "support/shop_generator.h"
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
)SQL";

// The table the sale beside a backup writes to.
constexpr const char* kSales =
    "CREATE TABLE IF NOT EXISTS bench_sales (id INTEGER PRIMARY KEY, line INTEGER, total INTEGER)";

enum ShopKind { kBlobs = 0, kGrownShop = 1 };
constexpr const char* kKindNames[] = {"blobs", "shop"};

// A shop of about 1 GB in its own folder, made on first use and removed at exit.
class Shop {
public:
    static Shop& get(int kind) {
        static std::map<int, std::unique_ptr<Shop>> shops;
        auto& shop = shops[kind];
        if (!shop) shop.reset(new Shop(static_cast<ShopKind>(kind)));
        return *shop;
    }
    ~Shop() {
        state.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path database() const { return dir / kDatabaseFileName; }
    // A copy in the backup's own form: the shop's last commits in it, one file, no companions.
    void copy_to(const fs::path& target) {
        auto copy = std::move(db::Db::open(target).value());
        (void)copy->exec("PRAGMA journal_mode = OFF");
        auto conn = state->lock_db();
        sqlite3_backup* backup = sqlite3_backup_init(copy->handle(), "main", conn->handle(), "main");
        sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
        (void)copy->query_text("PRAGMA journal_mode = DELETE");
    }

    fs::path dir;
    Clock clock;
    std::unique_ptr<AppState> state;

private:
    explicit Shop(ShopKind kind)
        : dir(fs::temp_directory_path() / ("tdm-backup-bench-" + std::string(kKindNames[kind]) + "-" + new_ulid(0))) {
        log::init({}, false);
        if (kind == kGrownShop) generate_shop(dir, kShopSizes[1]);
        state = std::move(init_app_state(dir, "bench", clock).value());
        std::string fill =
            kind == kBlobs ? std::string("PRAGMA synchronous = OFF;") + kFill + "PRAGMA synchronous = FULL;" : "";
        auto made = state->lock_db()->exec(fill + kSales);
        if (!made) {
            std::fprintf(stderr, "filling the shop failed: %s\n", made.error().display().c_str());
            std::abort();
        }
        std::fprintf(stderr, "%s database: %.0f MB\n", kKindNames[kind],
                     static_cast<double>(fs::file_size(database())) / 1e6);
    }
};

void label(benchmark::State& st, const Shop& shop) {
    st.SetLabel(kKindNames[st.range(0)]);
    st.counters["db_mb"] = static_cast<double>(fs::file_size(shop.database())) / 1e6;
}

void BM_CopyWithCp(benchmark::State& st) {
    Shop& shop = Shop::get(static_cast<int>(st.range(0)));
    const fs::path target = shop.dir / "cp-copy.db";
    const std::string command = "cp '" + shop.database().string() + "' '" + target.string() + "'";
    for (auto _ : st) {
        if (std::system(command.c_str()) != 0) st.SkipWithError("cp failed");
        st.PauseTiming();
        fs::remove(target);
        st.ResumeTiming();
    }
    label(st, shop);
}
BENCHMARK(BM_CopyWithCp)->Arg(kBlobs)->Arg(kGrownShop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_CopyWithCpAndSync(benchmark::State& st) {
    Shop& shop = Shop::get(static_cast<int>(st.range(0)));
    const fs::path target = shop.dir / "cp-copy.db";
    const std::string command =
        "cp '" + shop.database().string() + "' '" + target.string() + "' && sync '" + target.string() + "'";
    for (auto _ : st) {
        if (std::system(command.c_str()) != 0) st.SkipWithError("cp or sync failed");
        st.PauseTiming();
        fs::remove(target);
        st.ResumeTiming();
    }
    label(st, shop);
}
BENCHMARK(BM_CopyWithCpAndSync)
    ->Arg(kBlobs)
    ->Arg(kGrownShop)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The part of a backup spent on checking the copy, for the breakdown. Second argument: 0 for the
// one full `PRAGMA integrity_check`, 1 for the check a backup runs.
void BM_CheckOfCopy(benchmark::State& st) {
    Shop& shop = Shop::get(static_cast<int>(st.range(0)));
    const bool full = st.range(1) == 0;
    const fs::path target = shop.dir / "checked-copy.db";
    shop.copy_to(target);
    constexpr std::int64_t kMapped = 1073741824;
    for (auto _ : st) {
        Result<void> checked =
            full ? db::full_integrity_check(target, kMapped) : db::check_backup_copy(target, kMapped);
        if (!checked) st.SkipWithError(checked.error().display().c_str());
    }
    fs::remove(target);
    label(st, shop);  // then the label that names the check
    st.SetLabel(std::string(kKindNames[st.range(0)]) + (full ? " full" : " parallel"));
}
BENCHMARK(BM_CheckOfCopy)
    ->ArgsProduct({{kBlobs, kGrownShop}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The check of a file chosen to restore, on a copy of the grown shop. Argument: 0 for the whole
// check a preview, a restore request and the start that applies it run (inspect_backup_file), 1 for
// its check of stored values alone (full-text indexes, foreign keys, column types and bounds).
void BM_RestoreCheck(benchmark::State& st) {
    Shop& shop = Shop::get(kGrownShop);
    const bool whole = st.range(0) == 0;
    const fs::path target = shop.dir / "chosen.db";
    shop.copy_to(target);
    // The bench's own table is no part of the program's schema, which a file to restore must match.
    (void)db::Db::open(target).value()->exec("DROP TABLE bench_sales");
    // The check runs on several threads, and the benchmark's CPU time counts only this one.
    const std::clock_t cpu_before = std::clock();
    for (auto _ : st) {
        if (whole) {
            auto checked = backup::inspect_backup_file(target, Clock().now());
            if (!checked) st.SkipWithError(checked.error().display().c_str());
        } else {
            auto fault = db::stored_value_fault(target);
            if (!fault || *fault) st.SkipWithError(fault ? fault->value().c_str() : fault.error().display().c_str());
        }
    }
    st.counters["process_cpu_s"] = static_cast<double>(std::clock() - cpu_before) / CLOCKS_PER_SEC;
    fs::remove(target);
    st.counters["db_mb"] = static_cast<double>(fs::file_size(shop.database())) / 1e6;
    st.SetLabel(whole ? "inspect_backup_file" : "stored values");
}
BENCHMARK(BM_RestoreCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_MakeBackup(benchmark::State& st) {
    Shop& shop = Shop::get(static_cast<int>(st.range(0)));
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
    label(st, shop);
}
BENCHMARK(BM_MakeBackup)->Arg(kBlobs)->Arg(kGrownShop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The half of a start's or a close's backup that they wait for: the copy, synced, left under its
// unchecked name.
void BM_UncheckedCopy(benchmark::State& st) {
    Shop& shop = Shop::get(static_cast<int>(st.range(0)));
    for (auto _ : st) {
        auto taken = backup::take_unchecked_backup(backup::shop_source(*shop.state), shop.dir, shop.clock.now(),
                                                   find_zone("Asia/Karachi"));
        if (!taken) {
            st.SkipWithError(taken.error().display().c_str());
            break;
        }
        st.PauseTiming();
        fs::remove_all(shop.dir / "backups");
        st.ResumeTiming();
    }
    label(st, shop);
}
BENCHMARK(BM_UncheckedCopy)->Arg(kBlobs)->Arg(kGrownShop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The other half, on the background thread: the check of the copy and its rename to the final name.
void BM_NameCheckedBackup(benchmark::State& st) {
    Shop& shop = Shop::get(static_cast<int>(st.range(0)));
    for (auto _ : st) {
        st.PauseTiming();
        const auto* zone = find_zone("Asia/Karachi");
        auto taken = backup::take_unchecked_backup(backup::shop_source(*shop.state), shop.dir, shop.clock.now(), zone);
        st.ResumeTiming();
        auto named = taken ? backup::name_checked_backup(*taken, backup::local_minute(shop.clock.now(), zone))
                           : Result<fs::path>(taken.error());
        if (!named) {
            st.SkipWithError(named.error().display().c_str());
            break;
        }
        st.PauseTiming();
        fs::remove_all(shop.dir / "backups");
        st.ResumeTiming();
    }
    label(st, shop);
}
BENCHMARK(BM_NameCheckedBackup)
    ->Arg(kBlobs)
    ->Arg(kGrownShop)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The backup with a writer beside it: the writer's longest wait for the lock against the copy's
// longest hold of it.
void BM_SaleDuringBackup(benchmark::State& st) {
    Shop& shop = Shop::get(static_cast<int>(st.range(0)));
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
                for (int line = 0; line < 10; ++line)
                    (void)conn->run("INSERT INTO bench_sales (line, total) VALUES (?1, ?2)", line, 1000);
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
    label(st, shop);
}
BENCHMARK(BM_SaleDuringBackup)
    ->Arg(kBlobs)
    ->Arg(kGrownShop)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
}  // namespace tdm::bench

int main(int argc, char** argv) { return tdm::bench::run_benches(argc, argv); }
