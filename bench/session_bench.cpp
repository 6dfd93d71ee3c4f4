// A heavy day's session on the two grown shops of bench/support/shop_generator.h (A "1GB":
// 100,000 products and three years of trade; B "1M": 1,000,000 products and 30 days), answered
// as the program answers the page: every command on one worker thread that lives on through the
// idle minute (as the window's worker does), watched by memory_release::CommandWatch (the release
// after a large command), its answer turned into the text the page is sent.
//
// The session signs in through app_status and login, then: searches as typed, previews and saves
// of sales, the stock list and its deep pages, the low-stock list, the due lists, the dashboard,
// the period summary over one month, one year and three years, and the report screens (first rows,
// then every row in the page's stretches) over the same three periods.
//
// Counters: start_rss_mb (after the shop is opened), rss_mb / anon_mb / file_mb / heap_mb after
// the session, hwm_mb its peak, idle_rss_mb after a minute without commands in which the idle
// watcher's check runs as the shell runs it, idle_ratio = idle_rss_mb / start_rss_mb; the
// session's wall_s and cpu_s, and its slowest command (slowest_ms, slowest_cpu_ms, named in the
// label). Targets: rss_mb under 250 on A and under 500 on B, idle_ratio under 1.5.
// TDM_SESSION_LOG=1 prints every command's wall and CPU time, the resident memory after it and its
// own peak (the peak is reset before each logged command, so the session's hwm_mb is then the
// largest of those, not of the whole run).
//
//   session_bench --benchmark_filter='BM_SessionMemory/size:2'    # one shop per process
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <latch>
#include <memory>
#include <string>
#include <thread>

#include "commands/dispatcher.h"
#include "services/memory_release.h"
#include "startup/open_shop.h"
#include "support/bench_main.h"
#include "support/cash_sale.h"
#include "support/kept_shop.h"
#include "util/answer_text.h"
#include "util/log.h"

namespace tdm::bench {
namespace {

using SteadyClock = std::chrono::steady_clock;

double status_mb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) return std::strtod(line.c_str() + key.size(), nullptr) / 1024.0;
    }
    return 0;
}

