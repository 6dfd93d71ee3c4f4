// A grown shop for benches: set up through `complete_setup`, then filled with set-based
// INSERT ... SELECT statements without a journal. "70MB" is 100,000 products and three weeks of
// sales; "1GB" (shop A) the same catalogue, 40,000 customers and three years of a busy shop (about
// 370 bills a day, each with one to eight lines, its payment, stock movements and audit entry), made
// in about half a minute; "1M" (shop B) a catalogue of 1,000,000 products with 30 days of the same
// trade. The file is left in write-ahead-log mode, as the program leaves it. Every date is counted
// back from the instant the shop is made, which its clock mark keeps (kept_shop.h).
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "commands/dispatcher.h"
#include "core/instant.h"
#include "startup/open_shop.h"

namespace tdm::bench {

struct ShopSize {
    const char* name;
    int products;
    int customers;
    int days;
    int bills_per_day;
};

inline constexpr ShopSize kShopSizes[] = {
    {"70MB", 100'000, 2'000, 21, 330},
    {"1GB", 100'000, 40'000, 3 * 365, 370},
    {"1M", 1'000'000, 40'000, 30, 370},
};

// {PRODUCTS}, {CUSTOMERS}, {DAYS}, {BILLS} and {TODAY} (the day the shop is made) are replaced
// before the text runs. Bills end yesterday, so the clock check at the start finds nothing from
// the future.
inline constexpr const char* kGenerate = R"SQL(
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {PRODUCTS})
INSERT INTO products (uuid, kind, name, code, unit_id, created_at, updated_at)
SELECT printf('BP%08d', i), 'stock',
       json_extract('["Shell","Total","Bosch","Denso","NGK","Tapal","Nestle","Dunlop","Olpers","Shan","Dalda"]',
                    '$[' || (i % 11) || ']') || ' ' ||
       json_extract('["Engine Oil 5W-30","Oil Filter","Spark Plug","Brake Pad Front","Danedar Tea","Cooking Oil",
                      "Milk Pack","Biryani Masala","Tyre 185/65R15","Battery N70","Air Filter","Detergent"]',
                    '$[' || (i / 11 % 12) || ']') || ' ' ||
       json_extract('["1L","4L","250g","500g","1kg","Pack of 6","Corolla","Civic","Alto","Family Pack"]',
                    '$[' || (i / 132 % 10) || ']') || ' ' || i,
       'P' || (100000 + i), 1, '2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z' FROM n;
INSERT INTO product_variants (uuid, product_id, is_default, barcode, retail_price_paisa, cost_paisa, created_at,
                              updated_at)
SELECT 'BV' || substr(uuid, 3), id, 1, printf('89%011d', id * 7919 % 100000000000), 1000 + id % 500000,
       800 + id % 400000, created_at, updated_at FROM products WHERE uuid GLOB 'BP*';
INSERT INTO stock_levels (variant_id, warehouse_id, qty_milli, updated_at)
SELECT id, 1, 1000000000, created_at FROM product_variants WHERE uuid GLOB 'BV*';

WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {CUSTOMERS})
INSERT INTO customers (uuid, name, phone, phone_key, city, first_visit_date, last_visit_date, created_at, updated_at)
SELECT printf('BC%08d', i),
       json_extract('["Ali","Bilal","Usman","Ahmed","Hamza","Ayesha","Fatima","Zainab","Imran","Kashif"]',
                    '$[' || (i % 10) || ']') || ' ' ||
       json_extract('["Khan","Butt","Malik","Sheikh","Qureshi","Chaudhry","Raza","Siddiqui"]', '$[' || (i / 10 % 8) || ']')
       || ' ' || i,
       printf('0300-%07d', i), printf('92300%07d', i), 'Lahore', date('{TODAY}', '-{DAYS} days'), date('{TODAY}', '-1 day'),
       '2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z' FROM n;

WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {DAYS} * {BILLS}),
bills AS (SELECT i, date('{TODAY}', '-' || ({DAYS} - (i - 1) / {BILLS}) || ' days') AS day FROM n)
INSERT INTO invoices (uuid, invoice_no, seq, business_date, customer_id, warehouse_id, subtotal_paisa, total_paisa,
                      paid_paisa, cash_tendered_paisa, created_at, updated_at, created_by, updated_by)
SELECT printf('BI%09d', i), printf('INV-%07d', i), i, day, CASE WHEN i % 5 < 2 THEN 1 + i * 31 % {CUSTOMERS} END,
       1, 4500 * (1 + i % 8), 4500 * (1 + i % 8), 4500 * (1 + i % 8), 5000 * (1 + i % 8),
       day || 'T' || printf('%02d:%02d:00.000Z', 4 + i % 12, i % 60), day || 'T18:00:00.000Z', 1, 1 FROM bills;

WITH RECURSIVE l(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM l WHERE j < 8)
INSERT INTO invoice_items (uuid, invoice_id, line_no, kind, product_id, variant_id, description, unit_id, qty_milli,
                           unit_price_paisa, charged_price_paisa, line_total_paisa, cost_paisa)
SELECT printf('BL%09d%d', i.id, l.j), i.id, l.j, 'product', 1 + (i.id * 7 + l.j * 131) % {PRODUCTS},
       1 + (i.id * 7 + l.j * 131) % {PRODUCTS}, 'Product line ' || l.j, 1, 1000, 4500, 4500, 4500, 3600
FROM invoices i JOIN l ON l.j <= 1 + i.id % 8
ORDER BY i.id, l.j;

