// The screens a shop opens through the day, timed through the command road with its memory
// release (support/command_road.h), first answers included, on the two grown shops of
// bench/support/shop_generator.h: A ("1GB", 100,000 products and three years of trade) and B
// ("1M", 1,000,000 products and 30 days). Each case runs at three moments (its "moment"
// argument): the first answer on a shop just opened, the first after the idle release that
// follows a few screens, and warm. Targets at every moment on both shops: the dashboard under
// 150 ms and one month's period summary under 100 ms; the stock list, the low-stock list and a
// search under 300 ms after start and after an idle release. Each case's time is the wall time to
// the answer; cpu_ms beside it is the process's CPU time over the same stretch.
// BM_SessionMemory reports resident memory (VmRSS, and of it the program's own RssAnon and the
// mapped file's RssFile) and the heap in use after a session of searches, the stock list, the due
// list, five reports and the dashboard (A under 250 MB, B under 500 MB), and again after a minute
// idle (under 1.5 times the figure at start).
//
// The shops are generated once and kept (support/kept_shop.h); every case opens a copy.
//
//   scale_bench --benchmark_filter='BM_(Dashboard|PeriodSummaryMonth)' --benchmark_repetitions=5
//   scale_bench --benchmark_filter='BM_SessionMemory/size:1'    # one shop per process
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <latch>
#include <memory>
#include <string>
#include <thread>

#include "services/memory_release.h"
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

bool answered(benchmark::State& s, const commands::Reply& reply) {
    if (reply.outcome == commands::Outcome::ok) return true;
    s.SkipWithError(reply.body.dump().substr(0, 300).c_str());
    return false;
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
// (command_road.h) with its memory release.
enum class Moment {
    after_start,         // the first command on a shop just opened
    after_idle_release,  // the first after the idle release that followed a few screens
    warm,                // after the same command, again and again (the first answer not timed)
};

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
    if (moment == Moment::warm) {
        auto& shop = warm_shop(size_of(s));
        const Json args = arguments(shop);
        if (!answer_on_road(s, shop.state(), command, args)) return;
        for (auto _ : s) {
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

double status_mb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) return std::strtod(line.c_str() + key.size(), nullptr) / 1024.0;
    }
    return 0;
}

Json with_id(Json args, const char* id) {
    args["id"] = id;
    return args;
}

// Bytes handed out by malloc, in its arenas and in chunks of their own.
double heap_mb() {
    const auto info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// One command of the session as the shell answers it: watched, so that a command that leaves the
// program much larger hands that memory back at its end.
bool session_command(benchmark::State& s, AppState& state, const char* command, const Json& args) {
    memory_release::CommandWatch watch(state);
    return answered(s, commands::invoke_dispatcher(&state, command, args));
}

// The day's screens: searches, the stock list, the due list, five reports and the dashboard.
// Answers whether every command was answered.
bool run_session(benchmark::State& s, OpenShop& shop) {
    AppState& state = shop.state();
    const Json month = month_filter(shop);
    for (const char* q : {"spark plug", "oil filter 4L", "bosch", "tapal danedar", "P100471", "civic brake"}) {
        if (!session_command(s, state, "search_products", search_filter(q))) return false;
    }
    if (!session_command(s, state, "stock_list", stock_filter(false))) return false;
    if (!session_command(s, state, "stock_list", stock_filter(true))) return false;
    const Json dues{{"filter", {{"kind", "credit_due"}, {"area", ""}, {"q", ""}, {"includeDismissed", false}}}};
    if (!session_command(s, state, "due_list", dues)) return false;
    for (const char* id : {"sales", "products", "daily", "customers", "stock_value"}) {
        if (!session_command(s, state, "run_report", with_id(month, id))) return false;
    }
    return session_command(s, state, "dashboard", Json::object());
}

// A day's screens on a shop just opened: resident memory at the start, after the session and
// after a minute without commands, in which the idle watcher's check runs as the shell runs it.
// The commands are answered on a thread of their own that lives on through the idle minute, as
// the window's worker answers them: what they freed sits in that thread's arena, which the
// allocator treats otherwise than the main thread's.
// Run one size per process: memory once taken is not given back to the figures of the next case.
void BM_SessionMemory(benchmark::State& s) {
    const ShopSize& size = size_of(s);
    kept_shop(size);
    for (auto _ : s) {
        auto shop = std::make_unique<OpenShop>(size);
        AppState& state = shop->state();
        const double start_mb = status_mb("VmRSS");
        bool answered_all = false;
        std::latch session_over(1);
        std::latch idle_over(1);
        std::thread worker([&] {
            answered_all = run_session(s, *shop);
            session_over.count_down();
            idle_over.wait();
        });
        session_over.wait();
        if (answered_all) {
            s.counters["start_rss_mb"] = start_mb;
            s.counters["rss_mb"] = status_mb("VmRSS");
            s.counters["anon_mb"] = status_mb("RssAnon");
            s.counters["file_mb"] = status_mb("RssFile");
            s.counters["hwm_mb"] = status_mb("VmHWM");
            s.counters["heap_mb"] = heap_mb();
            const auto idle_from = std::chrono::steady_clock::now();
            while (std::chrono::steady_clock::now() - idle_from < std::chrono::seconds(60)) {
                std::this_thread::sleep_for(memory_release::kIdleCheckInterval);
                memory_release::release_when_idle(state);
            }
            s.counters["idle_rss_mb"] = status_mb("VmRSS");
            s.counters["idle_anon_mb"] = status_mb("RssAnon");
            s.counters["idle_file_mb"] = status_mb("RssFile");
            s.counters["idle_heap_mb"] = heap_mb();
        }
        idle_over.count_down();
        worker.join();
        if (!answered_all) return;
    }
    s.SetLabel(size.name);
}

// Sizes 1 and 2 of kShopSizes: shops A and B.
#define TDM_ON_BOTH_SHOPS(bench) BENCHMARK(bench)->DenseRange(1, 2)->ArgName("size")
// On both shops at each moment; a first answer needs a shop opened afresh, so few of those.
#define TDM_AT_EACH_MOMENT(bench, moments, first_runs)                                                  \
    BENCHMARK(bench)                                                                                    \
        ->ArgsProduct({{1, 2}, moments})                                                                \
        ->ArgNames({"size", "moment"})                                                                  \
        ->UseManualTime()                                                                               \
        ->Unit(benchmark::kMillisecond)                                                                 \
        ->Iterations(first_runs)
TDM_AT_EACH_MOMENT(BM_Dashboard, benchmark::CreateDenseRange(0, 1, 1), 3);
TDM_AT_EACH_MOMENT(BM_PeriodSummaryMonth, benchmark::CreateDenseRange(0, 1, 1), 3);
TDM_AT_EACH_MOMENT(BM_StockList, benchmark::CreateDenseRange(0, 1, 1), 3);
TDM_AT_EACH_MOMENT(BM_LowStockList, benchmark::CreateDenseRange(0, 1, 1), 3);
TDM_AT_EACH_MOMENT(BM_Search, benchmark::CreateDenseRange(0, 1, 1), 3);
TDM_AT_EACH_MOMENT(BM_Dashboard, {2}, 10);
TDM_AT_EACH_MOMENT(BM_PeriodSummaryMonth, {2}, 10);
#undef TDM_AT_EACH_MOMENT
TDM_ON_BOTH_SHOPS(BM_SessionMemory)->Unit(benchmark::kSecond)->Iterations(1);
#undef TDM_ON_BOTH_SHOPS

}  // namespace
}  // namespace tdm::bench

BENCHMARK_MAIN();
