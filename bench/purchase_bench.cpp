// Receiving a 50-line purchase order, and the ledger of a supplier with 10,000 entries.
//
// BM_ReceiveOrder: receive_purchase_order through the command layer for an ordered order of 50
//   batch-kept products (each line with a new batch, a new retail price and a cost change), on a
//   shop of 20,000 products. Each order is saved beforehand with the clock paused.
// BM_BareReceiptSql: one BEGIN IMMEDIATE ... COMMIT writing the same rows with plain statements
//   (per line the item, the variant's cost and price, two history rows, the batch, the level and
//   the log row; then the order and one audit row), also on a freshly saved order.
//   Target: BM_ReceiveOrder within 1.5x of BM_BareReceiptSql.
// BM_SupplierLedger: supplier_ledger of a supplier with 10,000 entries (2,500 received orders,
//   7,500 payments), generated set-based. Target: under 20 ms.
//
//   cmake -S . -B build -G Ninja -DTDM_BENCH=ON && ninja -C build purchase_bench
//   build/bench/purchase_bench --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <filesystem>

#include "commands/dispatcher.h"
#include "services/ledger/supplier_balance.h"
#include "startup/open_shop.h"
#include "support/bench_main.h"
#include "support/generated_shop.h"
#include "util/ulid.h"

namespace tdm::bench {
namespace {

// Times writes and reads against one generated shop that the cases share through BenchShop::get.
// The two receiving cases take turns on the same counters: next_first picks a block of products,
// save_order turns it into an ordered order through the dispatcher with the clock paused, and only
// the receipt that follows is timed, once as a command and once as plain statements. The two
// ledger cases only read, and they ask for the other supplier, so the receipts before them don't
// change what they count.
constexpr const char* kStart = "2026-10-09T08:15:00.000Z";
constexpr int kLines = 50;

// The C++ code below addresses these rows by literal id, so the insert order matters: supplier 1
// gets the new orders, supplier 2 owns the ledger, and variants are expected at ids 1 to 20000.
// Supplier 2's entries are 2,500 orders plus 7,500 payments. Every third payment names an order
// through 1 + i % 2500, so i = 3 gives order 4 and i = 7500 gives order 1; as 3 and 2500 share no
// factor, each order is named once. The dates cover 600 days from 2025-01-01, ending in August
// 2026, before kStart.
constexpr const char* kGenerate = R"SQL(
BEGIN;
INSERT INTO business_modules (module, enabled, updated_at) VALUES
  ('purchase_orders', 1, '2026-01-01T00:00:00.000Z'), ('batches_expiry', 1, '2026-01-01T00:00:00.000Z')
  ON CONFLICT(module) DO UPDATE SET enabled = 1;
INSERT INTO suppliers (uuid, company_name, created_at, updated_at)
VALUES ('BENCHSUP1', 'Receiving Supplier', '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z'),
       ('BENCHSUP2', 'Busy Supplier', '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)
INSERT INTO products (uuid, kind, name, code, unit_id, has_batches, created_at, updated_at)
SELECT printf('BP%08d', i), 'stock', printf('Item %05d', i), 'P' || i, (SELECT id FROM units WHERE code = 'pcs'),
       1, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z' FROM n;
INSERT INTO product_variants (uuid, product_id, is_default, retail_price_paisa, cost_paisa, created_at, updated_at)
SELECT 'BV' || substr(uuid, 3), id, 1, 1000 + id % 5000, 800 + id % 4000, created_at, updated_at FROM products;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500)
INSERT INTO purchase_orders (uuid, po_no, seq, supplier_id, warehouse_id, status, order_date, received_date,
                             subtotal_paisa, total_paisa, created_at, updated_at)
SELECT printf('BO%08d', i), printf('OLD-%05d', i), NULL, 2, (SELECT id FROM warehouses WHERE is_default = 1),
       'received', date('2025-01-01', '+' || (i % 600) || ' days'), date('2025-01-01', '+' || (i % 600) || ' days'),
       5000, 5000, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z' FROM n;
INSERT INTO purchase_order_items (uuid, po_id, variant_id, qty_ordered_milli, qty_received_milli,
                                  purchase_price_paisa, line_no)
SELECT 'BI' || substr(uuid, 3), id, 1 + id % 20000, 5000, 5000, 1000, 1 FROM purchase_orders WHERE supplier_id = 2;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 7500)
INSERT INTO supplier_payments (uuid, supplier_id, po_id, business_date, amount_paisa, payment_type_id, reference,
                               created_at, updated_at)
SELECT printf('BY%08d', i), 2, CASE WHEN i % 3 = 0 THEN 1 + i % 2500 END,
       date('2025-01-01', '+' || (i % 600) || ' days'), 1000 + i % 700,
       (SELECT id FROM payment_types WHERE code = 'cash'), CASE WHEN i % 2 = 0 THEN 'R' || i ELSE '' END,
       '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z' FROM n;
COMMIT;
)SQL";