// Bytes handed out by malloc, in its arenas and in chunks of their own.
double heap_mb() {
    const auto info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// The process's CPU time (all threads: reads split over side threads count), in ms.
double cpu_ms() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Sets the process's peak resident memory (VmHWM) back to what it holds now (proc(5), clear_refs).
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The `days` days up to the shop's today (the day it was made: support/kept_shop.h).
Json period(const ShopSize& size, int days) {
    return {{"dateFrom", kept_shop_day(size, days - 1)}, {"dateTo", kept_shop_day(size, 0)}};
}

struct Period {
    const char* name;
    int days;
};
constexpr Period kPeriods[] = {{"month", 30}, {"year", 365}, {"3 years", 3 * 365}};

// The page's stretches of report rows after the first rows (frontend useReportInTwoSteps).
constexpr int kFirstRows = 200;
constexpr int kPieceRows = 5000;

// The session's commands, answered one after the other on the calling thread as the shell
// answers them.
class Session {
public:
    Session(benchmark::State& s, AppState& state) : s_(s), state_(state), log_(std::getenv("TDM_SESSION_LOG")) {}

    // The command's answer, or nothing after an error (the run is then skipped).
    std::optional<Json> answer(const char* command, const Json& args, const std::string& note = "") {
        if (log_) reset_peak();
        const auto started = SteadyClock::now();
        const double cpu_started = cpu_ms();
        commands::Reply reply{};
        std::size_t text_bytes = 0;
        {
            memory_release::CommandWatch watch(state_);
            reply = commands::invoke_dispatcher(&state_, command, args);
            const char* key = reply.outcome == commands::Outcome::ok ? "ok" : "error";
            text_bytes = to_answer_text(key, reply.body).size();
        }
        const double wall = std::chrono::duration<double, std::milli>(SteadyClock::now() - started).count();
        const double cpu = cpu_ms() - cpu_started;
        wall_ms_ += wall;
        cpu_ms_ += cpu;
        ++commands_;
        if (wall > slowest_ms_) {
            slowest_ms_ = wall;
            slowest_cpu_ms_ = cpu;
            slowest_ = std::string(command) + (note.empty() ? "" : " " + note);
        }
        if (log_) {
            const double peak = status_mb("VmHWM");
            peak_mb_ = std::max(peak_mb_, peak);
            std::fprintf(stderr, "%-16s %-28s %9.1f ms %9.1f cpu-ms %8zu B  rss %6.1f MB  peak %6.1f MB\n", command,
                         note.c_str(), wall, cpu, text_bytes, status_mb("VmRSS"), peak);
        }
        if (reply.outcome != commands::Outcome::ok) {
            s_.SkipWithError((std::string(command) + ": " + reply.body.dump().substr(0, 300)).c_str());
            return std::nullopt;
        }
        return std::move(reply.body);
    }

    void report() {
        s_.counters["commands"] = commands_;
        s_.counters["wall_s"] = wall_ms_ / 1e3;
        s_.counters["cpu_s"] = cpu_ms_ / 1e3;
        s_.counters["slowest_ms"] = slowest_ms_;
        s_.counters["slowest_cpu_ms"] = slowest_cpu_ms_;
        s_.counters["hwm_mb"] = log_ ? peak_mb_ : status_mb("VmHWM");
    }
    const std::string& slowest() const { return slowest_; }

private:
    benchmark::State& s_;
    AppState& state_;
    const bool log_;
    int commands_ = 0;
    double wall_ms_ = 0, cpu_ms_ = 0, slowest_ms_ = 0, slowest_cpu_ms_ = 0, peak_mb_ = 0;
    std::string slowest_;
};

Json search_filter(const std::string& q) {
    return {{"filter", {{"q", q}, {"includeInactive", false}, {"lowStock", false}, {"quickSale", false}}}};
}

Json stock_filter(bool low, std::int64_t offset) {
    return {
        {"filter", {{"q", ""}, {"warehouseId", nullptr}, {"lowStock", low}, {"negative", false}, {"offset", offset}}}};
}

// A sale of the rows found, one to each line, paid in full in cash.
Json sale_draft(const Json& rows, std::size_t lines) {
    Json items = Json::array();
    for (std::size_t i = 0; i < std::min(lines, rows.size()); ++i) {
        items.push_back({{"kind", "product"},
                         {"variantId", rows[i]["variantId"]},
                         {"qtyMilli", 1000 * static_cast<std::int64_t>(i + 1)},
                         {"unitPricePaisa", 0},
                         {"lineDiscountPaisa", 0}});
    }
    return cash_sale_draft(std::move(items));
}

// The sign-in screen's list, then the admin's PIN.
bool sign_in(Session& session) {
    const auto status = session.answer("app_status", Json::object());
    if (!status) return false;
    for (const auto& user : (*status)["users"]) {
        if (user["username"] == "bilal") {
            return session.answer("login", {{"userId", user["id"]}, {"secret", "1234"}}).has_value();
        }
    }
    return false;
}

// Searches typed a letter at a time, as the sale screen sends them, and a sale of what each found,
// previewed after each line and saved.
bool searches_and_sales(Session& session) {
    for (const std::string text : {"spark plug", "oil filter 4L", "bosch", "tapal danedar", "P100471", "civic brake"}) {
        Json found;
        for (std::size_t typed = 3; typed <= text.size(); typed += 2) {
            const auto page =
                session.answer("search_products", search_filter(text.substr(0, typed)), text.substr(0, typed));
            if (!page) return false;
            found = (*page)["rows"];
        }
        if (found.empty()) continue;
        const std::size_t lines = std::min<std::size_t>(found.size(), 6);
        for (std::size_t n = 1; n <= lines; ++n) {
            if (!session.answer("preview_invoice", {{"draft", sale_draft(found, n)}, {"editingId", nullptr}}))
                return false;
        }
        if (!session.answer("save_invoice", {{"draft", sale_draft(found, lines)}})) return false;
    }
    return true;
}

bool stock_and_dues(Session& session, const ShopSize& size) {
    for (const std::int64_t offset : {0, 100, 200, 5'000, size.products / 2, size.products - 100}) {
        if (!session.answer("stock_list", stock_filter(false, offset), "offset " + std::to_string(offset)))
            return false;
    }
    if (!session.answer("stock_list", stock_filter(true, 0), "low stock")) return false;
    for (const char* kind : {"credit_due", "service_due", "dormant"}) {
        const Json due{{"filter", {{"kind", kind}, {"area", ""}, {"q", ""}, {"includeDismissed", false}}}};
        if (!session.answer("due_list", due, kind)) return false;
    }
    return true;
}

// A report screen: the first rows, then every row in stretches, as the page reads them.
bool report_screen(Session& session, const ShopSize& size, const char* id, const Period& p) {
    const Json filter = period(size, p.days);
    const std::string note = std::string(id) + " " + p.name;
    if (!session.answer("run_report", {{"id", id}, {"filter", filter}, {"firstRows", kFirstRows}}, note)) return false;
    for (std::int64_t from = 0;; from += kPieceRows) {
        const auto piece =
            session.answer("report_rows", {{"id", id}, {"filter", filter}, {"from", from}, {"count", kPieceRows}},
                           note + " from " + std::to_string(from));
        if (!piece) return false;
        if ((*piece)["rows"].empty() || from + kPieceRows >= (*piece)["rowCount"].get<std::int64_t>()) return true;
    }
}

bool summaries_and_reports(Session& session, const ShopSize& size) {
    for (const Period& p : kPeriods) {
        if (!session.answer("dashboard", Json::object())) return false;
        if (!session.answer("report_summary", {{"filter", period(size, p.days)}}, p.name)) return false;
        for (const char* id : {"sales", "products", "daily", "customers", "categories", "profit_loss", "stock_value"}) {
            if (!report_screen(session, size, id, p)) return false;
        }
    }
    return session.answer("dashboard", Json::object()).has_value();
}

bool run_session(Session& session, const ShopSize& size) {
    return sign_in(session) && session.answer("dashboard", Json::object()) && searches_and_sales(session) &&
           stock_and_dues(session, size) && summaries_and_reports(session, size);
}

// Run one size per process: memory once taken is not given back to the figures of the next case.
void BM_SessionMemory(benchmark::State& s) {
    const ShopSize& size = kShopSizes[s.range(0)];
    log::init({}, false);
    kept_shop(size);
    std::string slowest;
    for (auto _ : s) {
        KeptShopCopy copy(size, "session-bench");
        Clock clock;
        freeze_at_kept_shop(clock, size);
        auto state = std::move(init_app_state(copy.dir(), "bench", clock).value());
        start_reading_counter_index(*state);  // as the program does once started
        const double start_mb = status_mb("VmRSS");
        bool answered_all = false;
        std::latch session_over(1);
        std::latch idle_over(1);
        Session session(s, *state);
        std::thread worker([&] {
            answered_all = run_session(session, size);
            session_over.count_down();
            idle_over.wait();
        });
        session_over.wait();
        if (answered_all) {
            session.report();
            slowest = session.slowest();
            s.counters["start_rss_mb"] = start_mb;
            s.counters["rss_mb"] = status_mb("VmRSS");
            s.counters["anon_mb"] = status_mb("RssAnon");
            s.counters["file_mb"] = status_mb("RssFile");
            s.counters["heap_mb"] = heap_mb();
            const auto idle_from = SteadyClock::now();
            while (SteadyClock::now() - idle_from < std::chrono::seconds(60)) {
                std::this_thread::sleep_for(memory_release::kIdleCheckInterval);
                memory_release::release_when_idle(*state);
            }
            const double idle_mb = status_mb("VmRSS");
            s.counters["idle_rss_mb"] = idle_mb;
            s.counters["idle_ratio"] = start_mb > 0 ? idle_mb / start_mb : 0;
            s.counters["idle_heap_mb"] = heap_mb();
        }
        idle_over.count_down();
        worker.join();
        if (!answered_all) return;
    }
    s.SetLabel(std::string(size.name) + ", slowest: " + slowest);
}
// Sizes 1 and 2 of kShopSizes: shops A and B.
BENCHMARK(BM_SessionMemory)->DenseRange(1, 2)->ArgName("size")->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace tdm::bench

int main(int argc, char** argv) { return tdm::bench::run_benches(argc, argv); }
