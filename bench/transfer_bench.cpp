// Stock transfers and the recount on a shop with 100,000 products and 1,000,000 stock movements:
// a 50-line transfer between warehouses and a recount that rewrites 1,000 levels, each beside a
// bare SQL transaction writing the same rows on the same connection, and a 1,000-line branch file
// exported and imported.
//
// The shop is generated with set-based INSERT ... SELECT statements in one transaction; its levels
// agree with its movement log. Compare BM_TransferFiftyLines with BM_BareTransferTransaction and
// BM_RecountThousandLevels with BM_BareRecountTransaction (the writes alone) and
// BM_BareRecountWithCheck (the same writes after the same check query). Build with -DTDM_BENCH=ON
// and run build/bench/transfer_bench --benchmark_repetitions=5
// --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "commands/dispatcher.h"
#include "core/instant.h"
#include "services/stock/branch_transfer_file.h"
#include "services/stock/stock_check.h"
#include "startup/open_shop.h"
#include "support/bench_main.h"
#include "support/generated_shop.h"
#include "util/ulid.h"

namespace tdm::bench {
namespace {

// The frozen clock's first instant. Its day, 2026-10-09, is repeated as a literal business date in
// the bare SQL and in the incoming file, so moving this start means changing those too.
constexpr const char* kStart = "2026-10-09T08:15:00.000Z";
// Shared by the command case and its bare SQL counterpart, so both move the same 50 variants and
// their figures stay comparable.
constexpr int kTransferLines = 50;
constexpr int kRecountLevels = 1000;
constexpr int kFileLines = 1000;

// Each variant gets ten purchases of 100,000,000 milli-units in the default warehouse, with
// running balances from 100,000,000 to 1,000,000,000. The level inserted afterwards is that last
// balance, so log and levels agree before a case disturbs them. The second warehouse starts with
// no level rows at all. The codes P1 to P100000 are what the import file refers to, and bench_seq
// is the counter row that the bare transfer updates.
constexpr const char* kGenerate = R"SQL(
BEGIN;
INSERT INTO warehouses (uuid, name, is_active, created_at, updated_at)
VALUES ('BENCHSTORE', 'Store', 1, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z');
INSERT INTO business_modules (module, enabled, updated_at) VALUES ('warehouses', 1, '2026-01-01T00:00:00.000Z')
ON CONFLICT(module) DO UPDATE SET enabled = 1;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
INSERT INTO products (uuid, kind, name, code, created_at, updated_at)
SELECT printf('BP%08d', i), 'stock', 'Product ' || i, 'P' || i, '2026-01-01T00:00:00.000Z',
       '2026-01-01T00:00:00.000Z' FROM n;
INSERT INTO product_variants (uuid, product_id, is_default, barcode, cost_paisa, created_at, updated_at)
SELECT 'BV' || substr(uuid, 3), id, 1, '89' || id, 800 + id % 40000, created_at, updated_at FROM products;
WITH RECURSIVE m(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM m WHERE j < 10)
INSERT INTO inventory_log (uuid, at, business_date, variant_id, warehouse_id, kind, qty_milli, unit_cost_paisa,
                           balance_after_milli, source_type)
SELECT printf('BL%08d%02d', v.id, m.j), '2026-01-01T00:00:00.000Z', '2026-01-01', v.id,
       (SELECT id FROM warehouses WHERE is_default = 1), 'purchase', 100000000, 800, 100000000 * m.j, 'purchase'
FROM product_variants v, m;
INSERT INTO stock_levels (variant_id, warehouse_id, qty_milli, updated_at)
SELECT id, (SELECT id FROM warehouses WHERE is_default = 1), 1000000000, created_at FROM product_variants;
INSERT OR REPLACE INTO app_meta (key, value) VALUES ('bench_seq', '0');
COMMIT;
)SQL";

// One shop shared by all cases in the process, because generating a million movements for each
// case would take too long. Changes therefore carry over: stock moved or imported by one case is
// still there when the next one runs.
class BenchShop {
public:
    // The shop is built on the first call, by whichever case runs first. The cases call this
    // before their timing loop, so generation stays out of the figures. The static object is
    // destroyed after main returns, which removes the temporary folder.
    static BenchShop& get() {
        static BenchShop shop;
        return shop;
    }
    AppState& state() { return shop_.state(); }
    const std::filesystem::path& dir() const { return shop_.dir(); }
    std::int64_t main_warehouse() const { return main_; }
    std::int64_t store_warehouse() const { return store_; }
    // Every write at a later instant, as in a real shop.
    Instant next_instant() { return shop_.advance(250); }

private:
    // The members are initialised first, so the generated rows exist when these queries run. The
    // first value() unwraps the query's result and the second the row it must have found. The ids
    // are read once here so that no timed loop has to look them up.
    BenchShop() {
        auto conn = shop_.state().lock_db();
        main_ = conn->query_int("SELECT id FROM warehouses WHERE is_default = 1").value().value();
        store_ = conn->query_int("SELECT id FROM warehouses WHERE uuid = 'BENCHSTORE'").value().value();
    }

