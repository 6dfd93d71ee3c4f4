// Every registered report, and the period summary, over one year of a busy shop: 100,000
// invoices with 300,000 lines (stock products, some sold in a sale unit at a reduced price, and
// labour), 5,000 credit notes with their lines, 2,000 received purchase orders, supplier and
// customer payments, expenses and other revenue, 500 products in 20 categories under 5 parents,
// 10 brands and suppliers, 2,000 customers and 20 staff; every module switched on and holding
// rows (100,000 commissions, 20,000 wash-package lines, membership plans, variant lines, tyre sizes,
// part numbers, vehicles, serials, coupons, 66,000 loyalty entries, exchanges), and a drawer with
// day closes, reopened days, openings, owner movements and tips. Budget: under 300 ms per report
// for the whole year.
//
// The shop is generated with set-based INSERT ... SELECT statements in one transaction. Build
// with -DTDM_BENCH=ON and run bench/reports_bench (add --benchmark_repetitions=5 for spread).
// The reports are benched as they are registered, so a newly registered report is benched too.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "commands/dispatcher.h"
#include "db/repo/reports/sales_line_days.h"
#include "db/repo/reports/sales_line_sums.h"
#include "db/repo/reports/sales_report_rows.h"
#include "services/memory_release.h"
#include "services/modules.h"
#include "services/reports/engine.h"
#include "services/reports/item_line_sums.h"
#include "services/reports/kept_runs.h"
#include "services/reports/period_summary.h"
#include "services/reports/report_def.h"
#include "support/bench_main.h"
#include "support/command_road.h"
#include "support/generated_shop.h"
#include "support/kept_shop.h"
#include "util/answer_text.h"

namespace tdm::bench {
namespace {

constexpr const char* kStart = "2026-01-05T08:15:00.000Z";

constexpr const char* kGenerate = R"SQL(
BEGIN;
UPDATE business_modules SET enabled = 1;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5)
INSERT INTO categories (uuid, name, created_at, updated_at)
SELECT printf('RCP%04d', i), 'Group ' || i, '2025-01-01T00:00:00.000Z', '2025-01-01T00:00:00.000Z' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20)
INSERT INTO categories (uuid, parent_id, name, created_at, updated_at)
SELECT printf('RCC%04d', i), (SELECT MIN(id) FROM categories) + i % 5, 'Category ' || i,
       '2025-01-01T00:00:00.000Z', '2025-01-01T00:00:00.000Z' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10)
INSERT INTO brands (uuid, name, created_at, updated_at)
SELECT printf('RB%04d', i), 'Brand ' || i, '2025-01-01T00:00:00.000Z', '2025-01-01T00:00:00.000Z' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10)
INSERT INTO suppliers (uuid, company_name, balance_paisa, created_at, updated_at)
SELECT printf('RS%04d', i), 'Supplier ' || i, 100000 * (i - 3), '2025-01-01T00:00:00.000Z',
       '2025-01-01T00:00:00.000Z' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)
INSERT INTO products (uuid, name, code, category_id, brand_id, preferred_supplier_id, created_at, updated_at)
SELECT printf('RP%06d', i), 'Product ' || i, CASE WHEN i % 3 = 0 THEN '' ELSE 'C' || i END,
       (SELECT MIN(id) FROM categories WHERE parent_id IS NOT NULL) + i % 20,
       (SELECT MIN(id) FROM brands) + i % 10, (SELECT MIN(id) FROM suppliers) + i % 10,
       '2025-01-01T00:00:00.000Z', '2025-01-01T00:00:00.000Z' FROM n;
INSERT INTO product_variants (uuid, product_id, is_default, retail_price_paisa, cost_paisa, created_at, updated_at)
SELECT 'RV' || substr(uuid, 3), id, 1, 10000 + id * 7, 6000 + id * 3, created_at, updated_at FROM products;
INSERT INTO stock_levels (variant_id, warehouse_id, qty_milli, updated_at)
SELECT id, (SELECT id FROM warehouses WHERE is_default = 1), (id % 50 - 5) * 1000, created_at FROM product_variants;
-- Every tenth stock product comes in three variants besides its default one.
INSERT INTO product_variants (uuid, product_id, is_default, option1_value, option2_value, cost_paisa, created_at,
                              updated_at)
