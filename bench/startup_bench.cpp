// Start-up on a grown shop: the time from launching `tdm-script --data DIR` to its answer to the
// first command (`app_status`, which opens, checks and readies the database), and the program's
// resident memory right after it (VmRSS, and its peak VmHWM, in MB).
//
// Two shops are generated, each once per run: "70MB" (100,000 products and three weeks of sales)
// and "1GB" (the same catalogue, 40,000 customers and three years of a busy shop: about 370 bills
// a day, each with one to eight lines, its payment, stock movements and audit entry). The rows are
// made with set-based INSERT ... SELECT statements without a journal, so the 1 GB shop takes
// about half a minute. "warm" starts with the file in the system's file cache, as when the
// program is closed and opened again; "cold" first drops the file's cached pages
// (posix_fadvise), as after a reboot.
//
//   startup_bench --benchmark_repetitions=5
//
// tdm-script is looked for beside the bench's folder (build/tdm-script for build/bench/...); set
// TDM_SCRIPT to use another, for example to compare two builds in turn (A, B, A, B). Compare the
// time column and the rss_mb counter with the targets (under 2 s and under 60 MB resident for
// shops up to 1 GB); db_mb is the database's size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "commands/dispatcher.h"
#include "lib.h"
#include "util/log.h"
#include "util/ulid.h"

extern char** environ;

