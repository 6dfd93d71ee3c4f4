// The screens a shop opens through the day, timed through the command layer on the two grown
// shops of bench/support/shop_generator.h: A ("1GB", 100,000 products and three years of trade)
// and B ("1M", 1,000,000 products and 30 days). Targets: the dashboard under 150 ms and one
// month's period summary under 100 ms on both; on B the first stock list, the first low-stock
// list and the first search after start each under 300 ms (a day's session and the memory it
// leaves: session_bench.cpp). BM_StockListAfterIdle and BM_SearchAfterIdle time the first answer after an
// idle release, which reads again what the release dropped (as the first answer after start does).
//
// A shop is generated once into $TDM_SCALE_SHOPS (default: the temporary folder) and kept there,
// so that two builds can be measured on the same files one after the other; every run copies it
// first, so a migration of one build never reaches the files the other one opens.
//
//   scale_bench --benchmark_filter='BM_(Dashboard|PeriodSummaryMonth|First)' --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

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

// Sizes 1 and 2 of kShopSizes: shops A and B.
#define TDM_ON_BOTH_SHOPS(bench) BENCHMARK(bench)->DenseRange(1, 2)->ArgName("size")
TDM_ON_BOTH_SHOPS(BM_Dashboard)->Unit(benchmark::kMillisecond)->Iterations(10);
TDM_ON_BOTH_SHOPS(BM_PeriodSummaryMonth)->Unit(benchmark::kMillisecond)->Iterations(10);
TDM_ON_BOTH_SHOPS(BM_FirstStockList)->Unit(benchmark::kMillisecond)->Iterations(3);
TDM_ON_BOTH_SHOPS(BM_FirstLowStockList)->Unit(benchmark::kMillisecond)->Iterations(3);
TDM_ON_BOTH_SHOPS(BM_FirstSearch)->Unit(benchmark::kMillisecond)->Iterations(3);
TDM_ON_BOTH_SHOPS(BM_StockListAfterIdle)->Unit(benchmark::kMillisecond)->Iterations(3);
TDM_ON_BOTH_SHOPS(BM_SearchAfterIdle)->Unit(benchmark::kMillisecond)->Iterations(3);
#undef TDM_ON_BOTH_SHOPS

}  // namespace
}  // namespace tdm::bench

BENCHMARK_MAIN();