SELECT 'RNV' || p.id || '-' || k, p.id, 0, json_extract('["Red","Blue","Green"]', '$[' || k || ']'),
       CASE WHEN k = 1 THEN 'XL' ELSE '' END, 5000, p.created_at, p.created_at
FROM products p, (SELECT 0 AS k UNION ALL SELECT 1 UNION ALL SELECT 2) ks WHERE p.id % 10 = 0;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5)
INSERT INTO products (uuid, kind, name, created_at, updated_at)
SELECT 'RPK' || i, 'package', 'Wash ' || i, '2025-01-01T00:00:00.000Z', '2025-01-01T00:00:00.000Z' FROM n;
INSERT INTO package_supplies (product_id, supply_variant_id, qty_milli)
SELECT p.id, (SELECT MIN(id) FROM product_variants) + p.id % 500 + k, 250 * k
FROM products p, (SELECT 1 AS k UNION ALL SELECT 2) ks WHERE p.kind = 'package';
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2)
INSERT INTO products (uuid, kind, name, created_at, updated_at)
SELECT 'RPM' || i, 'membership', 'Plan ' || i, '2025-01-01T00:00:00.000Z', '2025-01-01T00:00:00.000Z' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)
INSERT INTO customers (uuid, name, phone, phone_key, balance_paisa, created_at, updated_at)
SELECT printf('RC%08d', i), 'Customer ' || i, printf('0300%07d', i), printf('0300%07d', i), (i % 7 - 2) * 1000,
       '2025-01-01T00:00:00.000Z', '2025-01-01T00:00:00.000Z' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20)
INSERT INTO staff (uuid, name, role, created_at, updated_at)
SELECT printf('RST%04d', i), 'Staff ' || i, CASE WHEN i % 2 = 0 THEN 'sales_person' ELSE 'mechanic' END,
       '2025-01-01T00:00:00.000Z', '2025-01-01T00:00:00.000Z' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
INSERT INTO invoices (uuid, invoice_no, seq, business_date, customer_id, walkin_name, warehouse_id, tax_paisa,
                      line_discount_paisa, invoice_discount_paisa, total_paisa, paid_paisa, credit_paisa, created_at,
                      updated_at)
SELECT printf('RI%08d', i), printf('INV-%08d', i), i, date('2025-01-01', '+' || ((i - 1) * 365 / 100000) || ' days'),
       CASE WHEN i % 3 = 0 THEN NULL ELSE 1 + i % 2000 END, CASE WHEN i % 3 = 0 THEN 'Walk-in ' || i ELSE '' END,
       (SELECT id FROM warehouses WHERE is_default = 1), CASE WHEN i % 4 = 0 THEN 1800 ELSE 0 END,
       CASE WHEN i % 5 = 0 THEN 350 ELSE 0 END, CASE WHEN i % 11 = 0 THEN 500 ELSE 0 END, 30000 + i % 1000,
       CASE WHEN i % 6 = 0 THEN 20000 ELSE 30000 + i % 1000 END, CASE WHEN i % 6 = 0 THEN 10000 + i % 1000 ELSE 0 END,
       '2025-01-01T10:00:00.000Z', '2025-01-01T10:00:00.000Z' FROM n;
-- An invoice's three lines are written together, as the counter writes them.
INSERT INTO invoice_items (uuid, invoice_id, line_no, kind, product_id, variant_id, description, qty_milli,
                           unit_price_paisa, charged_price_paisa, line_discount_paisa, line_total_paisa, cost_paisa,
                           sale_qty_milli)