// Owns the generated shop and the counters that give each iteration fresh input. The private
// constructor leaves get as the way in, so the cases can't end up with separate shops or restart
// the numbering.
class BenchShop {
public:
    // The shop is built on the first call. A case must call this before its timing loop, as each
    // one here does, or the first iteration would be charged for generating the rows.
    static BenchShop& get() {
        static BenchShop shop;
        return shop;
    }
    AppState& state() { return shop_.state(); }

    // Saves an ordered order of kLines products starting at `first`; answers its item ids.
    std::pair<std::int64_t, std::vector<std::int64_t>> save_order(std::int64_t first) {
        // Line i carries variant first + i, so the caller must pass a start whose last line, first
        // + 49, is still at most 20000. The batch number stays empty here because the receipt
        // supplies it.
        Json lines = Json::array();
        for (int i = 0; i < kLines; ++i) {
            lines.push_back({{"variantId", first + i},
                             {"qtyMilli", 10000},
                             {"pricePaisa", 1500 + i},
                             {"updatePrices", true},
                             {"retailPricePaisa", 2500 + i},
                             {"batchNo", ""}});
        }
        Json input{{"supplierId", 1},
                   {"supplierInvoiceNo", ""},
                   {"lines", lines},
                   {"discountPaisa", 0},
                   {"otherChargesPaisa", 0},
                   {"notes", ""},
                   {"billImage", {{"kind", "keep"}}}};
        auto reply = commands::invoke_dispatcher(&shop_.state(), "save_purchase_order",
                                                 {{"id", nullptr}, {"input", input}, {"ordered", true}});
        // There is no benchmark state here to report an error to, and a case without an order has
        // nothing to time, so a refused save ends the whole process.
        if (reply.outcome != commands::Outcome::ok) std::abort();
        std::vector<std::int64_t> items;
        // The ids keep the order of the reply. bare_receipt pairs items[i] with variant first + i,
        // so it relies on the reply listing the items in the order the lines were sent.
        for (const auto& item : reply.body["items"]) items.push_back(item["id"]);
        return {reply.body["id"], items};
    }
    std::int64_t next_first() {
        // Steps through 400 blocks that don't overlap: 1, 51, 101 and so on up to 19951, which
        // ends exactly at product 20000. The next sum, 20001, is over the limit and goes back to
        // 1.
        next_ = next_ + kLines > 20000 ? 1 : next_ + kLines;
        return next_;
    }
    // Never goes back, unlike next_first, so a product that comes round again gets a batch number
    // it hasn't had before.
    int next_batch() { return ++batch_; }

private:
    BenchShop() = default;

    GeneratedShop shop_{"purchase", kStart, kGenerate};
    // Starts one block before the first, at -49, so that the first call to next_first answers 1.
    std::int64_t next_ = 1 - kLines;
    int batch_ = 0;
};