namespace tdm::bench {
namespace {

namespace fs = std::filesystem;

struct ShopSize {
    const char* name;
    int products;
    int customers;
    int days;
    int bills_per_day;
};

constexpr ShopSize kSizes[] = {
    {"70MB", 100'000, 2'000, 21, 330},
    {"1GB", 100'000, 40'000, 3 * 365, 370},
};

// {PRODUCTS}, {CUSTOMERS}, {DAYS} and {BILLS} are replaced before the text runs. Bills end
// yesterday, so the clock check at the start finds nothing from the future.
constexpr const char* kGenerate = R"SQL(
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
       printf('0300-%07d', i), printf('92300%07d', i), 'Lahore', date('now', '-{DAYS} days'), date('now', '-1 day'),
       '2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z' FROM n;

WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {DAYS} * {BILLS}),
bills AS (SELECT i, date('now', '-' || ({DAYS} - (i - 1) / {BILLS}) || ' days') AS day FROM n)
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
FROM invoices i JOIN l ON l.j <= 1 + i.id % 8;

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

std::string generation_sql(const ShopSize& size) {
    std::string sql = kGenerate;
    const std::map<std::string, int> values = {
        {"{PRODUCTS}", size.products}, {"{CUSTOMERS}", size.customers}, {"{DAYS}", size.days},
        {"{BILLS}", size.bills_per_day}};
    for (const auto& [name, value] : values) {
        for (auto at = sql.find(name); at != std::string::npos; at = sql.find(name, at)) {
            sql.replace(at, name.size(), std::to_string(value));
        }
    }
    return sql;
}

Json setup_input() {
    return Json{{"shop", {{"shopName", "Bench Motors"}, {"ownerName", "Bilal"}, {"branchName", "Main"},
                          {"city", "Lahore"}, {"address", ""}, {"phone", "0300-1234567"}, {"phone2", ""},
                          {"email", ""}, {"ntn", ""}, {"gstNumber", ""}, {"tagline", ""}, {"footerText", ""},
                          {"bankDetails", ""}}},
                {"logoDataUrl", nullptr},
                {"industry", "oil_change"},
                {"modules", Json::array({"vehicles", "service_due", "services", "loose_units", "credit"})},
                {"adminName", "Bilal Ahmed"},
                {"adminUsername", "bilal"},
                {"adminAuthKind", "pin"},
                {"adminSecret", "1234"},
                {"invoice",
                 {{"pageSize", "a5"}, {"invoicePrefix", "INV"}, {"gstEnabled", false}, {"gstRateBp", 1800},
                  {"gstMode", "inclusive"}, {"serviceChargesEnabled", false}, {"creditAllowed", true},
                  {"sellZeroStock", true}}},
                {"startingData", true},
                {"region",
                 {{"countryCode", "PK"}, {"currencyCode", "PKR"}, {"currencySymbol", "Rs."}, {"symbolAfter", false},
                  {"symbolSpace", true}, {"moneyDecimals", 0}, {"numberFormat", "comma_dot"},
                  {"dateFormat", "DD-MM-YYYY"}, {"timezone", "Asia/Karachi"}, {"taxName", "GST"},
                  {"taxInvoiceTitle", "Sales Tax Invoice"}, {"taxIdLabel", "NTN"}, {"taxRegLabel", "GST no."},
                  {"idDocLabel", "CNIC"},
                  {"cashDenominations", Json::array({500000, 100000, 50000, 10000, 5000, 2000, 1000, 500, 200, 100})}}},
                {"paymentMethods", Json::array({"JazzCash"})}};
}

// A set-up shop of the given size in its own folder, made on first use and removed at exit.
class GeneratedShop {
public:
    static const GeneratedShop& get(const ShopSize& size) {
        static std::map<std::string, std::unique_ptr<GeneratedShop>> shops;
        auto& shop = shops[size.name];
        if (!shop) shop.reset(new GeneratedShop(size));
        return *shop;
    }
    ~GeneratedShop() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const fs::path& dir() const { return dir_; }
    double database_mb() const { return static_cast<double>(fs::file_size(dir_ / kDatabaseFileName)) / 1e6; }

private:
    explicit GeneratedShop(const ShopSize& size) {
        log::init({}, false);
        dir_ = fs::temp_directory_path() / ("tdm-startup-bench-" + std::string(size.name) + "-" + new_ulid(0));
        Clock clock;
        {
            auto state = std::move(init_app_state(dir_, "bench", clock).value());
            auto reply = commands::invoke_dispatcher(state.get(), "complete_setup", {{"input", setup_input()}});
            if (reply.outcome != commands::Outcome::ok) {
                std::fprintf(stderr, "setup failed: %s\n", reply.body.dump().c_str());
                std::abort();
            }
        }
        // No journal while generating: the rows are written once, straight into the file.
        auto db = std::move(db::Db::open(dir_ / kDatabaseFileName).value());
        const auto started = std::chrono::steady_clock::now();
        auto made = db->exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -262144;");
        if (made) made = db->exec(generation_sql(size));
        if (made) made = db->exec("PRAGMA journal_mode = WAL");
        if (!made) {
            std::fprintf(stderr, "generating the %s shop failed: %s\n", size.name, made.error().display().c_str());
            std::abort();
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        std::fprintf(stderr, "generated the %s shop in %.1f s\n", size.name, took.count());
    }

    fs::path dir_;
};

fs::path script_path() {
    if (const char* set = std::getenv("TDM_SCRIPT"); set && *set) return set;
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tdm-script";
}

// Drops the database file's pages from the system's file cache.
void drop_cached_pages(const fs::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// The value in kB of a "Name:   123 kB" line of /proc/PID/status, in MB.
double status_mb(const std::string& status, const std::string& name) {
    auto at = status.find(name + ":");
    if (at == std::string::npos) return 0;
    return std::strtod(status.c_str() + at + name.size() + 1, nullptr) / 1024.0;
}

struct Launch {
    double seconds = 0;
    double rss_mb = 0;
    double hwm_mb = 0;
    bool answered = false;
};

// Starts tdm-script on the folder, asks for app_status and waits for the answer; then reads the
// program's memory while it still runs, and ends it by closing its input.
Launch launch_once(const fs::path& dir) {
    int to_child[2], from_child[2];
    if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    const std::string program = script_path().string();
    const std::string folder = dir.string();
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--data"), const_cast<char*>(folder.c_str()),
                    nullptr};

    Launch launch;
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(to_child[0]);
    close(from_child[1]);
    if (spawned == 0) {
        const std::string line = "{\"cmd\": \"app_status\"}\n";
        if (write(to_child[1], line.data(), line.size()) == static_cast<ssize_t>(line.size())) {
            std::string answer;
            char c = 0;
            while (read(from_child[0], &c, 1) == 1 && c != '\n') answer.push_back(c);
            launch.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            launch.answered = answer.rfind("{\"ok\":", 0) == 0;
        }
        std::ifstream in("/proc/" + std::to_string(pid) + "/status");
        const std::string status((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        launch.rss_mb = status_mb(status, "VmRSS");
        launch.hwm_mb = status_mb(status, "VmHWM");
    }
    close(to_child[1]);
    close(from_child[0]);
    if (spawned == 0) waitpid(pid, nullptr, 0);
    return launch;
}

// Arguments: the shop size (index into kSizes) and whether the file's pages are dropped first.
void BM_Startup(benchmark::State& s) {
    const ShopSize& size = kSizes[s.range(0)];
    const bool cold = s.range(1) != 0;
    const auto& shop = GeneratedShop::get(size);
    const fs::path database = shop.dir() / kDatabaseFileName;
    Launch worst;
    for (auto _ : s) {
        if (cold) drop_cached_pages(database);
        const Launch launch = launch_once(shop.dir());
        if (!launch.answered) {
            s.SkipWithError("tdm-script did not answer app_status");
            break;
        }
        s.SetIterationTime(launch.seconds);
        if (launch.rss_mb > worst.rss_mb) worst.rss_mb = launch.rss_mb;
        if (launch.hwm_mb > worst.hwm_mb) worst.hwm_mb = launch.hwm_mb;
    }
    s.SetLabel(std::string(size.name) + (cold ? " cold" : " warm"));
    s.counters["rss_mb"] = worst.rss_mb;
    s.counters["hwm_mb"] = worst.hwm_mb;
    s.counters["db_mb"] = shop.database_mb();
}
BENCHMARK(BM_Startup)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"size", "cold"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tdm::bench

BENCHMARK_MAIN();