SELECT 'RL' || k || substr(i.uuid, 3), i.id, k, CASE WHEN k = 3 THEN 'service' ELSE 'product' END,
       CASE k WHEN 1 THEN (SELECT MIN(id) FROM products) + i.id % 500
              WHEN 2 THEN (SELECT MIN(id) FROM products) + (i.id * 7) % 500 END,
       CASE k WHEN 1 THEN (SELECT MIN(id) FROM product_variants) + i.id % 500
              WHEN 2 THEN (SELECT MIN(id) FROM product_variants) + (i.id * 7) % 500 END,
       CASE WHEN k = 3 THEN 'Labour' ELSE 'Product' END,
       CASE k WHEN 1 THEN 1500 WHEN 2 THEN 12000 ELSE 1000 END,
       CASE k WHEN 1 THEN 10001 WHEN 2 THEN 3333 ELSE 12000 END,
       CASE k WHEN 1 THEN 10001 WHEN 2 THEN 3300 ELSE 12000 END,
       CASE WHEN k = 2 THEN 50 ELSE 0 END,
       CASE k WHEN 1 THEN 15002 WHEN 2 THEN 3250 ELSE 12000 END,
       CASE k WHEN 1 THEN 6001 WHEN 2 THEN 250 ELSE 0 END,
       CASE WHEN k = 2 THEN 1000 END
FROM invoices i, (SELECT 1 AS k UNION ALL SELECT 2 UNION ALL SELECT 3) ks
-- A wash package on every fifth bill, a membership plan on every fiftieth named one, a variant on every tenth.
UNION ALL
SELECT 'RLW' || substr(i.uuid, 3), i.id, 4, 'package', (SELECT MIN(id) FROM products WHERE kind = 'package') + i.id / 5 % 5,
       NULL, 'Wash', 1000, 2500, 2500, 0, 2500, 0, NULL FROM invoices i WHERE i.id % 5 = 0
UNION ALL
SELECT 'RLM' || substr(i.uuid, 3), i.id, 5, 'membership',
       (SELECT MIN(id) FROM products WHERE kind = 'membership') + i.id / 50 % 2, NULL, 'Plan', 1000, 9000, 9000, 0, 9000, 0,
       NULL FROM invoices i WHERE i.id % 50 = 1 AND i.customer_id IS NOT NULL
UNION ALL
SELECT 'RLV' || substr(i.uuid, 3), i.id, 6, 'product', v.product_id, v.id, 'Variant', 1000, 7000, 7000, 0, 7000, 5000,
       NULL FROM invoices i
JOIN product_variants v ON v.id = (SELECT MIN(id) FROM product_variants WHERE is_default = 0) + i.id / 10 % 150
WHERE i.id % 10 = 7
ORDER BY 2, 3;
INSERT INTO invoice_staff (invoice_id, staff_id, role)
SELECT id, (SELECT MIN(id) FROM staff) + id % 20, CASE WHEN id % 2 = 0 THEN 'sales_person' ELSE 'service_man' END
FROM invoices;
INSERT INTO invoice_payments (uuid, invoice_id, payment_type_id, amount_paisa, created_at)
SELECT 'RIP' || substr(uuid, 3), id, (SELECT id FROM payment_types WHERE code = 'cash'), paid_paisa, created_at
FROM invoices;
INSERT INTO returns (uuid, return_no, seq, invoice_id, customer_id, business_date, refund_method, payment_type_id,
                     tax_paisa, total_paisa, created_at, updated_at)
SELECT 'RR' || substr(uuid, 3), 'CN-' || seq, seq / 20, id, customer_id, business_date, 'cash',
       (SELECT id FROM payment_types WHERE code = 'cash'), 0, 15002, created_at, created_at
FROM invoices WHERE seq % 20 = 0;
INSERT INTO return_items (return_id, invoice_item_id, qty_milli, refund_paisa, restock)
SELECT r.id, it.id, 1500, 15002, r.seq % 2 FROM returns r JOIN invoice_items it ON it.invoice_id = r.invoice_id
AND it.line_no = 1;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)
INSERT INTO purchase_orders (uuid, po_no, supplier_id, warehouse_id, status, order_date, received_date,
                             other_charges_paisa, discount_paisa, paid_paisa, created_at, updated_at)
