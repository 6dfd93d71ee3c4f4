// A page of the stock list and of the stock log on a shop of 100,000 stock products (one variant
// each, two warehouses, batches on every tenth) and 1,000,000 stock movements, each timed through
// the command layer as the stock screen calls it.
//
// The shop is generated once with set-based INSERT ... SELECT statements (a few seconds); the
// levels are the sums of the generated log, as the stock engine keeps them.
//
//   stock_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//
// Target: a page of the list and of the log under 20 ms. The list keeps its order and every
// variant's stock sums in memory (db/search/stock_list_order.h, db/search/stock_totals.h), so warm pages cost
// only their rows; the "After" cases time the first page after a write that those must follow:
// a product saved, a product renamed (its variant moves in the order), a stock level changed.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "commands/dispatcher.h"
#include "support/bench_main.h"
#include "support/generated_shop.h"

namespace tdm::bench {
namespace {

constexpr const char* kStart = "2026-10-09T08:15:00.000Z";

// Names in an order unlike their ids, in mixed letter case, so the list really sorts them.
constexpr const char* kGenerate = R"SQL(
BEGIN;
INSERT INTO warehouses (uuid, name, is_default, is_active, created_at, updated_at)
VALUES ('BENCHWH2', 'Second', 0, 1, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
INSERT INTO products (uuid, kind, name, code, unit_id, reorder_point_milli, has_batches, created_at, updated_at)
SELECT printf('BP%08d', i),
       CASE WHEN i % 50 = 0 THEN 'service' ELSE 'stock' END,
       printf('%s %05d', CASE i % 4 WHEN 0 THEN 'Engine oil' WHEN 1 THEN 'filter' WHEN 2 THEN 'BRAKE pad'
                         ELSE 'Tyre' END, (i * 7919) % 100000),
       'P' || i, 1, (i % 8) * 1000, i % 10 = 0, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z' FROM n;
INSERT INTO product_variants (uuid, product_id, is_default, retail_price_paisa, cost_paisa, created_at, updated_at)
SELECT 'BV' || substr(uuid, 3), id, 1, 1000 + id % 50000, 800 + id % 40000, created_at, updated_at FROM products;
INSERT INTO batches (uuid, variant_id, batch_no, expiry_date, cost_paisa, created_at, updated_at)
SELECT 'BB' || substr(v.uuid, 3), v.id, 'L' || v.id, date('2026-01-01', '+' || (v.id % 700) || ' days'), 900,
       v.created_at, v.updated_at FROM product_variants v JOIN products p ON p.id = v.product_id
WHERE p.has_batches = 1;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000)
INSERT INTO inventory_log (uuid, at, business_date, variant_id, warehouse_id, batch_id, kind, qty_milli,
                           unit_cost_paisa, balance_after_milli, source_type, reason)
SELECT printf('BM%08d', i), '2026-01-01T00:00:00.000Z', date('2025-10-09', '+' || (i % 365) || ' days'),
       v, w, (SELECT id FROM batches WHERE variant_id = v), CASE WHEN i % 3 = 0 THEN 'sale' ELSE 'purchase' END,
       CASE WHEN i % 3 = 0 THEN -1000 ELSE 2000 END, 900, 0, '', ''
FROM (SELECT i, 1 + (i * 7919) % 100000 AS v, CASE WHEN i % 5 = 0 THEN 2 ELSE 1 END AS w FROM n);
INSERT INTO stock_levels (variant_id, warehouse_id, batch_id, qty_milli, updated_at)
SELECT variant_id, warehouse_id, batch_id, SUM(qty_milli), '2026-01-01T00:00:00.000Z' FROM inventory_log
GROUP BY variant_id, warehouse_id, batch_id;
COMMIT;
)SQL";

// One shop for the whole run.
// The generated shop, made once for every case.
GeneratedShop& bench_shop() {
    static GeneratedShop shop("stock", kStart, kGenerate);
    return shop;
}

void call(benchmark::State& s, const char* command, const Json& args) {
    auto& shop = bench_shop();
    for (auto _ : s) {
        auto reply = commands::invoke_dispatcher(&shop.state(), command, args);
        if (reply.outcome != commands::Outcome::ok) {
            s.SkipWithError(reply.body.dump().c_str());
            return;
        }
        benchmark::DoNotOptimize(reply);
    }
}

Json filter(const std::string& q, bool low, bool negative, std::int64_t offset = 0, Json warehouse = nullptr) {
    return {{"filter",
             {{"q", q}, {"warehouseId", warehouse}, {"lowStock", low}, {"negative", negative}, {"offset", offset}}}};
}

void BM_StockListFirstPage(benchmark::State& s) { call(s, "stock_list", filter("", false, false)); }
// The first page after a product was saved: the list order is read again from the tables.
void BM_StockListAfterProductSave(benchmark::State& s) {
    auto& shop = bench_shop();
    const Json args = filter("", false, false);
    for (auto _ : s) {
        s.PauseTiming();
        if (!shop.state().lock_db()->run("UPDATE products SET updated_at = updated_at WHERE id = 4711")) std::abort();
        s.ResumeTiming();
        auto reply = commands::invoke_dispatcher(&shop.state(), "stock_list", args);
        benchmark::DoNotOptimize(reply);
    }
}
// The first page after a rename that moves the product from one end of the order to the other.
void BM_StockListAfterRename(benchmark::State& s) {
    auto& shop = bench_shop();
    const Json args = filter("", false, false);
    bool first = true;
    for (auto _ : s) {
        s.PauseTiming();
        const char* name = first ? "Aa bench" : "Zz bench";
        if (!shop.state().lock_db()->run("UPDATE products SET name = ?1 WHERE id = 4711", name)) std::abort();
        first = !first;
        s.ResumeTiming();
        auto reply = commands::invoke_dispatcher(&shop.state(), "stock_list", args);
        benchmark::DoNotOptimize(reply);
    }
}
// The low-stock page after a stock level changed.
void BM_StockListLowStockAfterMovement(benchmark::State& s) {
    auto& shop = bench_shop();
    const Json args = filter("", true, false);
    std::int64_t qty = 1000;
    for (auto _ : s) {
        s.PauseTiming();
        if (!shop.state().lock_db()->run("UPDATE stock_levels SET qty_milli = qty_milli + ?1 WHERE id = 4711", qty)) {
            std::abort();
        }
        qty = -qty;
        s.ResumeTiming();
        auto reply = commands::invoke_dispatcher(&shop.state(), "stock_list", args);
        benchmark::DoNotOptimize(reply);
    }
}
void BM_StockListDeepPage(benchmark::State& s) { call(s, "stock_list", filter("", false, false, 90'000)); }
void BM_StockListSearch(benchmark::State& s) { call(s, "stock_list", filter("oil 12", false, false)); }
void BM_StockListCode(benchmark::State& s) { call(s, "stock_list", filter("p4711", false, false)); }
void BM_StockListLowStock(benchmark::State& s) { call(s, "stock_list", filter("", true, false)); }
void BM_StockListNegative(benchmark::State& s) { call(s, "stock_list", filter("", false, true)); }
void BM_StockListLowStockOneWarehouse(benchmark::State& s) { call(s, "stock_list", filter("", true, false, 0, 2)); }
void BM_StockListOneWarehouse(benchmark::State& s) { call(s, "stock_list", filter("", false, false, 0, 2)); }
void BM_StockLog(benchmark::State& s) { call(s, "stock_log", {{"variantId", 4711}}); }
void BM_StockLogOneWarehouse(benchmark::State& s) { call(s, "stock_log", {{"variantId", 4711}, {"warehouseId", 2}}); }

BENCHMARK(BM_StockListFirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockListAfterProductSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockListAfterRename)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockListLowStockAfterMovement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockListDeepPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockListSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockListCode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockListLowStock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockListNegative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockListLowStockOneWarehouse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockListOneWarehouse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockLog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockLogOneWarehouse)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tdm::bench

int main(int argc, char** argv) { return tdm::bench::run_benches(argc, argv); }
