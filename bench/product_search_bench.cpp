// The ranked product search over a generated catalogue, beside the bare full-text query it rests
// on, and the save of a product with variants through the command layer.
//
// The catalogue mixes what the shops sell: engine oils, filters, spark plugs, brake pads, tyres
// (with sizes), batteries and grocery lines, with codes, 13-digit barcodes, part numbers, second
// names in Urdu and a few products with size variants. Its size is the first argument,
// --products=N (default 100,000); generating it takes about 15 seconds per 100,000 products
// (3 minutes for 1,000,000). With --shop=DIR the catalogue is generated into DIR once and opened
// from there by later runs (of this build or another), which is how two builds are compared on
// a million products.
//
//   product_search_bench --products=1000000 --shop=/tmp/shop-1m --benchmark_repetitions=5
//       --benchmark_enable_random_interleaving=true
//
// Repetitions give medians, and interleaving them puts each search and its bare query in the
// same quiet and busy moments of the machine. The full-text hit count of each query is reported
// as the counter "fts_hits", the search's line count as "total".
//  - BM_RankedSearch: searches timed warm, as at the counter, typing one search after another:
//    the line index loaded and the rows of lines listed before kept by the search.
//  - BM_RankedSearchRowsRead: the same after a sale of the first line listed: its stock row is
//    written before every search, so that line's row is read from the tables again (a write
//    forgets only the kept rows it can change).
//  - BM_RankedSearchRowsReadAll: the same with every row of the page read from the tables every
//    time (a write to a table every row draws on, such as units, empties the kept rows).
//  - BM_BareFts: the full-text query alone (queries with a word of three characters).
//  - BM_FirstSearch, BM_FirstSearchEach: the first search of a freshly opened connection, and how
//    long until the line index read meanwhile answers (counter "index_ready_ms").
// To compare two builds, run them in turn (A, B, A, B, ...) with the same arguments and take the
// medians over the runs.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

#include "commands/dispatcher.h"
#include "core/instant.h"
#include "db/repo/catalog/products_store.h"
#include "db/search/product_line_index.h"
#include "db/search/products_search.h"
#include "db/search/search_words.h"
#include "startup/open_shop.h"
#include "support/bench_main.h"
#include "util/log.h"
#include "util/ulid.h"