SELECT printf('RPO%06d', i), printf('PO-%06d', i), (SELECT MIN(id) FROM suppliers) + i % 10,
       (SELECT id FROM warehouses WHERE is_default = 1), CASE WHEN i % 4 = 0 THEN 'partial' ELSE 'received' END,
       date('2025-01-01', '+' || ((i - 1) * 365 / 2000) || ' days'), date('2025-01-01', '+' || ((i - 1) * 365 / 2000) || ' days'),
       2000, 500, 100000, '2025-01-01T10:00:00.000Z', '2025-01-01T10:00:00.000Z' FROM n;
INSERT INTO purchase_order_items (uuid, po_id, variant_id, qty_ordered_milli, qty_received_milli,
                                  purchase_price_paisa)
SELECT 'RPI' || k || substr(po.uuid, 4), po.id, (SELECT MIN(id) FROM product_variants) + (po.id + k * 100) % 500, 10000,
       9500, 6001
FROM purchase_orders po, (SELECT 1 AS k UNION ALL SELECT 2 UNION ALL SELECT 3) ks;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)
INSERT INTO supplier_payments (uuid, supplier_id, business_date, amount_paisa, payment_type_id, created_at, updated_at)
SELECT printf('RSP%06d', i), (SELECT MIN(id) FROM suppliers) + i % 10, date('2025-01-01', '+' || ((i - 1) * 365 / 3000) || ' days'),
       50000, (SELECT id FROM payment_types WHERE code = 'cash'), '2025-01-01T10:00:00.000Z',
       '2025-01-01T10:00:00.000Z' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000)
INSERT INTO customer_payments (uuid, customer_id, business_date, kind, amount_paisa, payment_type_id, created_at,
                               updated_at)
SELECT printf('RCP%06d', i), 1 + i % 2000, date('2025-01-01', '+' || ((i - 1) * 365 / 10000) || ' days'), 'receipt', 5000,
       (SELECT id FROM payment_types WHERE code = 'cash'), '2025-01-01T10:00:00.000Z', '2025-01-01T10:00:00.000Z'
FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)
INSERT INTO expenses (uuid, business_date, category_id, amount_paisa, payment_type_id, created_at, updated_at)
SELECT printf('RE%06d', i), date('2025-01-01', '+' || ((i - 1) * 365 / 3000) || ' days'),
       (SELECT MIN(id) FROM expense_categories WHERE kind = 'expense'), 700,
       (SELECT id FROM payment_types WHERE code = 'cash'), '2025-01-01T13:00:00.000Z', '2025-01-01T13:00:00.000Z'
FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)
INSERT INTO revenues (uuid, business_date, category_id, amount_paisa, payment_type_id, created_at, updated_at)
SELECT printf('RRV%06d', i), date('2025-01-01', '+' || ((i - 1) * 365 / 1000) || ' days'),
       (SELECT MIN(id) FROM expense_categories WHERE kind = 'income'), 400,
       (SELECT id FROM payment_types WHERE code = 'cash'), '2025-01-01T13:00:00.000Z', '2025-01-01T13:00:00.000Z'
FROM n;
-- Module rows, so the staff and module reports read real data.
INSERT INTO staff_commissions (uuid, invoice_id, staff_id, business_date, basis, amount_paisa, created_at, reversed_at)
SELECT 'RSC' || id, id, (SELECT MIN(id) FROM staff) + id % 20, business_date, 'fixed', 100 + id % 50, created_at,
       CASE WHEN id % 50 = 0 THEN created_at END FROM invoices;