void BM_ReceiveOrder(benchmark::State& s) {
    auto& shop = BenchShop::get();
    for (auto _ : s) {
        // Saving the order and building the arguments stay outside the measurement; the receipt
        // needs an order that hasn't been received yet, so this can't be done once before the
        // loop.
        s.PauseTiming();
        auto [po, items] = shop.save_order(shop.next_first());
        Json lines = Json::array();
        // All 50 lines share one batch number, but each is for a different variant, so the receipt
        // still concerns 50 separate batches.
        const std::string batch = "LOT" + std::to_string(shop.next_batch());
        for (auto item : items) {
            lines.push_back(
                {{"poItemId", item}, {"qtyMilli", 10000}, {"batchNo", batch}, {"expiryDate", "2028-01-31"}});
        }
        Json args{{"id", po},
                  {"input", {{"lines", lines}, {"close", false}, {"pay", {{"amountPaisa", 0}, {"reference", ""}}}}}};
        s.ResumeTiming();
        // The clock runs from here to the next pause, so freeing the reply and the arguments at
        // the end of the iteration is counted too.
        auto reply = commands::invoke_dispatcher(&shop.state(), "receive_purchase_order", args);
        if (reply.outcome != commands::Outcome::ok) {
            s.SkipWithError(reply.body.dump().c_str());
            return;
        }
        benchmark::DoNotOptimize(reply);
    }
}

// The rows a 50-line receipt writes, with no reads, checks or answer.
Result<void> bare_receipt(db::Db& db, std::int64_t po, const std::vector<std::int64_t>& items, std::int64_t first,
                          const std::string& batch_no) {
    const std::string at = kStart;
    // One transaction holds all 352 statements: seven for each of the 50 lines, then the order and
    // the audit row. Each TRY returns on the first error, so the commit is reached only when all
    // of them succeeded.
    auto tx = TRY(db::WriteTx::begin(db));
    for (int i = 0; i < kLines; ++i) {
        const std::int64_t variant = first + i;
        // The old cost and old retail price are constants, since looking them up would add the
        // reads this baseline leaves out.
        TRY(db.run("UPDATE purchase_order_items SET qty_received_milli = qty_received_milli + ?2, old_cost_paisa = ?3, "
                   "old_retail_paisa = ?4, batch_no = ?5, expiry_date = ?6 WHERE id = ?1",
                   items[i], std::int64_t{10000}, std::int64_t{900}, std::int64_t{1100}, batch_no,
                   std::string("2028-01-31")));
        TRY(db.run("UPDATE product_variants SET cost_paisa = ?2, retail_price_paisa = ?3, discounted_price_paisa = "
                   "NULL, "
                   "updated_at = ?4 WHERE id = ?1",
                   variant, std::int64_t{1400 + i}, std::int64_t{2500 + i}, at));
        // Runs twice per line, giving one history row for the cost and one for the retail price.
        for (const char* field : {"cost", "retail"}) {
            TRY(db.run("INSERT INTO product_prices_history (uuid, variant_id, field, old_paisa, new_paisa, "
                       "source_type, "
                       "source_id, at, user_id) VALUES (?1, ?2, ?3, 1, 2, 'purchase_order', ?4, ?5, NULL)",
                       new_ulid_at(at), variant, std::string(field), po, at));
        }
        TRY(db.run("INSERT INTO batches (uuid, variant_id, batch_no, expiry_date, cost_paisa, created_at, updated_at) "
                   "VALUES (?1, ?2, ?3, '2028-01-31', 1500, ?4, ?4)",
                   new_ulid_at(at), variant, batch_no, at));
        // Must be read before the next insert, which would replace the id; the level and the log
        // row both point at this batch.
        const std::int64_t batch = db.last_insert_id();
        TRY(db.run("INSERT INTO stock_levels (variant_id, warehouse_id, batch_id, qty_milli, updated_at) "
                   "VALUES (?1, 1, ?2, 10000, ?3)",
                   variant, batch, at));
        TRY(db.run("INSERT INTO inventory_log (uuid, at, business_date, variant_id, warehouse_id, batch_id, kind, "
                   "qty_milli, unit_cost_paisa, balance_after_milli, source_type, source_id, reason, user_id) "
                   "VALUES (?1, ?2, '2026-10-09', ?3, 1, ?4, 'purchase', 10000, 1500, 10000, 'purchase', ?5, '', NULL)",
                   new_ulid_at(at), at, variant, batch, po));
    }
    TRY(db.run("UPDATE purchase_orders SET status = 'received', received_date = '2026-10-09', updated_at = ?2, "
               "paid_paisa = 0 WHERE id = ?1",
               po, at));
    // The hash columns get fixed text, so no hashing is part of the baseline's time.
    TRY(db.run("INSERT INTO audit_log (at, action, entity, entity_id, after_json, prev_hash, hash) "
               "VALUES (?1, 'receive', 'purchase_order', ?2, '{}', 'x', 'y')",
               at, std::to_string(po)));
    return tx.commit();
}