INSERT INTO invoice_payments (uuid, invoice_id, payment_type_id, amount_paisa, created_at)
SELECT 'BY' || substr(uuid, 3), id, (SELECT id FROM payment_types WHERE code = 'cash'), total_paisa, created_at
FROM invoices;

INSERT INTO inventory_log (uuid, at, business_date, variant_id, warehouse_id, kind, qty_milli, unit_cost_paisa,
                           balance_after_milli, source_type, source_id, user_id)
SELECT 'BG' || substr(t.uuid, 3), i.created_at, i.business_date, t.variant_id, 1, 'sale', -t.qty_milli, t.cost_paisa,
       1000000000 - t.id * 1000 % 1000000000, 'invoice', i.id, 1
FROM invoice_items t JOIN invoices i ON i.id = t.invoice_id;

INSERT INTO audit_log (at, user_id, action, entity, entity_id, after_json, prev_hash, hash)
SELECT created_at, 1, 'create', 'invoice', id,
       json_object('invoiceNo', invoice_no, 'businessDate', business_date, 'customerId', customer_id,
                   'totalPaisa', total_paisa, 'paidPaisa', paid_paisa, 'lines', 1 + id % 8, 'payments',
                   json_array(json_object('type', 'cash', 'amountPaisa', total_paisa))),
       printf('%064x', id - 1), printf('%064x', id)
FROM invoices;
INSERT OR REPLACE INTO app_meta (key, value) VALUES ('seq_invoice', CAST({DAYS} * {BILLS} AS TEXT));
COMMIT;
)SQL";

inline std::string generation_sql(const ShopSize& size, Instant made_at) {
    std::string sql = kGenerate;
    const std::map<std::string, std::string> values = {{"{PRODUCTS}", std::to_string(size.products)},
                                                       {"{CUSTOMERS}", std::to_string(size.customers)},
                                                       {"{DAYS}", std::to_string(size.days)},
                                                       {"{BILLS}", std::to_string(size.bills_per_day)},
                                                       {"{TODAY}", instant_text(made_at).substr(0, 10)}};
    for (const auto& [name, value] : values) {
        for (auto at = sql.find(name); at != std::string::npos; at = sql.find(name, at)) {
            sql.replace(at, name.size(), value);
        }
    }
    return sql;
}

inline Json setup_input() {
    return Json{{"shop",
                 {{"shopName", "Bench Motors"},
                  {"ownerName", "Bilal"},
                  {"branchName", "Main"},
                  {"city", "Lahore"},
                  {"address", ""},
                  {"phone", "0300-1234567"},
                  {"phone2", ""},
                  {"email", ""},
                  {"ntn", ""},
                  {"gstNumber", ""},
                  {"tagline", ""},
                  {"footerText", ""},
                  {"bankDetails", ""}}},
                {"logoDataUrl", nullptr},
                {"industry", "oil_change"},
                {"modules", Json::array({"vehicles", "service_due", "services", "loose_units", "credit"})},
                {"adminName", "Bilal Ahmed"},
                {"adminUsername", "bilal"},
                {"adminAuthKind", "pin"},
                {"adminSecret", "1234"},
                {"invoice",
                 {{"pageSize", "a5"},
                  {"invoicePrefix", "INV"},
                  {"gstEnabled", false},
                  {"gstRateBp", 1800},
                  {"gstMode", "inclusive"},
                  {"serviceChargesEnabled", false},
                  {"creditAllowed", true},
                  {"sellZeroStock", true}}},
                {"startingData", true},
                {"region",
                 {{"countryCode", "PK"},
                  {"currencyCode", "PKR"},
                  {"currencySymbol", "Rs."},
                  {"symbolAfter", false},
                  {"symbolSpace", true},
                  {"moneyDecimals", 0},
                  {"numberFormat", "comma_dot"},
                  {"dateFormat", "DD-MM-YYYY"},
                  {"timezone", "Asia/Karachi"},
                  {"taxName", "GST"},
                  {"taxInvoiceTitle", "Sales Tax Invoice"},
                  {"taxIdLabel", "NTN"},
                  {"taxRegLabel", "GST no."},
                  {"idDocLabel", "CNIC"},
                  {"cashDenominations", Json::array({500000, 100000, 50000, 10000, 5000, 2000, 1000, 500, 200, 100})}}},
                {"paymentMethods", Json::array({"JazzCash"})}};
}

// Sets up a shop of the given size in `dir` (a folder that does not exist yet) and fills it, as
// made now: the setup sets the clock mark to this instant, and the trade ends the day before.
inline void generate_shop(const std::filesystem::path& dir, const ShopSize& size) {
    Clock clock;
    const Instant made_at = clock.now();
    clock.freeze(made_at);
    {
        auto state = std::move(init_app_state(dir, "bench", clock).value());
        auto reply = commands::invoke_dispatcher(state.get(), "complete_setup", {{"input", setup_input()}});
        if (reply.outcome != commands::Outcome::ok) {
            std::fprintf(stderr, "setup failed: %s\n", reply.body.dump().c_str());
            std::abort();
        }
    }
    // No journal while generating: the rows are written once, straight into the file.
    auto db = std::move(db::Db::open(dir / kDatabaseFileName).value());
    const auto started = std::chrono::steady_clock::now();
    auto made = db->exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -262144;");
    if (made) made = db->exec(generation_sql(size, made_at));
    if (made) made = db->exec("PRAGMA journal_mode = WAL");
    if (!made) {
        std::fprintf(stderr, "generating the %s shop failed: %s\n", size.name, made.error().display().c_str());
        std::abort();
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    std::fprintf(stderr, "generated the %s shop in %.1f s\n", size.name, took.count());
}

}  // namespace tdm::bench