WITH RECURSIVE m(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM m WHERE k < 12)
INSERT INTO sales_targets (uuid, staff_id, year, month, quarter, target_paisa, created_at, updated_at)
SELECT 'RT' || s.id || '-' || k, s.id, 2025, k, (k - 1) / 3 + 1, 10000000, s.created_at, s.created_at
FROM staff s, m WHERE s.role = 'sales_person';
INSERT INTO tyre_specs (product_id, width, profile, rim)
SELECT id, 175 + id % 5 * 10, 55 + id % 3 * 5, 13 + id % 4 FROM products WHERE kind = 'stock' AND id % 5 = 0;
INSERT INTO part_numbers (product_id, kind, number, number_key, created_at)
SELECT id, 'part', 'PN' || id, 'PN' || id, created_at FROM products WHERE kind = 'stock' AND id % 5 = 1;
INSERT INTO vehicles (uuid, customer_id, reg_no, vehicle_key, make, model, created_at, updated_at)
SELECT 'RVH' || id, id, 'LEA-' || id, 'LEA' || id, json_extract('["Toyota","Honda","Suzuki"]', '$[' || (id % 3) || ']'),
       json_extract('["Corolla","Civic","Alto","Cultus"]', '$[' || (id % 4) || ']'), created_at, updated_at
FROM customers;
UPDATE invoices SET vehicle_id = (SELECT id FROM vehicles WHERE customer_id = invoices.customer_id)
WHERE customer_id IS NOT NULL;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000)
INSERT INTO serials (uuid, variant_id, serial, serial_key, status, purchase_order_item_id, invoice_item_id, created_at,
                     updated_at)
SELECT 'RSR' || i, (SELECT MIN(id) FROM product_variants) + i % 500, 'S' || i, 'S' || i,
       CASE WHEN i % 2 = 0 THEN 'sold' ELSE 'in_stock' END, (SELECT MIN(id) FROM purchase_order_items) + i % 6000,
       CASE WHEN i % 2 = 0 THEN (SELECT MIN(id) FROM invoice_items) + i * 37 END, '2025-01-01T00:00:00.000Z',
       '2025-01-01T00:00:00.000Z' FROM n;
INSERT INTO memberships (uuid, customer_id, plan_product_id, kind, washes_total, washes_used, starts_on, invoice_id,
                         status, created_at, updated_at)
SELECT 'RMB' || it.id, i.customer_id, it.product_id, 'count', 10, 3, i.business_date, i.id,
       CASE WHEN it.id % 3 = 0 THEN 'used_up' ELSE 'active' END, i.created_at, i.created_at
FROM invoice_items it JOIN invoices i ON i.id = it.invoice_id WHERE it.kind = 'membership';
-- Half the wash lines are redeemed from a membership.
INSERT INTO membership_usage (membership_id, invoice_id, invoice_item_id, used_on, count)
SELECT (SELECT MIN(id) FROM memberships) + it.invoice_id % (SELECT COUNT(*) FROM memberships), it.invoice_id, it.id,
       i.business_date, 1 FROM invoice_items it JOIN invoices i ON i.id = it.invoice_id
WHERE it.kind = 'package' AND it.invoice_id % 2 = 0;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50)
INSERT INTO coupons (uuid, code, code_key, discount_kind, discount_value, created_at, updated_at)
SELECT 'RCO' || i, 'CODE' || i, 'CODE' || i, 'amount', 500, '2025-01-01T00:00:00.000Z', '2025-01-01T00:00:00.000Z'
FROM n;
UPDATE invoices SET coupon_id = (SELECT MIN(id) FROM coupons) + id % 50, coupon_discount_paisa = 500 WHERE id % 10 = 3;
INSERT INTO loyalty_accounts (uuid, customer_id, points_balance, created_at, updated_at)
SELECT 'RLA' || id, id, id % 300, created_at, created_at FROM customers;
INSERT INTO loyalty_transactions (account_id, invoice_id, kind, points, at)
SELECT la.id, i.id, 'earn', 30, i.created_at FROM invoices i JOIN loyalty_accounts la ON la.customer_id = i.customer_id;
UPDATE invoices SET loyalty_points_redeemed = 100, loyalty_discount_paisa = 1000
WHERE customer_id IS NOT NULL AND id % 7 = 0;
INSERT INTO exchanges (uuid, original_invoice_id, return_id, new_invoice_id, difference_paisa, settlement,
                       business_date, created_at, updated_at)
SELECT 'REX' || r.id, r.invoice_id, r.id, r.invoice_id - 1, CASE WHEN r.id % 2 = 0 THEN 500 ELSE -500 END,
       CASE WHEN r.id % 2 = 0 THEN 'collected' ELSE 'refunded' END, r.business_date, r.created_at, r.created_at
