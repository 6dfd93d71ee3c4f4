// Previewing and saving a 10-line sale on a shop with 100,000 products and 1,000,000 stored
// invoice lines, beside a bare SQL transaction that writes the same rows on the same connection
// (same pragmas: WAL, synchronous FULL).
//
// The shop is generated with set-based INSERT ... SELECT statements in one transaction, so the
// data takes seconds, not minutes. Compare the save's wall time with BM_BareSaleTransaction in
// the same run; the save's CPU time is the "CPU" column, split into user and kernel time by the
// user_us and kernel_us counters. Run with --benchmark_repetitions=7
// --benchmark_enable_random_interleaving=true so that the save and the bare transaction share the
// machine's quiet and busy moments.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <filesystem>

#include "commands/dispatcher.h"
#include "core/instant.h"
#include "db/repo/invoice/invoices.h"
#include "services/invoice/view.h"
#include "support/bench_main.h"
#include "support/cash_sale.h"
#include "support/generated_shop.h"
#include "util/ulid.h"

namespace tdm::bench {
namespace {

constexpr const char* kStart = "2026-10-09T08:15:00.000Z";
constexpr int kLines = 10;

constexpr const char* kGenerate = R"SQL(
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
INSERT INTO products (uuid, kind, name, code, unit_id, created_at, updated_at)
SELECT printf('BP%08d', i), 'stock', 'Product ' || i, 'P' || i, 1, '2026-01-01T00:00:00.000Z',
       '2026-01-01T00:00:00.000Z' FROM n;
INSERT INTO product_variants (uuid, product_id, is_default, retail_price_paisa, cost_paisa, created_at, updated_at)
SELECT 'BV' || substr(uuid, 3), id, 1, 1000 + id % 50000, 800 + id % 40000, created_at, updated_at FROM products;
INSERT INTO stock_levels (variant_id, warehouse_id, qty_milli, updated_at)
SELECT id, (SELECT id FROM warehouses WHERE is_default = 1), 1000000000, created_at FROM product_variants;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
INSERT INTO invoices (uuid, invoice_no, seq, business_date, warehouse_id, total_paisa, paid_paisa, created_at,
                      updated_at)
SELECT printf('BI%08d', i), printf('OLD-%08d', i), i, date('2025-10-09', '+' || (i % 365) || ' days'),
       (SELECT id FROM warehouses WHERE is_default = 1), 10000, 10000, '2026-01-01T00:00:00.000Z',
       '2026-01-01T00:00:00.000Z' FROM n;
WITH RECURSIVE l(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM l WHERE j < 10)
INSERT INTO invoice_items (uuid, invoice_id, line_no, kind, product_id, variant_id, description, unit_id, qty_milli,
                           unit_price_paisa, charged_price_paisa, line_total_paisa)
SELECT printf('BL%08d%02d', i.id, l.j), i.id, l.j, 'product', 1 + (i.id * 10 + l.j) % 100000,
       1 + (i.id * 10 + l.j) % 100000, 'Old line', 1, 1000, 1000, 1000, 1000 FROM invoices i, l;
INSERT OR REPLACE INTO app_meta (key, value) VALUES ('seq_invoice', '100000'), ('bench_seq', '0');
COMMIT;
)SQL";

// One shop for the whole run.
class BenchShop {
public:
    static BenchShop& get() {
        static BenchShop shop;
        return shop;
    }
    AppState& state() { return shop_.state(); }
    Json draft() const { return draft_; }

    // Moves the shop's clock a quarter second on and returns the new instant. Every sale is
    // written at a later instant than the one before, as at a real counter: row uuids begin with
    // their time, so a frozen clock would scatter each sale's new index keys among the earlier
    // ones instead of appending them.
    Instant next_instant() { return shop_.advance(250); }

private:
    BenchShop() {
        Json lines = Json::array();
        for (int i = 0; i < kLines; ++i) {
            lines.push_back({{"kind", "product"},
                             {"variantId", 1000 + i * 7919},
                             {"qtyMilli", 1000 + i * 1000},
                             {"unitPricePaisa", 0},
                             {"lineDiscountPaisa", 0}});
        }
        draft_ = cash_sale_draft(lines);
        draft_["invoiceDiscountValue"] = 500;
    }

    GeneratedShop shop_{"invoice", kStart, kGenerate};
    Json draft_;
};

// CPU time of this process split into user and kernel time, in microseconds. Most of a commit's
// time is the kernel writing and flushing the log file, which varies most between runs.
struct CpuSplit {
    double user_us = 0;
    double kernel_us = 0;
};

CpuSplit cpu_split() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto us = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_usec);
    };
    return {us(usage.ru_utime), us(usage.ru_stime)};
}

// Reports the user and kernel time per iteration spent since `start`.
void report_cpu_split(benchmark::State& s, const CpuSplit& start) {
    const CpuSplit end = cpu_split();
    const auto n = static_cast<double>(s.iterations());
    s.counters["user_us"] = (end.user_us - start.user_us) / n;
    s.counters["kernel_us"] = (end.kernel_us - start.kernel_us) / n;
}

