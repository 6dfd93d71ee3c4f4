// Customer accounts on a shop with 20,000 customers and one year of credit sales: the statement
// of one customer with 5,000 lines (customer_account), the receivables list with its ageing
// (receivables) and the due list of credit reminders (due_list, which first rebuilds the whole
// reminder schedule in its own transaction), the reading of the due list alone, and the start-up
// catch-up, which rebuilds the same schedule.
//
// The shop is generated with set-based INSERT ... SELECT statements in one transaction: 100,000
// invoices over 365 days (half of them partly on credit), 40,000 receipts and 2,000 credit notes
// to the account, spread over the customers; customer 20,000 alone has 4,000 invoices and 1,000
// receipts. Every customer visited in the year, so the dormant rule produces a reminder each.
//
// Build with -DTDM_BENCH=ON and run build/bench/accounts_bench (add --benchmark_repetitions=5 for
// spread). Targets: the statement under 20 ms, the receivables and the due list under 100 ms.
// The schedule holds about 37,000 open rows (20,000 dormant, 17,000 credit); after the first
// rebuild each later one rewrites only their updated_at.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "commands/dispatcher.h"
#include "core/instant.h"
#include "services/catch_up.h"
#include "services/ledger/customer_due_list.h"
#include "support/bench_main.h"
#include "support/generated_shop.h"

namespace tdm::bench {
namespace {

constexpr const char* kStart = "2026-10-09T08:15:00.000Z";
constexpr std::int64_t kCustomers = 20000;
constexpr std::int64_t kBigCustomer = kCustomers;

constexpr const char* kGenerate = R"SQL(
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)
INSERT INTO customers (uuid, name, phone, phone_key, area, city, last_visit_date, created_at, updated_at)
SELECT printf('BC%08d', i), 'Customer ' || i, printf('0300%07d', i), printf('0300%07d', i), 'Area ' || (i % 50),
       'Lahore', date('2026-10-09', '-' || (i % 365) || ' days'), '2025-10-01T00:00:00.000Z',
       '2025-10-01T00:00:00.000Z' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
INSERT INTO invoices (uuid, invoice_no, seq, business_date, customer_id, warehouse_id, total_paisa, paid_paisa,
                      credit_paisa, created_at, updated_at)
SELECT printf('BI%08d', i), printf('INV-%08d', i), i, date('2025-10-10', '+' || (i % 365) || ' days'),
       CASE WHEN i <= 4000 THEN 20000 ELSE 1 + i % 19999 END, (SELECT id FROM warehouses WHERE is_default = 1),
       10000, CASE WHEN i % 2 = 0 THEN 5000 ELSE 10000 END, CASE WHEN i % 2 = 0 THEN 5000 ELSE 0 END,
       date('2025-10-10', '+' || (i % 365) || ' days') || 'T10:00:00.000Z',
       date('2025-10-10', '+' || (i % 365) || ' days') || 'T10:00:00.000Z' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000)
INSERT INTO customer_payments (uuid, customer_id, business_date, kind, amount_paisa, payment_type_id, created_at,
                               updated_at)
SELECT printf('BP%08d', i), CASE WHEN i <= 1000 THEN 20000 ELSE 1 + (i * 7) % 19999 END,
       date('2025-10-10', '+' || ((i * 3) % 365) || ' days'), 'receipt', 3000,
       (SELECT id FROM payment_types WHERE code = 'cash'),
       date('2025-10-10', '+' || ((i * 3) % 365) || ' days') || 'T12:00:00.000Z',
       date('2025-10-10', '+' || ((i * 3) % 365) || ' days') || 'T12:00:00.000Z' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)
INSERT INTO returns (uuid, return_no, seq, invoice_id, customer_id, business_date, refund_method, total_paisa,
                     created_at, updated_at)
SELECT printf('BR%08d', i), printf('CN-%08d', i), i, i * 40, (SELECT customer_id FROM invoices WHERE id = i * 40),
       (SELECT business_date FROM invoices WHERE id = i * 40), 'account', 2000, '2026-01-01T00:00:00.000Z',
       '2026-01-01T00:00:00.000Z' FROM n;
UPDATE customers SET balance_paisa =
    (SELECT COALESCE(SUM(credit_paisa), 0) FROM invoices WHERE customer_id = customers.id)
  - (SELECT COALESCE(SUM(amount_paisa), 0) FROM customer_payments WHERE customer_id = customers.id)
  - (SELECT COALESCE(SUM(total_paisa), 0) FROM returns WHERE customer_id = customers.id);
COMMIT;
)SQL";

// The generated shop, made once for every case.
GeneratedShop& bench_shop() {
    static GeneratedShop shop("accounts", kStart, kGenerate);
    return shop;
}

void run_command(benchmark::State& s, const char* name, const Json& args) {
    auto& shop = bench_shop();
    // The first call of the due list makes the whole schedule; time the calls that follow it.
    commands::invoke_dispatcher(&shop.state(), name, args);
    for (auto _ : s) {
        auto reply = commands::invoke_dispatcher(&shop.state(), name, args);
        if (reply.outcome != commands::Outcome::ok) s.SkipWithError(reply.body.dump().c_str());
        benchmark::DoNotOptimize(reply);
    }
}

void BM_StatementOf5000Lines(benchmark::State& s) {
    run_command(s, "customer_account", {{"customerId", kBigCustomer}});
}
BENCHMARK(BM_StatementOf5000Lines)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Receivables(benchmark::State& s) { run_command(s, "receivables", Json::object()); }
BENCHMARK(BM_Receivables)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DueListOfCredit(benchmark::State& s) {
    const Json filter{{"kind", "credit_due"}, {"area", ""}, {"q", ""}, {"includeDismissed", false}};
    run_command(s, "due_list", {{"filter", filter}});
}
BENCHMARK(BM_DueListOfCredit)->Unit(benchmark::kMillisecond)->UseRealTime();

// The due list as the schedule stands, without its refresh: the reading the list adds to the
// rebuild of the schedule.
void BM_DueListReadOnly(benchmark::State& s) {
    auto& shop = bench_shop();
    const ledger::DueFilter filter{.kind = "dormant"};
    const Instant now = *parse_instant(kStart);
    for (auto _ : s) {
        auto conn = shop.state().lock_db();
        auto list = ledger::read_due_list(*conn, filter, now);
        if (!list) s.SkipWithError(list.error().display().c_str());
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_DueListReadOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The start-up catch-up of the same shop: due recurring expenses, point expiry and the rebuild of
// the whole schedule, in one transaction.
void BM_CatchUpOnStartup(benchmark::State& s) {
    auto& shop = bench_shop();
    const Instant now = *parse_instant(kStart);
    const std::string now_text = instant_text(now);
    for (auto _ : s) {
        auto caught = catch_up::catch_up_on_startup(shop.state(), now, now_text);
        if (!caught) s.SkipWithError(caught.error().display().c_str());
    }
}
BENCHMARK(BM_CatchUpOnStartup)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tdm::bench

int main(int argc, char** argv) { return tdm::bench::run_benches(argc, argv); }