FROM returns r WHERE r.id % 5 = 0;
-- The drawer: most days closed (every thirtieth reopened), an opening entered on Mondays, owner
-- movements, and tips paid out the day after.
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299)
INSERT INTO day_closes (uuid, business_date, status, expected_cash_paisa, counted_cash_paisa, difference_paisa,
                        summary_json, closed_at)
SELECT 'RDC' || i, date('2025-01-01', '+' || i || ' days'), CASE WHEN i % 30 = 29 THEN 'reopened' ELSE 'closed' END,
       1000000, 999900 + i, -100 + i, '{}', '2025-01-01T20:00:00.000Z' FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 364)
INSERT INTO cash_book (uuid, business_date, kind, amount_paisa, created_at, updated_at)
SELECT 'RCB' || i || k, date('2025-01-01', '+' || i || ' days'), k, 50000 + i, '2025-01-01T09:00:00.000Z',
       '2025-01-01T09:00:00.000Z'
FROM n, (SELECT 'opening' AS k UNION ALL SELECT 'from_owner' UNION ALL SELECT 'to_owner' UNION ALL SELECT 'other_in'
         UNION ALL SELECT 'other_out') ks
WHERE (k = 'opening' AND i % 7 = 5) OR (k <> 'opening' AND (i + length(k)) % 4 = 0);
INSERT INTO tips (uuid, invoice_id, staff_id, amount_paisa, paid_out_at, paid_out_date, created_at)
SELECT 'RTP' || id, id, (SELECT MIN(id) FROM staff) + id % 20, 200, created_at, date(business_date, '+1 day'),
       created_at FROM invoices WHERE id % 25 = 0;
COMMIT;
ANALYZE;
)SQL";

GeneratedShop& bench_shop() {
    static GeneratedShop shop("reports", kStart, kGenerate);
    return shop;
}

repo::ReportFilter year() {
    repo::ReportFilter filter;
    filter.dateFrom = "2025-01-01";
    filter.dateTo = "2025-12-31";
    return filter;
}

void BM_Report(benchmark::State& s, report_table::ReportId id) {
    auto& shop = bench_shop();
    const auto filter = year();
    std::size_t rows = 0;
    for (auto _ : s) {
        auto conn = shop.state().lock_db();
        auto report = reports::build(*conn, id, filter, true);
        if (!report) {
            s.SkipWithError(report.error().display().c_str());
            break;
        }
        rows = report->rows.size();
        benchmark::DoNotOptimize(report);
    }
    s.counters["rows"] = static_cast<double>(rows);
}

void BM_PeriodSummary(benchmark::State& s) {
    auto& shop = bench_shop();
    const auto filter = year();
    for (auto _ : s) {
        auto conn = shop.state().lock_db();
        auto summary = reports::period_summary(*conn, filter);
        if (!summary) s.SkipWithError(summary.error().display().c_str());
        benchmark::DoNotOptimize(summary);
    }
}
BENCHMARK(BM_PeriodSummary)->Unit(benchmark::kMillisecond);

// One benchmark per registered report, in catalogue order.
void register_report_benches() {
    for (int n = 0; n < report_table::kReportCount; ++n) {
        const auto id = static_cast<report_table::ReportId>(n);
        if (!reports::report_registry().find(id)) continue;
        benchmark::RegisterBenchmark((std::string("BM_Report/") + to_text(id)).c_str(), BM_Report, id)
            ->Unit(benchmark::kMillisecond);
    }
}

// ---- The year's bill list and item sales on shops A and B, as the window receives them ----
//
// Shop A is the generator's "1GB" shop (100,000 products, three years of about 370 bills a day),
// B its "1M" (1,000,000 products, 30 days), kept as support/kept_shop.h keeps them.
// BM_YearReportOnShopA and BM_DayReportOnShopA run `run_report` through the dispatcher for the 365 days up to yesterday
// and writes the answer as the window sends it ({"ok": report} as compact text): the time until the page could be
// handed its text. The counters split one extra run into the store and row building (build_ms),
// the answer's JSON value (wire_ms) and its text (text_ms); json_mb is the text's size.

