// The screens a shop opens through the day, timed through the command road with its memory
// release (support/command_road.h), first answers included, on the two grown shops of
// bench/support/shop_generator.h: A ("1GB", 100,000 products and three years of trade) and B
// ("1M", 1,000,000 products and 30 days). Each case runs at its "moment" argument: the first
// answer on a shop just opened, the first after the idle release that follows a few screens, warm,
// and (the dashboard and the summary) the first after a sale is saved. Targets at every moment on
// both shops: the dashboard under 150 ms and one month's period summary under 100 ms; the stock
// list, the low-stock list, a search and the due list under 300 ms after start and after an idle
// release, and the due list also warm, after a sale and after a receipt. Each
// case's time is the wall time to the answer; cpu_ms beside it is the process's CPU time over the
// same stretch.
// BM_ShortSearch times short texts by how many products they hit, after start and warm;
// BM_TypedWordAfterStart a full-text word typed key by key right after the start.
// A day's session and the memory it leaves: session_bench.cpp.
//
// The shops are generated once and kept (support/kept_shop.h); every case opens a copy.
//
//   scale_bench --benchmark_filter='BM_(Dashboard|PeriodSummaryMonth)' --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "services/memory_release.h"
#include "support/bench_main.h"
#include "support/cash_sale.h"
#include "support/command_road.h"
#include "support/kept_shop.h"

