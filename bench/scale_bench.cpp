// The screens a shop opens through the day, timed through the command layer on the two grown
// shops of bench/support/shop_generator.h: A ("1GB", 100,000 products and three years of trade)
// and B ("1M", 1,000,000 products and 30 days). Targets: the dashboard under 150 ms and one
// month's period summary under 100 ms on both; on B the first stock list, the first low-stock
// list and the first search after start each under 300 ms. BM_SessionMemory reports resident
// memory (VmRSS, and of it the program's own RssAnon and the mapped file's RssFile) and the heap
// in use after a session of searches, the stock list, the due list, five reports and the
// dashboard (A under 250 MB, B under 500 MB), and again after a minute idle (under 1.5 times the
// figure at start). BM_StockListAfterIdle and BM_SearchAfterIdle time the first answer after an
// idle release, which reads again what the release dropped (as the first answer after start does).
//
// A shop is generated once into $TDM_SCALE_SHOPS (default: the temporary folder) and kept there,
// so that two builds can be measured on the same files one after the other; every run copies it
// first, so a migration of one build never reaches the files the other one opens.
//
//   scale_bench --benchmark_filter='BM_(Dashboard|PeriodSummaryMonth|First)' --benchmark_repetitions=5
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
#include "support/shop_generator.h"
#include "util/log.h"
#include "util/ulid.h"

namespace tdm::bench {
namespace {

namespace fs = std::filesystem;

fs::path kept_shops() {
    const char* dir = std::getenv("TDM_SCALE_SHOPS");
    return dir ? fs::path(dir) : fs::temp_directory_path() / "tdm-scale-shops";
}

// The generated shop of this size, made on first use and kept for later runs.
const fs::path& kept_shop(const ShopSize& size) {
    static std::map<std::string, fs::path> made;
    auto& dir = made[size.name];
    if (!dir.empty()) return dir;
    dir = kept_shops() / size.name;
    if (!fs::exists(dir / kDatabaseFileName)) {
        fs::remove_all(dir);
        fs::create_directories(dir.parent_path());
        generate_shop(dir, size);
    }
    return dir;
}

// A copy of a kept shop, opened as the program opens it and signed in as its admin.
class OpenShop {
public:
    explicit OpenShop(const ShopSize& size) {
        log::init({}, false);
        dir_ = fs::temp_directory_path() / ("tdm-scale-bench-" + std::string(size.name) + "-" + new_ulid(0));
        fs::copy(kept_shop(size), dir_, fs::copy_options::recursive);
        clock_.freeze(clock_.now());
        state_ = std::move(init_app_state(dir_, "bench", clock_).value());
        auto conn = state_->lock_db();
        const auto admin = conn->query_int("SELECT id FROM users WHERE username = 'bilal'");
        if (!admin || !*admin) std::abort();
        state_->set_session(Session{UserPublic{**admin, "Bilal Ahmed", "bilal", Role::admin, AuthKind::pin}, clock_.now()});
    }
    ~OpenShop() {
        state_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    OpenShop(const OpenShop&) = delete;
    OpenShop& operator=(const OpenShop&) = delete;

    AppState& state() { return *state_; }
    std::string today() const { return instant_text(clock_.now()).substr(0, 10); }

private:
    Clock clock_;
    fs::path dir_;
    std::unique_ptr<AppState> state_;
};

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

// A command answered on the warm shop: the first answer is left out of the timing.
void warm(benchmark::State& s, const char* command, const Json& args) {
    auto& shop = warm_shop(size_of(s));
    if (!answered(s, commands::invoke_dispatcher(&shop.state(), command, args))) return;
    for (auto _ : s) {
        if (!answered(s, commands::invoke_dispatcher(&shop.state(), command, args))) return;
    }
    s.SetLabel(size_of(s).name);
}

void BM_Dashboard(benchmark::State& s) { warm(s, "dashboard", Json::object()); }
void BM_PeriodSummaryMonth(benchmark::State& s) {
    warm(s, "report_summary", month_filter(warm_shop(size_of(s))));
}

// What a shop just opened does before the timed command.
enum class Before { nothing, idle_release };

// The first answer of a command on a shop just opened; opening it is not timed. After an idle
// release the shop had answered a search and the stock list before it; the release drops what
// those kept, so the answer reads it again.
void first(benchmark::State& s, const char* command, const Json& args, Before before = Before::nothing) {
    for (auto _ : s) {
        s.PauseTiming();
        auto shop = std::make_unique<OpenShop>(size_of(s));
        if (before == Before::idle_release) {
            if (!answered(s, commands::invoke_dispatcher(&shop->state(), "search_products", search_filter("bosch")))) return;
            if (!answered(s, commands::invoke_dispatcher(&shop->state(), "stock_list", stock_filter(false)))) return;
            memory_release::release_all(shop->state());
        }
        s.ResumeTiming();
        const auto reply = commands::invoke_dispatcher(&shop->state(), command, args);
        s.PauseTiming();
        if (!answered(s, reply)) return;
        shop.reset();
        s.ResumeTiming();
    }
    s.SetLabel(size_of(s).name);
}

void BM_FirstStockList(benchmark::State& s) { first(s, "stock_list", stock_filter(false)); }
void BM_FirstLowStockList(benchmark::State& s) { first(s, "stock_list", stock_filter(true)); }
void BM_FirstSearch(benchmark::State& s) { first(s, "search_products", search_filter("spark plug")); }
void BM_StockListAfterIdle(benchmark::State& s) { first(s, "stock_list", stock_filter(false), Before::idle_release); }
void BM_SearchAfterIdle(benchmark::State& s) {
    first(s, "search_products", search_filter("spark plug"), Before::idle_release);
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
TDM_ON_BOTH_SHOPS(BM_Dashboard)->Unit(benchmark::kMillisecond)->Iterations(10);
TDM_ON_BOTH_SHOPS(BM_PeriodSummaryMonth)->Unit(benchmark::kMillisecond)->Iterations(10);
TDM_ON_BOTH_SHOPS(BM_FirstStockList)->Unit(benchmark::kMillisecond)->Iterations(3);
TDM_ON_BOTH_SHOPS(BM_FirstLowStockList)->Unit(benchmark::kMillisecond)->Iterations(3);
TDM_ON_BOTH_SHOPS(BM_FirstSearch)->Unit(benchmark::kMillisecond)->Iterations(3);
TDM_ON_BOTH_SHOPS(BM_StockListAfterIdle)->Unit(benchmark::kMillisecond)->Iterations(3);
TDM_ON_BOTH_SHOPS(BM_SearchAfterIdle)->Unit(benchmark::kMillisecond)->Iterations(3);
TDM_ON_BOTH_SHOPS(BM_SessionMemory)->Unit(benchmark::kSecond)->Iterations(1);
#undef TDM_ON_BOTH_SHOPS

}  // namespace
}  // namespace tdm::bench

BENCHMARK_MAIN();