// Shop A, opened once for the cases that time it warm.
OpenShop& shop_a() {
    static OpenShop shop(kShopSizes[1]);
    return shop;
}

// The 365 business days up to yesterday, where the grown shops' bills end.
repo::ReportFilter year_up_to_yesterday() {
    repo::ReportFilter filter;
    filter.dateFrom = kept_shop_day(kShopSizes[1], 365);
    filter.dateTo = kept_shop_day(kShopSizes[1], 1);
    return filter;
}

// As the window writes an answer on its worker.
std::string window_answer(const commands::Reply& reply) {
    return to_answer_text(reply.outcome == commands::Outcome::ok ? "ok" : "error", reply.body);
}

double ms_since(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

// Times run_report with `args` over the benchmark's iterations, each answer written as the window
// writes it; answers the last answer's size, or nothing after an error (the run then skipped).
std::optional<std::size_t> timed_answers(benchmark::State& s, AppState& state, const Json& args) {
    std::size_t bytes = 0;
    for (auto _ : s) {
        auto reply = commands::invoke_dispatcher(&state, "run_report", args);
        if (reply.outcome != commands::Outcome::ok) {
            s.SkipWithError(reply.body.dump().c_str());
            return std::nullopt;
        }
        auto text = window_answer(reply);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    return bytes;
}

void BM_YearReportOnShopA(benchmark::State& s, report_table::ReportId id) {
    AppState& state = shop_a().state();
    const auto filter = year_up_to_yesterday();
    const Json args{{"id", to_text(id)}, {"filter", wire::write(filter)}};
    const auto bytes = timed_answers(s, state, args);
    if (!bytes) return;
    auto started = std::chrono::steady_clock::now();
    auto report = [&] {
        auto conn = state.lock_db();
        return reports::build(*conn, id, filter, true);
    }();
    s.counters["build_ms"] = ms_since(started);
    started = std::chrono::steady_clock::now();
    Json body = wire::write(*report);
    s.counters["wire_ms"] = ms_since(started);
    started = std::chrono::steady_clock::now();
    auto text = to_answer_text("ok", body);
    s.counters["text_ms"] = ms_since(started);
    s.counters["rows"] = static_cast<double>(report->rows.size());
    s.counters["json_mb"] = static_cast<double>(*bytes) / 1e6;
}
BENCHMARK_CAPTURE(BM_YearReportOnShopA, sales, report_table::ReportId::sales)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_YearReportOnShopA, products, report_table::ReportId::products)->Unit(benchmark::kMillisecond);

// Yesterday's report on shop A, whole, as the screen asks for a day: a day sells a sliver of the
// catalogue.
void BM_DayReportOnShopA(benchmark::State& s, report_table::ReportId id) {
    AppState& state = shop_a().state();
    auto filter = year_up_to_yesterday();
    filter.dateFrom = filter.dateTo;
    const Json args{{"id", to_text(id)}, {"filter", wire::write(filter)}};
    if (const auto bytes = timed_answers(s, state, args)) s.counters["json_kb"] = static_cast<double>(*bytes) / 1e3;
}
BENCHMARK_CAPTURE(BM_DayReportOnShopA, sales, report_table::ReportId::sales)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DayReportOnShopA, products, report_table::ReportId::products)->Unit(benchmark::kMillisecond);

// Times one store read for the split counters; false after an error (the run then skipped).
template <typename Read>
bool split(benchmark::State& s, const char* counter, Read read) {
    const auto started = std::chrono::steady_clock::now();
    auto answer = read();
    s.counters[counter] = ms_since(started);
    if (!answer) s.SkipWithError(answer.error().display().c_str());
    return static_cast<bool>(answer);
}