namespace tdm::bench {
namespace {

const ShopSize& size_of(const benchmark::State& s) { return kShopSizes[s.range(0)]; }

// One shop open per size for the warm cases, the first call made before timing starts.
OpenShop& warm_shop(const ShopSize& size) {
    static std::map<std::string, std::unique_ptr<OpenShop>> open;
    auto& shop = open[size.name];
    if (!shop) shop = std::make_unique<OpenShop>(size);
    return *shop;
}

std::string days_before(const std::string& day, int days) {
    return instant_text(*parse_instant(day + "T12:00:00.000Z") - Instant{days} * 86'400'000).substr(0, 10);
}

Json month_filter(const OpenShop& shop) {
    return {{"filter", {{"dateFrom", days_before(shop.today(), 30)}, {"dateTo", shop.today()}}}};
}

Json stock_filter(bool low) {
    return {{"filter", {{"q", ""}, {"warehouseId", nullptr}, {"lowStock", low}, {"negative", false}, {"offset", 0}}}};
}

Json search_filter(const std::string& q) {
    return {{"filter", {{"q", q}, {"includeInactive", false}, {"lowStock", false}, {"quickSale", false}}}};
}

// When a case's command is answered, every command of the case going through the shell's road
// (support/command_road.h) with its memory release.
enum class Moment {
    after_start,         // the first command on a shop just opened
    after_idle_release,  // the first after the idle release that followed a few screens
    warm,                // after the same command, again and again (the first answer not timed)
    after_write,         // the first after a sale is saved, on a shop that showed the screen before
};

// A cash sale of three variants, saved on the road before each timed answer. They are read from
// the tables: a stock list or a search would start a read of its own beside the timed answers.
std::optional<Json> sale_draft(benchmark::State& s, OpenShop& shop) {
    Json lines = Json::array();
    auto conn = shop.state().lock_db();
    for (std::int64_t offset = 0; offset < 3; ++offset) {
        const auto variant =
            conn->query_int("SELECT v.id FROM product_variants v JOIN products p ON p.id = v.product_id"
                            " WHERE v.is_active = 1 AND p.is_active = 1 AND p.kind = 'stock' AND p.is_serialized = 0"
                            " AND p.has_batches = 0 AND p.deleted_at IS NULL ORDER BY v.id LIMIT 1 OFFSET ?1",
                            offset);
        if (!variant || !*variant) {
            s.SkipWithError("the shop has no three variants to sell");
            return std::nullopt;
        }
        lines.push_back({{"kind", "product"},
                         {"variantId", **variant},
                         {"qtyMilli", 1000},
                         {"unitPricePaisa", 0},
                         {"lineDiscountPaisa", 0}});
    }
    return Json{{"draft", cash_sale_draft(std::move(lines))}};
}

// The screens the shop showed before it went idle: what the idle release then drops.
bool screens_before_idle(benchmark::State& s, OpenShop& shop) {
    AppState& state = shop.state();
    return answer_on_road(s, state, "search_products", search_filter("bosch")) &&
           answer_on_road(s, state, "stock_list", stock_filter(false)) &&
           answer_on_road(s, state, "dashboard", Json::object()) &&
           answer_on_road(s, state, "report_summary", month_filter(shop));
}

// Times `command` at the case's moment (its second argument) on the case's shop (its first),
// through the road; `arguments` makes the command's arguments for the shop.
template <typename Arguments>
void at_moment(benchmark::State& s, const char* command, Arguments arguments, const std::string& what = "") {
    const auto moment = static_cast<Moment>(s.range(1));
    RoadTimes times;
    if (moment == Moment::warm || moment == Moment::after_write) {
        auto& shop = warm_shop(size_of(s));
        const Json args = arguments(shop);
        if (!answer_on_road(s, shop.state(), command, args)) return;
        std::optional<Json> sale;
        if (moment == Moment::after_write && !(sale = sale_draft(s, shop))) return;
        for (auto _ : s) {
            if (sale && !answer_on_road(s, shop.state(), "save_invoice", *sale)) return;
            const auto timing = answer_on_road(s, shop.state(), command, args);
            if (!timing) return;
            times.add(s, *timing);
        }
    } else {
        for (auto _ : s) {
            auto shop = std::make_unique<OpenShop>(size_of(s));
            if (moment == Moment::after_idle_release) {
                if (!screens_before_idle(s, *shop)) return;
                memory_release::release_all(shop->state());
            }
            const auto timing = answer_on_road(s, shop->state(), command, arguments(*shop));
            if (!timing) return;
            times.add(s, *timing);
        }
    }
    times.report(s);
    s.SetLabel(std::string(size_of(s).name) + what +
               (moment == Moment::after_start          ? " after start"
                : moment == Moment::after_idle_release ? " after idle release"
                : moment == Moment::after_write        ? " after a sale"
                                                       : " warm"));
}

Json no_arguments(const OpenShop&) { return Json::object(); }

void BM_Dashboard(benchmark::State& s) { at_moment(s, "dashboard", no_arguments); }
void BM_PeriodSummaryMonth(benchmark::State& s) { at_moment(s, "report_summary", month_filter); }
void BM_StockList(benchmark::State& s) {
    at_moment(s, "stock_list", [](const OpenShop&) { return stock_filter(false); });
}
void BM_LowStockList(benchmark::State& s) {
    at_moment(s, "stock_list", [](const OpenShop&) { return stock_filter(true); });
}
void BM_Search(benchmark::State& s) {
    at_moment(s, "search_products", [](const OpenShop&) { return search_filter("spark plug"); });
}

// Short texts (no word of three characters) by how many products they hit, on both shops: none,
// one (a service the setup adds), a few spread over the whole name order and hit by their codes
// alone (added to the run's copy: add_spread_products), and many (one name in eleven begins "sh",
// every code "p1"). Before the product index is in, a short text with few hits is put in order by
// their names, one with many walked in name order from where they begin.
struct ShortText {
    const char* what;
    const char* text;
};
constexpr ShortText kShortTexts[] = {
    {"no hit", "qx"}, {"one hit", "gr"}, {"a few hits", "qz"}, {"many hits", "sh"}, {"every code", "p1"},
};

// Eight products coded "QZ-1" to "QZ-8" and named from "b" to "w", added once per run to the run's
// copy of the shop.
bool add_spread_products(benchmark::State& s, const ShopSize& size) {
    static std::set<std::string> added;
    if (added.count(size.name)) return true;
    auto db = db::Db::open(migrated_shop(size) / kDatabaseFileName);
    const auto made =
        db ? (*db)->exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 8) "
                         "INSERT INTO products (uuid, kind, name, code, unit_id, created_at, updated_at) "
                         "SELECT 'QZ' || i, 'stock', char(95 + i * 3) || ' spread ' || i, 'QZ-' || i, 1, "
                         "'2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z' FROM n; "
                         "INSERT INTO product_variants (uuid, product_id, is_default, barcode, retail_price_paisa, "
                         "created_at, updated_at) SELECT 'QV' || id, id, 1, '', 1000, created_at, updated_at "
                         "FROM products WHERE uuid GLOB 'QZ*'")
           : Result<void>(db.error());
    if (!made) {
        s.SkipWithError(made.error().display().c_str());
        return false;
    }
    added.insert(size.name);
    return true;
}

