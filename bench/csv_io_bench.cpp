// Product files on a shop with 100,000 products: the export of the whole list, the preview of a
// 10,000-line file of new products and of one naming stored products, and the import of a
// 10,000-line file of new products (each with a category, a brand and a unit); a customer file of
// 200,000 and of 1,000,000 lines, previewed and imported, with its peak memory.
//
// The shop is generated with set-based INSERT ... SELECT statements in one transaction; each import
// run gets a file of codes not stored yet, written outside the timing. Build with -DTDM_BENCH=ON and
// run build/bench/csv_io_bench --benchmark_repetitions=5.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "commands/dispatcher.h"
#include "support/bench_main.h"
#include "support/command_road.h"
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

// The program's peak resident memory since the last reset_peak, in MB.
double peak_mb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return 0;
}
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A customer file of `lines` lines on a shop of its own (argument: the number of lines): every
// tenth line repeats an earlier line's phone with a second plate. The preview, then the import,
// each timed with the process's CPU time (cpu_s) and its peak resident memory during the call
// above the memory before it (peak_mb; the file's bytes, 38 bytes a line, are read whole).
void BM_LargeCustomerFile(benchmark::State& s) {
    const int lines = static_cast<int>(s.range(0));
    GeneratedShop shop("csv-customers", kStart, "SELECT 1;");
    {
        auto conn = shop.state().lock_db();
        if (!conn->run("INSERT INTO business_modules (module, enabled, updated_at) VALUES ('vehicles', 1, ?1) "
                       "ON CONFLICT(module) DO UPDATE SET enabled = 1",
                       std::string(kStart))) {
            s.SkipWithError("vehicles module not switched on");
            return;
        }
    }
    const auto path = shop.dir() / "customers.csv";
    {
        std::ofstream out(path, std::ios::binary);
        out << "name,phone,reg_no\n";
        for (int i = 0; i < lines; ++i) {
            const int person = i % 10 == 9 ? i - 9 : i;
            out << "Customer " << i << ",0300-" << 1000000 + person << ",LEA-" << i + 1 << "\n";
        }
    }
    const Json args{{"path", path.string()}};
    double preview_s = 0, preview_cpu_s = 0, preview_peak = 0, import_cpu_s = 0, import_peak = 0;
    for (auto _ : s) {
        for (const char* command : {"preview_customer_import", "import_customers"}) {
            const bool preview = std::string_view(command) == "preview_customer_import";
            malloc_trim(0);
            reset_peak();
            const double before = peak_mb();
            const double cpu_from = process_cpu_ms();
            const auto from = std::chrono::steady_clock::now();
            auto reply = commands::invoke_dispatcher(&shop.state(), command, args);
            const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
            const double cpu = (process_cpu_ms() - cpu_from) / 1e3;
            if (reply.outcome != commands::Outcome::ok) {
                s.SkipWithError(reply.body.dump().substr(0, 300).c_str());
                return;
            }
            (preview ? preview_peak : import_peak) = peak_mb() - before;
            (preview ? preview_cpu_s : import_cpu_s) = cpu;
            if (preview) {
                preview_s = wall;
            } else {
                s.SetIterationTime(wall);
            }
        }
    }
    s.counters["preview_s"] = preview_s;
    s.counters["preview_cpu_s"] = preview_cpu_s;
    s.counters["preview_peak_mb"] = preview_peak;
    s.counters["import_cpu_s"] = import_cpu_s;
    s.counters["import_peak_mb"] = import_peak;
}
BENCHMARK(BM_LargeCustomerFile)
    ->Arg(200'000)
    ->Arg(1'000'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace tdm::bench

int main(int argc, char** argv) { return tdm::bench::run_benches(argc, argv); }