// One extra run splits the store reads: the bill list's first rows (rows_ms), its totals' aggregate
// over the bills (sums_ms) and its line count from the kept sums (lines_ms); item sales' sums per
// product from the kept sums, or the year's lines in slices (lines_ms), and the products' names
// (keys_ms), the rest being the ordering of the first rows and the totals.
void split_store_reads(benchmark::State& s, AppState& state, report_table::ReportId id,
                       const repo::ReportFilter& filter) {
    auto conn = state.lock_db();
    if (id == report_table::ReportId::sales) {
        // The bill list's cells: date and texts, six figures, the creator's name.
        std::vector<report_table::Column> cells(10, report_table::Column{"", report_table::ColKind::text, false});
        for (std::size_t n = 3; n < 9; ++n) cells[n].kind = report_table::ColKind::money;
        if (!split(s, "rows_ms", [&] { return repo::bill_list_first_rows(*conn, filter, cells, 200); })) return;
        if (!split(s, "sums_ms", [&] { return repo::bill_list_sums_but_lines(*conn, filter); })) return;
        split(s, "lines_ms", [&] { return repo::kept_line_count(*conn, reports::kept_runs(filter)); });
    } else if (id == report_table::ReportId::products) {
        if (!split(s, "lines_ms", [&] { return reports::item_line_sums(*conn, filter); })) return;
        split(s, "keys_ms", [&] { return repo::product_keys(*conn, filter, repo::ProductKey::name_and_code); });
    }
}

// When the year's first rows are asked for (the case's second argument), every command going
// through the shell's road with its memory release (support/command_road.h).
enum class Moment {
    after_start,         // the first command on a shop just opened
    after_idle_release,  // the first after the idle release that followed the same report
    warm,                // after the same report, again and again (the first answer not timed)
};

// The screen's first step on shop A or B (the case's first argument, a kShopSizes index): the
// first 200 rows of the 365 days up to yesterday under the whole report's totals, answered as the
// window answers it. The time is the wall time to the answer, cpu_ms the process's CPU time beside
// it. Budget: under 300 ms at every moment.
void BM_YearReportFirstRows(benchmark::State& s, report_table::ReportId id) {
    const ShopSize& size = kShopSizes[s.range(0)];
    const auto moment = static_cast<Moment>(s.range(1));
    const auto filter = year_up_to_yesterday();
    const Json args{{"id", to_text(id)}, {"filter", wire::write(filter)}, {"firstRows", 200}};
    RoadTimes times;
    std::unique_ptr<OpenShop> warm;
    if (moment == Moment::warm) {
        warm = std::make_unique<OpenShop>(size);
        if (!answer_on_road(s, warm->state(), "run_report", args)) return;
    }
    for (auto _ : s) {
        std::unique_ptr<OpenShop> opened;
        if (!warm) {
            opened = std::make_unique<OpenShop>(size);
            if (moment == Moment::after_idle_release) {
                if (!answer_on_road(s, opened->state(), "run_report", args)) return;
                memory_release::release_all(opened->state());
            }
        }
        OpenShop& shop = warm ? *warm : *opened;
        const auto timing = answer_on_road(s, shop.state(), "run_report", args);
        if (!timing) return;
        times.add(s, *timing);
    }
    times.report(s);
    if (warm) split_store_reads(s, warm->state(), id, filter);
    s.SetLabel(std::string(size.name) + (moment == Moment::after_start          ? " after start"
                                         : moment == Moment::after_idle_release ? " after idle release"
                                                                                : " warm"));
}
#define TDM_AT_EACH_MOMENT(name, id)                    \
    BENCHMARK_CAPTURE(BM_YearReportFirstRows, name, id) \
        ->ArgsProduct({{1, 2}, {0, 1, 2}})              \
        ->ArgNames({"size", "moment"})                  \
        ->UseManualTime()                               \
        ->Unit(benchmark::kMillisecond)                 \
        ->Iterations(3)
TDM_AT_EACH_MOMENT(sales, report_table::ReportId::sales);
TDM_AT_EACH_MOMENT(products, report_table::ReportId::products);
#undef TDM_AT_EACH_MOMENT

}  // namespace
}  // namespace tdm::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    tdm::bench::register_report_benches();
    return tdm::bench::run_initialized_benches();
}