void BM_ShortSearch(benchmark::State& s) {
    const ShortText& text = kShortTexts[s.range(2)];
    if (!add_spread_products(s, size_of(s))) return;
    at_moment(
        s, "search_products", [&](const OpenShop&) { return search_filter(text.text); },
        std::string(" \"") + text.text + "\" (" + text.what + ")");
}

// A full-text word typed into the search a key every 150 ms right after the start, as the item box
// sends it ("ta", "tap", ... "tapal d"): while the product index is read beside them, each key is
// answered on the products it hits. Counters per key over the runs: its wait, slowest
// (<text>_ms), median and quickest; the process's CPU time during it (<text>_cpu_ms, slowest, and
// median), which holds the index read beside it; and the answering thread's own CPU time
// (<text>_own_cpu_ms, slowest, and median).
struct KeyTimes {
    std::vector<double> wall_ms, cpu_ms, own_cpu_ms;
    void add(const RoadTiming& timing) {
        wall_ms.push_back(timing.wall_ms);
        cpu_ms.push_back(timing.cpu_ms);
        own_cpu_ms.push_back(timing.thread_cpu_ms);
    }
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void report_key(benchmark::State& s, std::string name, const KeyTimes& times) {
    for (char& c : name) c = c == ' ' ? '_' : c;
    const auto slowest = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
    s.counters[name + "_ms"] = slowest(times.wall_ms);
    s.counters[name + "_median_ms"] = median(times.wall_ms);
    s.counters[name + "_min_ms"] = *std::min_element(times.wall_ms.begin(), times.wall_ms.end());
    s.counters[name + "_cpu_ms"] = slowest(times.cpu_ms);
    s.counters[name + "_cpu_median_ms"] = median(times.cpu_ms);
    s.counters[name + "_own_cpu_ms"] = slowest(times.own_cpu_ms);
    s.counters[name + "_own_cpu_median_ms"] = median(times.own_cpu_ms);
}

void BM_TypedWordAfterStart(benchmark::State& s) {
    constexpr const char* kKeys[] = {"ta", "tap", "tapa", "tapal", "tapal ", "tapal d"};
    std::vector<KeyTimes> keys(std::size(kKeys));
    RoadTimes times;
    for (auto _ : s) {
        auto shop = std::make_unique<OpenShop>(size_of(s));
        RoadTiming whole;
        for (std::size_t key = 0; key < std::size(kKeys); ++key) {
            const auto next_key = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
            const auto timing = answer_on_road(s, shop->state(), "search_products", search_filter(kKeys[key]));
            if (!timing) return;
            keys[key].add(*timing);
            whole.wall_ms = std::max(whole.wall_ms, timing->wall_ms);
            whole.cpu_ms += timing->cpu_ms;
            std::this_thread::sleep_until(next_key);
        }
        times.add(s, whole);
    }
    times.report(s);
    for (std::size_t key = 0; key < std::size(kKeys); ++key) report_key(s, kKeys[key], keys[key]);
    s.SetLabel(std::string(size_of(s).name) + " \"tapal d\" typed after start");
}
BENCHMARK(BM_TypedWordAfterStart)
    ->ArgsProduct({{1, 2}})
    ->ArgNames({"size"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);

// The due list's dormant tab (one row per customer who stopped coming, the most rows of the five).
Json dormant_due(const OpenShop&) {
    return {{"filter", {{"kind", "dormant"}, {"area", ""}, {"q", ""}, {"includeDismissed", false}}}};
}
void BM_DueList(benchmark::State& s) { at_moment(s, "due_list", dormant_due); }

// The due list again right after a customer's account changed (a receipt from customer 1): only
// that customer waits for a rebuild.
void BM_DueListAfterReceipt(benchmark::State& s) {
    auto& shop = warm_shop(size_of(s));
    const Json args = dormant_due(shop);
    const Json receipt{{"input", {{"customerId", 1}, {"amountPaisa", 100}, {"reference", ""}, {"note", ""}}}};
    if (!answer_on_road(s, shop.state(), "due_list", args)) return;
    RoadTimes times;
    for (auto _ : s) {
        if (!answer_on_road(s, shop.state(), "receive_payment", receipt)) return;
        const auto timing = answer_on_road(s, shop.state(), "due_list", args);
        if (!timing) return;
        times.add(s, *timing);
    }
    times.report(s);
    s.SetLabel(std::string(size_of(s).name) + " after a receipt");
}
BENCHMARK(BM_DueListAfterReceipt)
    ->ArgsProduct({{1, 2}})
    ->ArgNames({"size"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// On both shops at each moment; a first answer needs a shop opened afresh, so few of those.
#define TDM_AT_EACH_MOMENT(bench, moments, first_runs) \
    BENCHMARK(bench)                                   \
        ->ArgsProduct({{1, 2}, moments})               \
        ->ArgNames({"size", "moment"})                 \
        ->UseManualTime()                              \
        ->Unit(benchmark::kMillisecond)                \
        ->Iterations(first_runs)
TDM_AT_EACH_MOMENT(BM_Dashboard, benchmark::CreateDenseRange(0, 1, 1), 3);
TDM_AT_EACH_MOMENT(BM_PeriodSummaryMonth, benchmark::CreateDenseRange(0, 1, 1), 3);
TDM_AT_EACH_MOMENT(BM_StockList, benchmark::CreateDenseRange(0, 1, 1), 3);
TDM_AT_EACH_MOMENT(BM_LowStockList, benchmark::CreateDenseRange(0, 1, 1), 3);
TDM_AT_EACH_MOMENT(BM_Search, benchmark::CreateDenseRange(0, 1, 1), 3);
TDM_AT_EACH_MOMENT(BM_Dashboard, benchmark::CreateDenseRange(2, 3, 1), 10);
TDM_AT_EACH_MOMENT(BM_PeriodSummaryMonth, benchmark::CreateDenseRange(2, 3, 1), 10);
TDM_AT_EACH_MOMENT(BM_Search, {2}, 10);
TDM_AT_EACH_MOMENT(BM_DueList, benchmark::CreateDenseRange(0, 1, 1), 3);
TDM_AT_EACH_MOMENT(BM_DueList, benchmark::CreateDenseRange(2, 3, 1), 10);
#undef TDM_AT_EACH_MOMENT

// Each short text right after the start and warm.
BENCHMARK(BM_ShortSearch)
    ->ArgsProduct({{1, 2}, {0}, benchmark::CreateDenseRange(0, static_cast<int>(std::size(kShortTexts)) - 1, 1)})
    ->ArgNames({"size", "moment", "text"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_ShortSearch)
    ->ArgsProduct({{1, 2}, {2}, benchmark::CreateDenseRange(0, static_cast<int>(std::size(kShortTexts)) - 1, 1)})
    ->ArgNames({"size", "moment", "text"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
}  // namespace tdm::bench

int main(int argc, char** argv) { return tdm::bench::run_benches(argc, argv); }