namespace tdm::bench {
namespace {

// The catalogue size, from --products=N; the folder it is kept in between runs, from --shop=DIR
// (empty: a fresh temporary folder, removed at the end).
int catalogue_size = 100'000;
std::filesystem::path kept_shop;
constexpr const char* kStart = "2026-10-09T08:15:00.000Z";

const char* const kOilBrands[] = {"Shell", "Total", "Castrol", "Mobil", "PSO", "Havoline", "Kixx", "Zic", "Caltex"};
const char* const kOilLines[] = {"Helix HX7",  "Helix Ultra", "Quartz 7000", "Magnatec",  "Edge",
                                 "Super 2000", "Carient",     "Deo",         "Delo Gold", "Blaze"};
const char* const kGrades[] = {"0W-20", "5W-30", "5W-40", "10W-40", "15W-40", "20W-50"};
const char* const kPartBrands[] = {"Bosch", "Denso",  "NGK", "Toyota Genuine", "Honda Genuine", "Suzuki Genuine",
                                   "Guard", "Sakura", "Vic", "Aisin",          "KYB",           "Atlas"};
const char* const kModels[] = {"Corolla", "Civic", "City", "Cultus", "Mehran",   "Alto",  "Wagon R", "Swift",
                               "Hilux",   "Vitz",  "Mira", "Yaris",  "Sportage", "Bolan", "Ravi",    "Fortuner"};
const char* const kTyreBrands[] = {"Dunlop", "Bridgestone", "Yokohama", "General", "Service", "Michelin", "Hankook"};
const char* const kPatterns[] = {"SP Sport", "Ecopia", "BluEarth", "Altimax", "Primacy", "Kinergy", "Enasave"};
const char* const kGroceryBrands[] = {"Tapal",    "Lipton",    "Nestle", "Olpers",    "National",    "Shan",
                                      "Knorr",    "Dalda",     "Habib",  "Sufi",      "Eva",         "Unilever",
                                      "Colgate",  "Dettol",    "Lux",    "Safeguard", "Peek Freans", "LU",
                                      "Bisconni", "Mitchells", "Shezan", "Rafhan",    "Young's",     "K&N's",
                                      "Dawn",     "Fauji",     "Kolson", "Candyland", "Hilal",       "Ahmed"};
const char* const kGroceryItems[] =
    {"Danedar Tea",   "Green Tea",       "Cooking Oil",  "Banaspati Ghee", "Soap",
     "Shampoo",       "Toothpaste",      "Detergent",    "Dishwash Bar",   "Milk Pack",
     "Yogurt",        "Cream",           "Salt",         "Biryani Masala", "Karahi Masala",
     "Chilli Powder", "Turmeric Powder", "Noodles",      "Ketchup",        "Mayonnaise",
     "Jam",           "Pickle",          "Biscuits",     "Cookies",        "Wafers",
     "Cake Rusk",     "Bread",           "Corn Flakes",  "Custard",        "Jelly",
     "Vermicelli",    "Macaroni",        "Rice Basmati", "Sugar",          "Flour Atta",
     "Gram Flour",    "Red Lentils",     "Chickpeas",    "Juice",          "Mineral Water",
     "Cold Drink",    "Energy Drink",    "Hand Wash",    "Tissue Roll",    "Floor Cleaner",
     "Glass Cleaner", "Insect Spray",    "Chocolate",    "Candy",          "Nimco"};
const char* const kFlavours[] = {"Classic", "Mango",   "Strawberry", "Lemon",    "Family Pack", "Value Pack", "Premium",
                                 "Extra",   "Low Fat", "Spicy",      "Original", "Gold",        "Herbal",     "Fresh"};
const char* const kSizes[] = {"50g", "100g",  "150g",  "200g", "250g", "400g", "500g",      "1kg",       "2kg",
                              "5kg", "250ml", "500ml", "1L",   "1.5L", "5L",   "Pack of 6", "Pack of 12"};
const char* const kUrdu[] = {"\xD8\xA7\xD9\x86\xD8\xAC\xD9\x86 \xD8\xA2\xD8\xA6\xD9\x84",  // engine oil
                             "\xD9\x81\xD9\x84\xD9\xB9\xD8\xB1",                           // filter
                             "\xD9\xB9\xD8\xA7\xD8\xA6\xD8\xB1", ""};                      // tyre

template <typename T, std::size_t N>
const char* pick(std::mt19937_64& rng, T (&list)[N]) {
    return list[rng() % N];
}

std::string digits(std::mt19937_64& rng, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out.push_back(static_cast<char>('0' + rng() % 10));
    return out;
}

repo::ProductData generated_product(std::mt19937_64& rng, int n) {
    repo::ProductData d;
    d.code = "P" + std::to_string(100000 + n);
    d.barcode = "89" + digits(rng, 11);
    d.retailPricePaisa = static_cast<std::int64_t>(5000 + rng() % 2'000'000);
    d.costPaisa = d.retailPricePaisa * 8 / 10;
    d.reorderPointMilli = static_cast<std::int64_t>(rng() % 10) * 1000;
    d.unitId = 1;
    d.commissionKind = repo::CommissionKind::inherit;
    auto part_number = [&] {
        std::string number = digits(rng, 5) + "-" + digits(rng, 2) + "K" + digits(rng, 3);
        return repo::PartNumber{repo::PartNumberKind::oem, number};
    };
    switch (rng() % 16) {
        case 0:
        case 1:
            d.name = std::string(pick(rng, kOilBrands)) + " " + pick(rng, kOilLines) + " " + pick(rng, kGrades) +
                     " Engine Oil " + std::to_string(1 + rng() % 5) + "L";
            d.name2 = kUrdu[0];
            d.oilGrade = kGrades[rng() % 6];
            break;
        case 2:
            d.name = std::string(pick(rng, kPartBrands)) + " " + (rng() % 2 ? "Oil" : "Air") + " Filter " +
                     pick(rng, kModels);
            d.name2 = kUrdu[1];
            d.partNumbers = {part_number()};
            d.fitments = {{kModels[rng() % 16][0] == 'C' ? "Toyota" : "Suzuki", pick(rng, kModels), 2010, {}}};
            break;
        case 3:
            d.name = std::string(pick(rng, kPartBrands)) + " Spark Plug " + (rng() % 2 ? "K20TT-" : "BKR6E-") +
                     digits(rng, 2);
            d.partNumbers = {part_number()};
            break;
        case 4:
            d.name = std::string(pick(rng, kPartBrands)) + " Brake Pad " + (rng() % 2 ? "Front " : "Rear ") +
                     pick(rng, kModels);
            d.partNumbers = {part_number(), part_number()};
            break;
        case 5: {
            std::int64_t width = 145 + 10 * static_cast<std::int64_t>(rng() % 12);
            std::int64_t profile = 45 + 5 * static_cast<std::int64_t>(rng() % 7);
            std::int64_t rim = 12 + static_cast<std::int64_t>(rng() % 7);
            d.name = std::string(pick(rng, kTyreBrands)) + " " + pick(rng, kPatterns) + " " + std::to_string(width) +
                     "/" + std::to_string(profile) + "R" + std::to_string(rim);
            d.name2 = kUrdu[2];
            d.tyre = repo::TyreSpec{width, profile, rim, "91", "H", "", "tubeless", {}, {}};
            break;
        }
        case 6:
            d.name = std::string(pick(rng, kPartBrands)) + " Battery " + (rng() % 2 ? "NS40 " : "N70 ") +
                     std::to_string(9 + rng() % 9) + " Plates";
            break;
        default:  // half the catalogue: groceries and household goods
            d.name = std::string(pick(rng, kGroceryBrands)) + " " + pick(rng, kGroceryItems) + " " +
                     pick(rng, kFlavours) + " " + pick(rng, kSizes);
            break;
    }
    if (n % 50 == 0) {  // a few products with size variants
        d.options = {{"Size", {"S", "M", "L"}}};
        for (const char* size : {"S", "M", "L"}) {
            repo::VariantData v;
            v.option1 = size;
            v.sku = d.code + "-" + size;
            v.barcode = "88" + digits(rng, 11);
            v.retailPricePaisa = d.retailPricePaisa;
            d.variants.push_back(v);
        }
    }
    return d;
}

// One shop database with the generated catalogue and an admin signed in, shared by every run.
class Shop {
public:
    static Shop& get() {
        static Shop shop;
        return shop;
    }
    AppState& state() { return *state_; }
    std::filesystem::path database() const { return dir_ / kDatabaseFileName; }
    std::int64_t saves = 0;

private:
    // The catalogue is written by a child process, so that the measured process starts as the
    // program does: it opens a shop whose products are already stored, with a fresh heap.
    Shop() {
        log::init({}, /*console=*/false);
        dir_ = kept_shop.empty() ? std::filesystem::temp_directory_path() / ("tdm-bench-" + new_ulid(0)) : kept_shop;
        clock_.freeze(*parse_instant(kStart));
        bool generated = !kept_shop.empty() && std::filesystem::exists(database());
        pid_t child = generated ? 0 : fork();
        if (!generated && child == 0) {
            generate();
            state_.reset();
            _exit(0);
        }
        int status = 0;
        if (!generated) waitpid(child, &status, 0);
        state_ = std::move(*init_app_state(dir_, kAppVersion, clock_));
        std::int64_t admin = 0;
        {
            auto conn = state_->lock_db();
            admin = conn->query_int("SELECT id FROM users WHERE uuid = 'bench-admin'")->value_or(0);
        }
        state_->set_session(Session{UserPublic{admin, "Admin", "admin", Role::admin, AuthKind::pin}, clock_.now()});
        auto conn = state_->lock_db();  // a kept shop holds the products saved by earlier runs
        saves = conn->query_int("SELECT COUNT(*) FROM products WHERE code LIKE 'BENCH-%'")->value_or(0);
    }