void BM_BareReceiptSql(benchmark::State& s) {
    auto& shop = BenchShop::get();
    for (auto _ : s) {
        s.PauseTiming();
        // Kept in a variable because bare_receipt needs the same start as save_order to work out
        // each line's variant.
        const std::int64_t first = shop.next_first();
        auto [po, items] = shop.save_order(first);
        const std::string batch = "LOT" + std::to_string(shop.next_batch());
        s.ResumeTiming();
        // Taken after the clock resumes, so getting the connection counts as part of the receipt.
        // It goes out of scope with the iteration, before the next order is saved through the
        // dispatcher.
        auto conn = shop.state().lock_db();
        auto done = bare_receipt(*conn, po, items, first, batch);
        if (!done) {
            s.SkipWithError(done.error().display().c_str());
            return;
        }
    }
}

void BM_SupplierLedger(benchmark::State& s) {
    auto& shop = BenchShop::get();
    for (auto _ : s) {
        auto reply = commands::invoke_dispatcher(&shop.state(), "supplier_ledger", {{"supplierId", 2}});
        // A ledger of another size would give a time that can't be compared with the target, so
        // the count is checked on every iteration.
        if (reply.outcome != commands::Outcome::ok || reply.body["entries"].size() != 10000) {
            // Cut to 200 characters because a reply that succeeded with the wrong count can still
            // hold thousands of entries.
            s.SkipWithError(reply.body.dump().substr(0, 200).c_str());
            return;
        }
        benchmark::DoNotOptimize(reply);
    }
}

// The same ledger as the service builds it, before it is written out as JSON.
void BM_SupplierLedgerLoad(benchmark::State& s) {
    auto& shop = BenchShop::get();
    for (auto _ : s) {
        auto conn = shop.state().lock_db();
        // Skips the dispatcher and the JSON, so the gap between this case and BM_SupplierLedger
        // shows what those two add.
        auto ledger = ledger::load_supplier_ledger(*conn, 2);
        if (!ledger || ledger->entries.size() != 10000) {
            s.SkipWithError("ledger");
            return;
        }
        benchmark::DoNotOptimize(ledger);
    }
}

// The count is fixed because each iteration uses up a block of products. Run once each, in this
// order, the two receiving cases take 200 blocks apiece: products 1 to 10000 here and 10001 to
// 20000 in the next, so no product is received twice. With repetitions the blocks come round
// again.
BENCHMARK(BM_ReceiveOrder)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_BareReceiptSql)->Unit(benchmark::kMillisecond)->Iterations(200);
// The ledger cases use up nothing, so the library is left to choose how many iterations they need.
BENCHMARK(BM_SupplierLedger)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SupplierLedgerLoad)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tdm::bench

int main(int argc, char** argv) { return tdm::bench::run_benches(argc, argv); }