void BM_PreviewTenLines(benchmark::State& s) {
    auto& shop = BenchShop::get();
    const Json args{{"draft", shop.draft()}, {"editingId", nullptr}};
    for (auto _ : s) {
        auto reply = commands::invoke_dispatcher(&shop.state(), "preview_invoice", args);
        if (reply.outcome != commands::Outcome::ok) s.SkipWithError(reply.body.dump().c_str());
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(BM_PreviewTenLines)->Unit(benchmark::kMicrosecond);

void BM_SaveTenLines(benchmark::State& s) {
    auto& shop = BenchShop::get();
    const Json args{{"draft", shop.draft()}};
    const CpuSplit start = cpu_split();
    for (auto _ : s) {
        shop.next_instant();
        auto reply = commands::invoke_dispatcher(&shop.state(), "save_invoice", args);
        if (reply.outcome != commands::Outcome::ok) s.SkipWithError(reply.body.dump().c_str());
        benchmark::DoNotOptimize(reply);
    }
    report_cpu_split(s, start);
}
BENCHMARK(BM_SaveTenLines)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The parts of a save: loading the stored view (with its receipt code and QR picture).
void BM_LoadView(benchmark::State& s) {
    auto& shop = BenchShop::get();
    for (auto _ : s) {
        auto conn = shop.state().lock_db();
        auto view = invoice::load_invoice_view(*conn, 1);
        if (!view) s.SkipWithError("load failed");
        benchmark::DoNotOptimize(view);
    }
}
BENCHMARK(BM_LoadView)->Unit(benchmark::kMicrosecond);

// The rows a 10-line cash sale writes, written by hand: the counter, the invoice row, its lines,
// payment, lots, the stock levels and their log rows, and an audit row.
void BM_BareSaleTransaction(benchmark::State& s) {
    auto& shop = BenchShop::get();
    // Bare invoices count down from -1: the save numbers its invoice after the highest stored
    // number, so bare numbers above it would collide with the saves run between them.
    static std::int64_t bare_count = 0;
    const CpuSplit start = cpu_split();
    for (auto _ : s) {
        const Instant now = shop.next_instant();
        const std::string at = instant_text(now);
        auto conn = shop.state().lock_db();
        auto& db = *conn;
        ++bare_count;
        bool good = static_cast<bool>(db.exec("BEGIN IMMEDIATE"));
        good = good && db.run("UPDATE app_meta SET value = ?1 WHERE key = 'bench_seq'", std::to_string(bare_count));
        good = good && db.run("INSERT INTO invoices (uuid, invoice_no, seq, business_date, warehouse_id, total_paisa, "
                              "paid_paisa, created_at, updated_at) VALUES (?1, ?2, ?3, '2026-10-09', 1, 1, 1, ?4, ?4)",
                              new_ulid(now), "BARE-" + std::to_string(bare_count), -bare_count, at);
        const std::int64_t invoice = db.last_insert_id();
        for (int i = 0; i < kLines && good; ++i) {
            const std::int64_t variant = 1000 + i * 7919;
            good = db.run("INSERT INTO invoice_items (uuid, invoice_id, line_no, kind, product_id, variant_id, "
                          "description, unit_id, qty_milli, unit_price_paisa, charged_price_paisa, line_total_paisa) "
                          "VALUES (?1, ?2, ?3, 'product', ?4, ?4, 'x', 1, 1000, 1, 1, 1)",
                          new_ulid(now), invoice, i + 1, variant) &&
                   db.run("INSERT INTO invoice_item_lots (uuid, invoice_item_id, qty_milli, created_at, updated_at) "
                          "VALUES (?1, ?2, 1000, ?3, ?3)",
                          new_ulid(now), db.last_insert_id(), at) &&
                   db.run("UPDATE stock_levels SET qty_milli = qty_milli - 1000, updated_at = ?2 "
                          "WHERE variant_id = ?1 AND warehouse_id = 1 AND batch_id IS NULL",
                          variant, at) &&
                   db.run("INSERT INTO inventory_log (uuid, variant_id, warehouse_id, kind, qty_milli, "
                          "unit_cost_paisa, balance_after_milli, source_type, source_id, user_id, at, business_date) "
                          "VALUES (?1, ?2, 1, 'sale', -1000, 1, 0, 'invoice', ?3, 1, ?4, '2026-10-09')",
                          new_ulid(now), variant, invoice, at);
        }
        good = good && db.run("INSERT INTO invoice_payments (uuid, invoice_id, payment_type_id, amount_paisa, "
                              "created_at) VALUES (?1, ?2, 1, 1, ?3)",
                              new_ulid(now), invoice, at);
        good = good && db.run("INSERT INTO audit_log (at, user_id, action, entity, entity_id, after_json, prev_hash, "
                              "hash) VALUES (?1, 1, 'create', 'bench', ?2, '{}', 'x', 'y')",
                              at, std::to_string(invoice));
        good = good && db.exec("COMMIT");
        if (!good) {
            (void)db.exec("ROLLBACK");
            s.SkipWithError("bare transaction failed");
        }
    }
    report_cpu_split(s, start);
}
BENCHMARK(BM_BareSaleTransaction)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace tdm::bench

int main(int argc, char** argv) { return tdm::bench::run_benches(argc, argv); }