    void generate() {
        state_ = std::move(*init_app_state(dir_, kAppVersion, clock_));
        auto conn = state_->lock_db();
        (void)conn->exec(
            "INSERT INTO users (uuid, name, username, role, auth_kind, secret_hash, created_at, updated_at) "
            "VALUES ('bench-admin', 'Admin', 'admin', 'admin', 'pin', 'x', '" +
            std::string(kStart) + "', '" + kStart +
            "');"
            "INSERT INTO business_modules (module, enabled, updated_at) VALUES ('variants', 1, 'x'), "
            "('tyre_specs', 1, 'x'), ('part_numbers', 1, 'x')");
        std::int64_t admin = conn->query_int("SELECT id FROM users WHERE uuid = 'bench-admin'")->value_or(0);
        std::mt19937_64 rng(20261009);
        auto tx = db::WriteTx::begin(*conn);
        repo::ProductModules modules{true, true, false};
        for (int n = 0; n < catalogue_size; ++n) {
            (void)repo::insert_product(*conn, generated_product(rng, n), modules, kStart, admin);
        }
        (void)tx->commit();
    }

    ~Shop() {
        state_.reset();
        if (!kept_shop.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::filesystem::path dir_;
    Clock clock_;
    std::unique_ptr<AppState> state_;
};

// Legend: the typed texts searched, by benchmark argument.
// "sh" begins the names of about one product in twenty (Shell, Shan, Shezan); "ab" begins none.
const char* const kQueries[] = {"tapal danedar mango",
                                "shell helix hx7 5w-40",
                                "civic brake pad front",
                                "P100777",
                                "dunlop 185/65",
                                "185/65R15",
                                "corolla filter",
                                "lipton green tea",
                                "spark plug",
                                "sh",
                                "ab"};
constexpr int kFtsQueries = 9;  // the queries after these have no word of three characters

// Argument 1: 0 runs with the connection as the program opens it; otherwise the page cache is
// raised to that many KiB for the run, to show how much of the time is re-reading pages.
class PageCache {
public:
    PageCache(AppState& state, std::int64_t kib) : state_(state), kib_(kib) {
        if (kib_ == 0) return;
        auto conn = state_.lock_db();
        before_ = conn->query_int("PRAGMA cache_size").value().value_or(0);
        (void)conn->exec("PRAGMA cache_size = " + std::to_string(-kib_));
    }
    ~PageCache() {
        if (kib_ == 0) return;
        auto conn = state_.lock_db();
        (void)conn->exec("PRAGMA cache_size = " + std::to_string(before_));
    }

private:
    AppState& state_;
    std::int64_t kib_;
    std::int64_t before_ = 0;
};

// Runs the search a few times untimed, so that a figure is the counter's steady state: the line
// index loaded and the pages the search reads in SQLite's cache (BM_FirstSearch measures the load).
constexpr int kWarmUpRuns = 30;

// One search on the shop's connection, as the counter runs it.
Result<repo::ProductPage> search_shop(AppState& state, const repo::ProductFilter& filter) {
    auto conn = state.lock_db();
    return repo::search_product_rows(*conn, filter, true);
}

void BM_RankedSearch(benchmark::State& st) {
    auto& shop = Shop::get();
    PageCache cache(shop.state(), st.range(1));
    repo::ProductFilter filter;
    filter.q = kQueries[st.range(0)];
    std::int64_t total = 0;
    for (int i = 0; i < kWarmUpRuns; ++i) (void)search_shop(shop.state(), filter);
    for (auto _ : st) {
        auto page = search_shop(shop.state(), filter);
        if (!page) st.SkipWithError(page.error().display().c_str());
        total = page->total;
        benchmark::DoNotOptimize(page->rows.data());
    }
    st.SetLabel(filter.q);
    st.counters["total"] = static_cast<double>(total);
}
BENCHMARK(BM_RankedSearch)
    ->ArgsProduct({benchmark::CreateDenseRange(0, static_cast<int>(std::size(kQueries)) - 1, 1), {0, 65536}})
    ->Unit(benchmark::kMicrosecond);

// The same searches after a sale of the first line listed (or, when none is, of the first variant):
// its stock row is written before every search (inserted first when it has none, and removed at
// the end), which makes the search read that line's row from the tables again; the rows of the
// other lines stay kept. The row is rewritten as it is, as the units row is below: a write that
// changes bytes waits for the disk, and the search after that wait runs on a cold processor
// (10 microseconds more at 10,000 products), which would hide what the search itself costs.
void BM_RankedSearchRowsRead(benchmark::State& st) {
    auto& shop = Shop::get();
    repo::ProductFilter filter;
    filter.q = kQueries[st.range(0)];
    auto search = [&] { return search_shop(shop.state(), filter); };
    std::int64_t variant = 0, stock_row = 0;
    bool inserted = false;
    {
        auto first = search();
        auto conn = shop.state().lock_db();
        variant = first && !first->rows.empty() ? first->rows.front().variantId
                                                : conn->query_int("SELECT MIN(id) FROM product_variants")->value_or(0);
        auto row = conn->query_int("SELECT id FROM stock_levels WHERE variant_id = ?1 ORDER BY id LIMIT 1", variant);
        stock_row = row->value_or(0);
        if (stock_row == 0) {
            (void)conn->run("INSERT INTO stock_levels (variant_id, warehouse_id, qty_milli, updated_at) VALUES "
                            "(?1, (SELECT id FROM warehouses WHERE is_default = 1), 0, ?2)",
                            variant, std::string(kStart));
            stock_row = conn->last_insert_id();
            inserted = true;
        }
    }
    auto sell = [&] {
        auto conn = shop.state().lock_db();
        (void)conn->run("UPDATE stock_levels SET qty_milli = qty_milli WHERE id = ?1", stock_row);
    };
    for (int i = 0; i < kWarmUpRuns; ++i) {
        sell();
        (void)search();
    }
    for (auto _ : st) {
        st.PauseTiming();
        sell();
        st.ResumeTiming();
        auto page = search();
        if (!page) st.SkipWithError(page.error().display().c_str());
        benchmark::DoNotOptimize(page->rows.data());
    }
    if (inserted) {
        auto conn = shop.state().lock_db();
        (void)conn->run("DELETE FROM stock_levels WHERE id = ?1", stock_row);
    }
    st.SetLabel(filter.q);
}
BENCHMARK(BM_RankedSearchRowsRead)
    ->DenseRange(0, static_cast<int>(std::size(kQueries)) - 1, 1)
    ->Unit(benchmark::kMicrosecond);

// The same searches with every row of the page read from the tables every time: a write to a table
// every row draws on (here a unit, rewritten as it is) empties the rows the search keeps.
void BM_RankedSearchRowsReadAll(benchmark::State& st) {
    auto& shop = Shop::get();
    repo::ProductFilter filter;
    filter.q = kQueries[st.range(0)];
    auto search = [&] { return search_shop(shop.state(), filter); };
    for (int i = 0; i < kWarmUpRuns; ++i) (void)search();
    for (auto _ : st) {
        st.PauseTiming();
        {
            auto conn = shop.state().lock_db();
            (void)conn->exec("UPDATE units SET updated_at = updated_at WHERE id = 1");
        }
        st.ResumeTiming();
        auto page = search();
        if (!page) st.SkipWithError(page.error().display().c_str());
        benchmark::DoNotOptimize(page->rows.data());
    }
    st.SetLabel(filter.q);
}
BENCHMARK(BM_RankedSearchRowsReadAll)
    ->DenseRange(0, static_cast<int>(std::size(kQueries)) - 1, 1)
    ->Unit(benchmark::kMicrosecond);

// The full-text query alone: every row the match text of the same words finds.
void BM_BareFts(benchmark::State& st) {
    auto& shop = Shop::get();
    PageCache cache(shop.state(), st.range(1));
    std::string q = kQueries[st.range(0)];
    auto match = repo::fts_match_query(q);
    std::int64_t hits = 0;
    auto run = [&] {
        auto conn = shop.state().lock_db();
        auto stmt = conn->prepare("SELECT rowid FROM products_fts WHERE products_fts MATCH ?1");
        stmt->bind(1, *match);
        hits = 0;
        while (*stmt->step()) ++hits;
    };
    for (int i = 0; i < kWarmUpRuns; ++i) run();
    for (auto _ : st) run();
    st.SetLabel(q);
    st.counters["fts_hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_BareFts)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kFtsQueries - 1, 1), {0, 65536}})
    ->Unit(benchmark::kMicrosecond);

// The first search on a freshly opened connection. A large catalogue's line index is read on
// connections of its own meanwhile, and the search is answered by the SQL statements; the counter
// "index_ready_ms" is the time from the search to the index answering (waiting for its read, then
// searching again). A small catalogue's index is read by the first search itself.
void first_search(benchmark::State& st, const std::string& text) {
    auto& shop = Shop::get();
    repo::ProductFilter filter;
    filter.q = text;
    double ready_ms = 0;
    for (auto _ : st) {
        st.PauseTiming();
        auto db = db::Db::open(shop.database());
        if (!db) st.SkipWithError(db.error().display().c_str());
        st.ResumeTiming();
        const auto started = std::chrono::steady_clock::now();
        auto page = repo::search_product_rows(**db, filter, true);
        if (!page) st.SkipWithError(page.error().display().c_str());
        st.PauseTiming();
        (*db)->row_cache<repo::ProductLineIndex>().wait_for_read();
        auto again = repo::search_product_rows(**db, filter, true);
        if (!again || again->total != page->total) st.SkipWithError("the index answers differently");
        ready_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        db->reset();
        st.ResumeTiming();
    }
    st.counters["index_ready_ms"] = ready_ms / static_cast<double>(st.iterations());
    st.SetLabel(text);
}

void BM_FirstSearch(benchmark::State& st) { first_search(st, "spark plug"); }
BENCHMARK(BM_FirstSearch)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same for every query of the legend, three times each.
void BM_FirstSearchEach(benchmark::State& st) { first_search(st, kQueries[st.range(0)]); }
BENCHMARK(BM_FirstSearchEach)
    ->DenseRange(0, static_cast<int>(std::size(kQueries)) - 1, 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// save_product of a new three-variant product, through the dispatcher (checks, writes, history,
// audit, reload and commit with the shop's pragmas).
void BM_SaveProductWithVariants(benchmark::State& st) {
    auto& shop = Shop::get();
    for (auto _ : st) {
        st.PauseTiming();
        std::string code = "BENCH-" + std::to_string(++shop.saves);
        Json variants = Json::array();
        int i = 0;
        for (const char* size : {"S", "M", "L"}) {
            variants.push_back({{"option1", size},
                                {"option2", ""},
                                {"sku", code + size},
                                {"barcode", "77" + std::to_string(shop.saves * 10 + ++i)},
                                {"retailPricePaisa", 150000},
                                {"isActive", true}});
        }
        Json data{{"kind", "stock"},
                  {"name", "Polo shirt " + code},
                  {"name2", ""},
                  {"code", code},
                  {"barcode", "66" + std::to_string(shop.saves)},
                  {"details", ""},
                  {"unitId", 1},
                  {"retailPricePaisa", 150000},
                  {"costPaisa", 90000},
                  {"reorderPointMilli", 2000},
                  {"autoReorder", false},
                  {"commissionKind", "inherit"},
                  {"commissionValue", 0},
                  {"isSerialized", false},
                  {"hasBatches", false},
                  {"warrantyMonths", 0},
                  {"rackLocation", "A1"},
                  {"oilGrade", ""},
                  {"isActive", true},
                  {"attributes", Json::array()},
                  {"partNumbers", Json::array()},
                  {"fitments", Json::array()},
                  {"packagePrices", Json::array()},
                  {"options", Json::array({{{"name", "Size"}, {"values", {"S", "M", "L"}}}})},
                  {"variants", variants}};
        Json args{{"id", nullptr}, {"input", {{"data", data}, {"image", {{"kind", "keep"}}}}}};
        st.ResumeTiming();
        auto reply = commands::invoke_dispatcher(&shop.state(), "save_product", args);
        if (reply.outcome != commands::Outcome::ok) st.SkipWithError(reply.body.dump().c_str());
    }
}
BENCHMARK(BM_SaveProductWithVariants)->Unit(benchmark::kMicrosecond);

// Takes --products=N and --shop=DIR out of the arguments; the rest are Google Benchmark's.
void read_catalogue_size(int& argc, char** argv) {
    constexpr std::string_view kFlag = "--products=";
    constexpr std::string_view kShopFlag = "--shop=";
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (i > 0 && arg.starts_with(kFlag)) {
            catalogue_size = std::stoi(std::string(arg.substr(kFlag.size())));
        } else if (i > 0 && arg.starts_with(kShopFlag)) {
            kept_shop = std::string(arg.substr(kShopFlag.size()));
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
}

}  // namespace
}  // namespace tdm::bench

// Figures from one run of the builds before and after taking the key hits and the full-text hits
// apart, on the shared 8-core machine while other builds ran (load average 8 to 17: single figures
// swing by a third). Medians in microseconds, first search in milliseconds; ratios are to the bare
// query of the same run, whose figure is given before / after.
//
// | products  | query          | before        | after         | after, rows read | bare          |
// |-----------|----------------|---------------|---------------|------------------|---------------|
// | 10,000    | spark plug     | 243 (1.38x)   | 277 (1.47x)   | 690 (3.67x)      | 176 / 188     |
// | 10,000    | corolla filter | 214 (0.94x)   | 240 (0.97x)   | 389 (1.57x)      | 227 / 248     |
// | 10,000    | sh / ab        | 23 / 4        | 28 / 4        | 277 / 5          | -             |
// | 10,000    | first search   | 11 ms         | 11 ms         |                  |               |
// | 100,000   | spark plug     | 1664 (0.94x)  | 1423 (1.19x)  | 2049 (1.72x)     | 1779 / 1192   |
// | 100,000   | corolla filter | 1128 (1.22x)  | 929 (1.05x)   | 1545 (1.74x)     | 925 / 886     |
// | 100,000   | sh / ab        | 30 / 5        | 23 / 4        | 360 / 5          | -             |
// | 100,000   | first search   | 82 ms         | 72 ms         |                  |               |
// | 1,000,000 | spark plug     | 14936 (1.34x) | 14379 (1.27x) | 16390 (1.45x)    | 11169 / 11304 |
// | 1,000,000 | corolla filter | 5713 (1.08x)  | 5817 (1.09x)  | 7013 (1.31x)     | 5273 / 5358   |
// | 1,000,000 | sh / ab        | 26 / 5        | 23 / 5        | 411 / 5          | -             |
// | 1,000,000 | first search   | 550-591 ms    | 506-589 ms    |                  |               |
//
// Spark plug at 100,000, run again twice in turn: before 1.28x and 1.69x of bare, after 1.13x and
// 1.21x. Every other query stays within 1.15x of its bare query. Still missed: the first search at
// 1,000,000 (about 1.3 s of processor time, mostly reading the 171 MB products and 130 MB variants
// tables; sorting the codes is a tenth of it), and the rows read after a write at 10,000 and
// 100,000, where reading the page's 100 rows costs about 4 microseconds a row.
//
// The first search on a new connection, before and after reading a large catalogue's line index
// on connections of its own once the first answer is given (builds run in turn, twice, load
// average 11 to 15, two profilers running beside them). Milliseconds, medians of 3 x 10 runs, the
// two runs of each build apart; "ready" is from the search to the line index answering.
//
// | products  | first search, before | after     | ready, after | warm spark plug, before / after |
// |-----------|----------------------|-----------|--------------|---------------------------------|
// | 10,000    | 11 / 11              | 12 / 12   | 12 (itself)  | 0.23 / 0.23 -> 0.24 / 0.24      |
// | 100,000   | 122 / 101            | 44 / 32   | 150 / 113    | 1.5 / 1.9 -> 1.8 / 1.6          |
// | 1,000,000 | 731 / 1643           | 187 / 291 | 961 / 1355   | 18.4 / 20.7 -> 15.8 / 28.4      |
//
// The warm searches take the same road as before; their spread is the machine's. The 2-letter
// prefix stays at 0.03 ms warm.
//
// Every query first at 1,000,000 (BM_FirstSearchEach, one run of 3): 4 to 67 ms for the queries
// with few hits (answered by the statements), spark plug 134 ms (62,525 hits, listed on an index of
// only those products), "ab" 154 ms and "sh" 362 ms (short prefixes: the statements scan every
// name); the index answers 500 to 900 ms after the first search.
//
// Rows read after a write, before and after a write forgets only the kept rows it can change (the
// build before emptied them all on any write to the nine tables). Builds run in turn, two rounds of
// 3 interleaved repetitions each, load average 2 to 7; microseconds and the ratio to the bare query
// of the same run, round 1 / round 2. "Before" is the old bench's units write (every row read
// again); "sale" rewrites the stock row of the first line listed; "units" is BM_RankedSearchRowsReadAll.
//
// | products | query          | before, any write         | after, sale               | after, units              |
// |----------|----------------|---------------------------|---------------------------|---------------------------|
// | 10,000   | spark plug     | 591 (3.32x) / 609 (3.45x) | 345 (1.90x) / 252 (1.24x) | 588 (3.23x) / 630 (3.10x) |
// | 10,000   | corolla filter | 368 (1.87x) / 421 (2.15x) | 292 (1.51x) / 237 (1.18x) | 423 (2.18x) / 395 (1.96x) |
// | 10,000   | sh             | 271 / 277                 | 36 / 36                   | 293 / 303                 |
// | 100,000  | spark plug     | 2645 (1.92x) / 2040 (1.75x) | 1718 (1.43x) / 1973 (1.54x) | 2018 (1.68x) / 2266 (1.77x)
// | | 100,000  | civic brake pad | 1893 (2.09x) / 1515 (1.69x) | 937 (0.95x) / 1173 (1.13x) | 1701 (1.73x) / 1913
// (1.85x) | | 100,000  | sh             | 420 / 367                 | 46 / 37                   | 421 / 547 |
//
// In round 2 at 100,000 the warm search itself was 1.29x of bare; run again alone (5 interleaved
// repetitions, load 2.5) spark plug gave warm 1431, sale 1523 (1.28x), units 2012 (1.70x), bare 1186.
// Every other query after a sale stays within 1.5x of bare at 100,000 and 2x at 10,000, but for
// single swings of a noisy run (185/65R15 1.88x in round 2 of 100,000, 1.18x in round 1).
//
// The first search on a new connection at 1,000,000 products (BM_FirstSearchEach, 3 runs, builds
// in turn twice), before and after listing a short text while the index is read on an index of the
// products whose name or code begins with it, found by scanning the table in slices at once:
// "sh" 309 / 334 -> 186 / 183 ms, "ab" 173 / 137 -> 70 / 85 ms, spark plug 139 / 144 -> 117 / 142 ms.
int main(int argc, char** argv) {
    tdm::bench::read_catalogue_size(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::AddCustomContext("products", std::to_string(tdm::bench::catalogue_size));
    return tdm::bench::run_initialized_benches();
}
