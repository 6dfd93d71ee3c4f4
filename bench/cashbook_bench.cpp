// The cash day of a business day with 2,000 sales, and closing it, on a shop with a year of
// older sales (50,000 invoices), 1,000 customers and the day's receipts, expenses, tips and
// cash-book entries. The close includes its catch-up work (recurring expenses, loyalty-point
// expiry, the reminder schedule of every customer), the summary and the stored close; between
// iterations the day is reopened outside the timing.
//
// The shop is generated with set-based INSERT ... SELECT statements in one transaction. Build
// with -DTDM_BENCH=ON and run bench/cashbook_bench (add --benchmark_repetitions=5 for spread).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "commands/dispatcher.h"
#include "db/repo/ledger/cashbook_totals.h"
#include "services/ledger/cash_summary.h"
#include "support/bench_main.h"
#include "support/generated_shop.h"

namespace tdm::bench {
namespace {

constexpr const char* kStart = "2026-10-09T08:15:00.000Z";

constexpr const char* kGenerate = R"SQL(
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)
INSERT INTO customers (uuid, name, phone, phone_key, created_at, updated_at)
SELECT printf('BC%08d', i), 'Customer ' || i, printf('0300%07d', i), printf('0300%07d', i),
       '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 52000)
INSERT INTO invoices (uuid, invoice_no, seq, business_date, customer_id, warehouse_id, total_paisa, paid_paisa,
                      created_at, updated_at)
SELECT printf('BI%08d', i), printf('INV-%08d', i), i,
       CASE WHEN i <= 50000 THEN date('2025-10-09', '+' || (i % 365) || ' days') ELSE '2026-10-09' END,
       CASE WHEN i % 3 = 0 THEN NULL ELSE 1 + i % 1000 END, (SELECT id FROM warehouses WHERE is_default = 1),
       10000, 10000, printf('2026-10-09T%02d:%02d:00.000Z', 8 + i % 10, i % 60), '2026-10-09T08:00:00.000Z'
FROM n;
INSERT INTO invoice_payments (uuid, invoice_id, payment_type_id, amount_paisa, created_at)
SELECT 'BP' || substr(uuid, 3), id, (SELECT id FROM payment_types WHERE code = CASE WHEN id % 4 = 0 THEN 'card' ELSE 'cash' END),
       total_paisa, created_at FROM invoices;
INSERT INTO staff (uuid, name, created_at, updated_at) VALUES ('BSTAFF1', 'Washer', '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z');
INSERT INTO tips (uuid, invoice_id, staff_id, amount_paisa, created_at)
SELECT 'BT' || substr(uuid, 3), id, (SELECT MIN(id) FROM staff), 100, created_at FROM invoices
WHERE business_date = '2026-10-09' AND id % 10 = 0;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)
INSERT INTO customer_payments (uuid, customer_id, business_date, kind, amount_paisa, payment_type_id, created_at, updated_at)
SELECT printf('BR%08d', i), 1 + i % 1000, '2026-10-09', 'receipt', 5000, (SELECT id FROM payment_types WHERE code = 'cash'),
       '2026-10-09T12:00:00.000Z', '2026-10-09T12:00:00.000Z' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50)
INSERT INTO expenses (uuid, business_date, category_id, amount_paisa, payment_type_id, created_at, updated_at)
SELECT printf('BE%08d', i), '2026-10-09', (SELECT MIN(id) FROM expense_categories WHERE kind = 'expense'), 700,
       (SELECT id FROM payment_types WHERE code = 'cash'), '2026-10-09T13:00:00.000Z', '2026-10-09T13:00:00.000Z' FROM n;
INSERT INTO cash_book (uuid, business_date, kind, amount_paisa, note, created_at, updated_at)
VALUES ('BCB1', '2026-10-09', 'opening', 500000, '', '2026-10-09T08:00:00.000Z', '2026-10-09T08:00:00.000Z'),
       ('BCB2', '2026-10-09', 'to_owner', 100000, '', '2026-10-09T17:00:00.000Z', '2026-10-09T17:00:00.000Z');
COMMIT;
)SQL";

// The generated shop, made once for every case.
GeneratedShop& bench_shop() {
    static GeneratedShop shop("cashbook", kStart, kGenerate);
    return shop;
}

void BM_CashDay(benchmark::State& s) {
    auto& shop = bench_shop();
    const Json args = Json::object();
    for (auto _ : s) {
        auto reply = commands::invoke_dispatcher(&shop.state(), "cash_day", args);
        if (reply.outcome != commands::Outcome::ok) s.SkipWithError(reply.body.dump().c_str());
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(BM_CashDay)->Unit(benchmark::kMillisecond);

// The parts of the view: the summary's fifteen totals, opening and non-cash list, and the movements.
void BM_Summary(benchmark::State& s) {
    auto& shop = bench_shop();
    for (auto _ : s) {
        auto conn = shop.state().lock_db();
        auto summary = ledger::summarize(*conn, "2026-10-09");
        if (!summary) s.SkipWithError("summary failed");
        benchmark::DoNotOptimize(summary);
    }
}
BENCHMARK(BM_Summary)->Unit(benchmark::kMillisecond);

void BM_Movements(benchmark::State& s) {
    auto& shop = bench_shop();
    for (auto _ : s) {
        auto conn = shop.state().lock_db();
        auto moves = repo::cash_moves(*conn, "2026-10-09");
        if (!moves) s.SkipWithError("movements failed");
        benchmark::DoNotOptimize(moves);
    }
}
BENCHMARK(BM_Movements)->Unit(benchmark::kMillisecond);

void BM_CloseDay(benchmark::State& s) {
    auto& shop = bench_shop();
    const Json args{{"input", {{"countedPaisa", 0}, {"note", ""}}}};
    for (auto _ : s) {
        s.PauseTiming();
        shop.advance(250);
        {
            auto conn = shop.state().lock_db();
            if (!conn->exec("UPDATE day_closes SET status = 'reopened'")) s.SkipWithError("reopen failed");
        }
        s.ResumeTiming();
        auto reply = commands::invoke_dispatcher(&shop.state(), "close_day", args);
        if (reply.outcome != commands::Outcome::ok) s.SkipWithError(reply.body.dump().c_str());
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(BM_CloseDay)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tdm::bench

int main(int argc, char** argv) { return tdm::bench::run_benches(argc, argv); }