    GeneratedShop shop_{"transfer", kStart, kGenerate};
    std::int64_t main_ = 0;
    std::int64_t store_ = 0;
};

// Spreads the lines evenly over the 100,000 variants, so a transfer touches scattered rows rather
// than neighbouring ones. With 50 lines the step is 2,000, giving 1, 2001 and so on to 98001; with
// 1,000 lines it is 100, ending at 99901. The count must not exceed 100,000, or the step becomes 0
// and every line names variant 1. For both counts used here the ids end in 01, so they never meet
// the recount's ids, which end in 07.
std::int64_t line_variant(int i, int count) { return 1 + static_cast<std::int64_t>(i) * (100000 / count); }

Json transfer_lines(int count) {
    Json lines = Json::array();
    for (int i = 0; i < count; ++i) lines.push_back({{"variantId", line_variant(i, count)}, {"qtyMilli", 1000}});
    return lines;
}

// Goes through the dispatcher, so the figure covers the whole command and not just its SQL. A
// refused command marks the case as errored, which stops its loop before the next iteration and
// makes the program exit with 1.
void call_or_skip(benchmark::State& s, std::string_view name, const Json& args) {
    auto reply = commands::invoke_dispatcher(&BenchShop::get().state(), name, args);
    if (reply.outcome != commands::Outcome::ok) s.SkipWithError(reply.body.dump().c_str());
}

void BM_TransferFiftyLines(benchmark::State& s) {
    auto& shop = BenchShop::get();
    // Built once outside the loop, so the cost of assembling 50 lines of JSON is not counted.
    const Json args{
        {"input",
         {{"toWarehouseId", shop.store_warehouse()}, {"lines", transfer_lines(kTransferLines)}, {"notes", ""}}}};
    for (auto _ : s) {
        shop.next_instant();
        call_or_skip(s, "transfer_stock", args);
    }
}
// Real time is reported because a committing write may wait on the disk, which CPU time would not
// show.
BENCHMARK(BM_TransferFiftyLines)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The rows a 50-line transfer writes, by hand: counter, header, per line the two levels, the two
// log rows and the item row, and the audit row.
void BM_BareTransferTransaction(benchmark::State& s) {
    auto& shop = BenchShop::get();
    // Static because the library may call this function several times, to settle the iteration
    // count and for repetitions. A plain local would start again at BARE-1 in a shop that already
    // holds that transfer number.
    static std::int64_t bare_count = 0;
    for (auto _ : s) {
        const Instant now = shop.next_instant();
        const std::string at = instant_text(now);
        auto conn = shop.state().lock_db();
        auto& db = *conn;
        ++bare_count;
        // IMMEDIATE takes SQLite's write lock at once instead of at the first write. From here on,
        // good short-circuits: after one failure no later statement runs and control falls through
        // to the rollback.
        bool good = static_cast<bool>(db.exec("BEGIN IMMEDIATE"));
        good = good && db.run("UPDATE app_meta SET value = ?1 WHERE key = 'bench_seq'", std::to_string(bare_count));
        good =
            good && db.run("INSERT INTO stock_transfers (uuid, transfer_no, kind, from_warehouse_id, to_warehouse_id, "
                           "business_date, notes, created_at, updated_at, created_by, updated_by) "
                           "VALUES (?1, ?2, 'internal', ?3, ?4, '2026-10-09', '', ?5, ?5, 1, 1)",
                           new_ulid(now), "BARE-" + std::to_string(bare_count), shop.main_warehouse(),
                           shop.store_warehouse(), at);
        // Read straight after the header's insert, since the inserts below change the last id. If
        // the header failed the value is meaningless, but good is then false and nothing uses it.
        const std::int64_t transfer = db.last_insert_id();
        // Five rows a line make 250; with the counter, header and audit row the transaction writes
        // 253.
        for (int i = 0; i < kTransferLines && good; ++i) {
            const std::int64_t variant = line_variant(i, kTransferLines);
            // The same quantity leaves the main warehouse and enters the store, so a variant's
            // total stock is unchanged.
            for (auto [warehouse, qty] : {std::pair{shop.main_warehouse(), -1000}, {shop.store_warehouse(), 1000}}) {
                // The store has no level for a variant until something first arrives, so the
                // upsert inserts 1000 then and adds to it later, giving 2000 after a second
                // transfer. The COALESCE in the conflict target lets levels without a batch
                // collide, as SQLite treats NULLs in a unique index as distinct. The log row
                // carries the same quantity as the level change, which keeps their sums in step.
                good =
                    good &&
                    db.run("INSERT INTO stock_levels (variant_id, warehouse_id, qty_milli, updated_at) "
                           "VALUES (?1, ?2, ?3, ?4) ON CONFLICT (variant_id, warehouse_id, COALESCE(batch_id, 0)) "
                           "DO UPDATE SET qty_milli = qty_milli + excluded.qty_milli, updated_at = excluded.updated_at",
                           variant, warehouse, qty, at) &&
                    db.run("INSERT INTO inventory_log (uuid, at, business_date, variant_id, warehouse_id, kind, "
                           "qty_milli, unit_cost_paisa, balance_after_milli, source_type, source_id, reason, user_id) "
                           "VALUES (?1, ?2, '2026-10-09', ?3, ?4, 'transfer_out', ?5, 800, 0, 'transfer', ?6, '', 1)",
                           new_ulid(now), at, variant, warehouse, qty, transfer);
            }
            good =
                good && db.run("INSERT INTO stock_transfer_items (transfer_id, variant_id, qty_milli, unit_cost_paisa, "
                               "serials_json) VALUES (?1, ?2, 1000, 800, '[]')",
                               transfer, variant);
        }
        // Fixed texts fill both hash columns, so this baseline includes no hashing.
        good = good && db.run("INSERT INTO audit_log (at, user_id, action, entity, entity_id, after_json, prev_hash, "
                              "hash) VALUES (?1, 1, 'transfer', 'stock', ?2, '{}', 'x', 'y')",
                              at, std::to_string(transfer));
        good = good && db.exec("COMMIT");
        // Without the rollback the shared connection could stay inside a transaction, and the next
        // BEGIN would fail. Its own result is ignored because there may be no transaction open, as
        // when BEGIN itself failed.
        if (!good) {
            (void)db.exec("ROLLBACK");
            s.SkipWithError("bare transaction failed");
        }
    }
}
BENCHMARK(BM_BareTransferTransaction)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Puts 1,000 levels of the main warehouse one milli-unit off their log, outside the timing.
void unsettle_levels(benchmark::State& s) {
    s.PauseTiming();
    auto& shop = BenchShop::get();
    auto conn = shop.state().lock_db();
    // The ids 7, 107 and so on to 99907 are exactly 1,000 variants. The bare recount steps through
    // the same ids, so this condition and that loop must change together.
    if (!conn->run("UPDATE stock_levels SET qty_milli = qty_milli + 1 WHERE warehouse_id = ?1 AND variant_id IN "
                   "(SELECT id FROM product_variants WHERE id % 100 = 7)",
                   shop.main_warehouse())) {
        s.SkipWithError("could not unsettle the levels");
    }
    s.ResumeTiming();
}

// The levels are disturbed again before each recount, because the previous one has already
// corrected them; otherwise later iterations would time the check with nothing to rewrite.
void BM_RecountThousandLevels(benchmark::State& s) {
    auto& shop = BenchShop::get();
    for (auto _ : s) {
        unsettle_levels(s);
        shop.next_instant();
        call_or_skip(s, "recount_stock", Json::object());
    }
}
BENCHMARK(BM_RecountThousandLevels)->Unit(benchmark::kMillisecond)->UseRealTime();

// The rows a recount of those 1,000 levels writes, by hand: the levels and one audit row. With
// `check`, the same mismatch query runs first, as the recount must to know what to write.
void bare_recount(benchmark::State& s, bool check) {
    auto& shop = BenchShop::get();
    for (auto _ : s) {
        unsettle_levels(s);
        const std::string at = instant_text(shop.next_instant());
        auto conn = shop.state().lock_db();
        auto& db = *conn;
        bool good = static_cast<bool>(db.exec("BEGIN IMMEDIATE"));
        // Only the query's success is used. The loop below already knows which levels are off, so
        // the check adds its own time and changes nothing that is written.
        if (check) good = good && static_cast<bool>(stock::find_stock_mismatches(db));
        for (std::int64_t variant = 7; variant <= 100000 && good; variant += 100) {
            // Takes off the one milli-unit that unsettle_levels added, which brings the level back
            // to its log for the next iteration. The COALESCE condition selects the level held
            // without a batch.
            good = static_cast<bool>(db.run("UPDATE stock_levels SET qty_milli = qty_milli - 1, updated_at = ?3 "
                                            "WHERE variant_id = ?1 AND warehouse_id = ?2 AND COALESCE(batch_id, 0) = 0",
                                            variant, shop.main_warehouse(), at));
        }
        good = good && db.run("INSERT INTO audit_log (at, user_id, action, entity, entity_id, before_json, prev_hash, "
                              "hash) VALUES (?1, 1, 'recount', 'stock', '0', '[]', 'x', 'y')",
                              at);
        good = good && db.exec("COMMIT");
        if (!good) {
            (void)db.exec("ROLLBACK");
            s.SkipWithError("bare transaction failed");
        }
    }
}
void BM_BareRecountTransaction(benchmark::State& s) { bare_recount(s, false); }
BENCHMARK(BM_BareRecountTransaction)->Unit(benchmark::kMillisecond)->UseRealTime();
// Subtracting the case without the check from this one gives the approximate cost of the mismatch
// query.
void BM_BareRecountWithCheck(benchmark::State& s) { bare_recount(s, true); }
BENCHMARK(BM_BareRecountWithCheck)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportThousandLines(benchmark::State& s) {
    auto& shop = BenchShop::get();
    // Every iteration names the same path, in the shop's temporary folder beside its data, so the
    // exported file goes when the shop does.
    const Json args{{"branch", "Branch 2"},
                    {"input", {{"lines", transfer_lines(kFileLines)}, {"notes", ""}}},
                    {"path", (shop.dir() / "export.json").string()}};
    for (auto _ : s) {
        shop.next_instant();
        call_or_skip(s, "export_branch_transfer", args);
    }
}
BENCHMARK(BM_ExportThousandLines)->Unit(benchmark::kMillisecond)->UseRealTime();

// A sender's file of 1,000 lines, matched here by product code; each import needs a new file id.
std::string write_incoming_file(const std::filesystem::path& path) {
    stock::TransferFile f;
    f.format = std::string(stock::kTransferFormat);
    // The time part is fixed at 0, so ids differ through the ULID's random part.
    f.fileId = new_ulid(0);
    f.fromShop = "Far Shop";
    f.toBranch = "Here";
    f.transferNo = "TR-2610-00001";
    f.businessDate = "2026-10-09";
    for (int i = 0; i < kFileLines; ++i) {
        // Variant ids serve as product numbers because the generator makes one variant per product
        // in the same order; the second line is P101. The values are positional, so reordering the
        // fields of FileLine would silently shift them.
        f.lines.push_back(stock::FileLine{"P" + std::to_string(line_variant(i, kFileLines)),
                                          "",
                                          "Sent",
                                          2000,
                                          900,
                                          "",
                                          std::nullopt,
                                          std::nullopt,
                                          {}});
    }
    // Computed last, over the finished contents; a field changed after this would no longer match
    // the checksum.
    f.checksum = stock::transfer_checksum(f);
    // The temporary stream closes at the end of this statement, so the text is flushed before the
    // path is handed to the import. Truncation replaces the previous iteration's file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << stock::printed_text(f);
    return path.string();
}

void BM_ImportThousandLines(benchmark::State& s) {
    auto& shop = BenchShop::get();
    const auto path = shop.dir() / "import.json";
    for (auto _ : s) {
        // Building, checksumming and writing the file is the sender's work, so it is kept out of
        // the import's time.
        s.PauseTiming();
        const Json args{{"path", write_incoming_file(path)}, {"warehouseId", shop.store_warehouse()}};
        s.ResumeTiming();
        shop.next_instant();
        call_or_skip(s, "import_branch_transfer", args);
    }
}
BENCHMARK(BM_ImportThousandLines)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tdm::bench

// Returns 1 for an unrecognised flag as well as for a case that errored, so a script can rely on
// the exit code.
int main(int argc, char** argv) { return tdm::bench::run_benches(argc, argv); }
