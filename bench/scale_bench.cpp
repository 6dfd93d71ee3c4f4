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
// A day's session and the memory it leaves: session_bench.cpp.
//
// The shops are generated once and kept (support/kept_shop.h); every case opens a copy.
//
//   scale_bench --benchmark_filter='BM_(Dashboard|PeriodSummaryMonth)' --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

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
void at_moment(benchmark::State& s, const char* command, Arguments arguments) {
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
    s.SetLabel(std::string(size_of(s).name) + (moment == Moment::after_start          ? " after start"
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

}  // namespace
}  // namespace tdm::bench

int main(int argc, char** argv) { return tdm::bench::run_benches(argc, argv); }
