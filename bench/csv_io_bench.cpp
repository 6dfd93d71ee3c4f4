// Product files on a shop with 100,000 products: the export of the whole list, the preview of a
// 10,000-line file of new products and of one naming stored products, and the import of a
// 10,000-line file of new products (each with a category, a brand and a unit).
//
// The shop is generated with set-based INSERT ... SELECT statements in one transaction; each import
// run gets a file of codes not stored yet, written outside the timing. Build with -DTDM_BENCH=ON and
// run build/bench/csv_io_bench --benchmark_repetitions=5.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "commands/dispatcher.h"
#include "support/generated_shop.h"

namespace tdm::bench {
namespace {

constexpr const char* kStart = "2026-10-09T08:15:00.000Z";
constexpr int kFileLines = 10000;

constexpr const char* kGenerate = R"SQL(
BEGIN;
INSERT INTO categories (uuid, name, sort_order, created_at, updated_at)
VALUES ('BENCHCAT', 'Lubricants', 1, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z');
INSERT INTO brands (uuid, name, created_at, updated_at)
VALUES ('BENCHBRAND', 'Shell', '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
INSERT INTO products (uuid, kind, name, code, category_id, brand_id, unit_id, reorder_point_milli, oil_grade,
                      rack_location, created_at, updated_at)
SELECT printf('BP%08d', i), 'stock', 'Product ' || i, 'P' || i, (SELECT id FROM categories),
       (SELECT id FROM brands), (SELECT id FROM units WHERE code = 'pcs'), i % 7 * 500, '5W-30', 'R' || (i % 40),
       '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z' FROM n;
INSERT INTO product_variants (uuid, product_id, is_default, sku, barcode, retail_price_paisa, cost_paisa,
                              created_at, updated_at)
SELECT 'BV' || substr(uuid, 3), id, 1, code, '89' || id, 1000 + id % 50000, 800 + id % 40000, created_at, updated_at
FROM products;
COMMIT;
)SQL";

// The generated shop, made once for every case.
GeneratedShop& bench_shop() {
    static GeneratedShop shop("csv-io", kStart, kGenerate);
    return shop;
}

void call_or_skip(benchmark::State& s, std::string_view name, const Json& args) {
    auto reply = commands::invoke_dispatcher(&bench_shop().state(), name, args);
    if (reply.outcome != commands::Outcome::ok) s.SkipWithError(reply.body.dump().c_str());
}

// A file of lines naming stored products by code (run 0) or of new products whose codes no earlier
// run used.
std::string new_product_file(int run) {
    static int files = 0;
    const auto path = bench_shop().dir() / ("import-" + std::to_string(++files) + ".csv");
    std::ofstream out(path, std::ios::binary);
    out << "code,barcode,name,kind,category,brand,unit,retail_price,cost_price,reorder_point,rack_location,active\n";
    for (int i = 0; i < kFileLines; ++i) {
        const std::string code =
            run == 0 ? "P" + std::to_string(i + 1) : "N" + std::to_string(run) + "-" + std::to_string(i);
        out << code << ",77" << run << i << ",New product " << code << ",stock,Filters " << i % 20 << ",Brand "
            << i % 30 << ",pcs," << 100 + i << ".50," << 80 + i << ",1.5,B" << i % 9 << ",yes\n";
    }
    return path.string();
}

void BM_ExportHundredThousandProducts(benchmark::State& s) {
    const std::string path = (bench_shop().dir() / "export.csv").string();
    for (auto _ : s) call_or_skip(s, "export_products", {{"path", path}});
}
BENCHMARK(BM_ExportHundredThousandProducts)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreviewTenThousandNewProducts(benchmark::State& s) {
    const std::string path = new_product_file(1'000'000);
    for (auto _ : s) call_or_skip(s, "preview_product_import", {{"path", path}});
}
BENCHMARK(BM_PreviewTenThousandNewProducts)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every line matches a stored product, which is loaded whole.
void BM_PreviewTenThousandUpdates(benchmark::State& s) {
    const std::string path = new_product_file(0);
    for (auto _ : s) call_or_skip(s, "preview_product_import", {{"path", path}});
}
BENCHMARK(BM_PreviewTenThousandUpdates)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportTenThousandNewProducts(benchmark::State& s) {
    static int run = 0;
    for (auto _ : s) {
        s.PauseTiming();
        const std::string path = new_product_file(++run);
        s.ResumeTiming();
        call_or_skip(s, "import_products", {{"path", path}});
    }
}
BENCHMARK(BM_ImportTenThousandNewProducts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace tdm::bench

BENCHMARK_MAIN();
