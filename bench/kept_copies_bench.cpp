// The kept tables' comparison with a recount of their rows, and their rebuild, on the grown shops A
// ("1GB": 100,000 products, three years of bills) and B ("1M": 1,000,000 products, 30 days) of
// support/shop_generator.h, and the whole start that applies a staged restore of each.
//
//  - BM_CompareKeptTables: stale_kept_tables on the shop's own connection, as the shop's check and
//    the start after a restore run it (every kept table sound, so nothing is rebuilt).
//  - BM_RebuildKeptTables: every kept table emptied and filled from the rows, in a transaction
//    that is rolled back: what a start or a check pays for a file whose copies all differ.
//  - BM_RestoreStart: a start that finds the shop staged as "pending-restore.db": its check, the
//    swap, the comparison (and no rebuild), up to the state handed back; BM_PlainStart the same
//    start without a staged copy, for the difference.
//
//   kept_copies_bench --benchmark_repetitions=3
//
// Target: the start budget is 2 s to the sign-in's answer on shops A and B.
#include <benchmark/benchmark.h>

#include "db/check/kept_copies.h"
#include "db/shop_connection.h"
#include "support/bench_main.h"
#include "support/kept_shop.h"

namespace tdm::bench {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<db::Db> open_migrated(const ShopSize& size) {
    auto db = db::Db::open(migrated_shop(size) / kDatabaseFileName);
    if (!db || !db::configure_shop_connection(**db)) std::abort();
    return std::move(*db);
}

void BM_CompareKeptTables(benchmark::State& state) {
    const ShopSize& size = kShopSizes[state.range(0)];
    auto db = open_migrated(size);
    for (auto _ : state) {
        auto stale = db::stale_kept_tables(*db);
        if (!stale || !stale->empty()) state.SkipWithError("the kept tables of a generated shop must agree");
    }
    state.SetLabel(size.name);
}

void BM_RebuildKeptTables(benchmark::State& state) {
    const ShopSize& size = kShopSizes[state.range(0)];
    auto db = open_migrated(size);
    const std::vector<std::string> all = {"stock_figures", "sales_line_days", "sales_line_years",
                                          "products_without_variants"};
    for (auto _ : state) {
        if (!db->exec("BEGIN IMMEDIATE")) std::abort();
        if (!db::rebuild_kept_tables(*db, all)) state.SkipWithError("rebuild failed");
        state.PauseTiming();
        if (!db->exec("ROLLBACK")) std::abort();
        state.ResumeTiming();
    }
    state.SetLabel(size.name);
}

// A data folder holding the migrated shop as "tdm.db" and, when staged, again as the staged copy.
void start_once(benchmark::State& state, bool staged) {
    const ShopSize& size = kShopSizes[state.range(0)];
    const fs::path& shop = migrated_shop(size);
    RunFolder folder(fs::temp_directory_path() / ("tdm-restore-start-" + std::string(size.name) + "-" + new_ulid(0)));
    Clock clock;
    freeze_at_kept_shop(clock, size);
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(folder.path());
        fs::create_directories(folder.path());
        fs::copy_file(shop / kDatabaseFileName, folder.path() / kDatabaseFileName);
        if (staged) fs::copy_file(shop / kDatabaseFileName, folder.path() / "pending-restore.db");
        state.ResumeTiming();
        auto started = init_app_state(folder.path(), "bench", clock, StartBackup::on_background_thread,
                                      StartCatchUp::beside_first_answer);
        if (!started) state.SkipWithError(started.error().display().c_str());
        state.PauseTiming();
        started->reset();
        state.ResumeTiming();
    }
    state.SetLabel(size.name);
}

void BM_RestoreStart(benchmark::State& state) { start_once(state, true); }
void BM_PlainStart(benchmark::State& state) { start_once(state, false); }

BENCHMARK(BM_CompareKeptTables)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RebuildKeptTables)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_PlainStart)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_RestoreStart)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
}  // namespace tdm::bench

int main(int argc, char** argv) { return tdm::bench::run_benches(argc, argv); }
