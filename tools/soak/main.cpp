// A busy counter kept running on a grown shop, to see whether memory grows or answers slow down
// over hours: every second a product search, a preview of a three-line sale and its save; every
// minute a report over the last month (in turn: sales, daily, products, customers, profit and
// loss); every hour a backup made now. Each command runs as the program answers one, under its
// memory watch (services/memory_release.h). The background thread runs beside it as in the program
// (the check of the start's backup, then the scheduled backups).
//
// Every minute one line: the minute, resident memory and the allocator's heap in use (MB), and the
// minute's p50/p95/p99 in milliseconds for each kind (the report's and backup's own time where one
// ran). At the end: memory at minute ten against the last minute, and each kind's median over the
// first ten minutes against the last ten.
//
//   tdm_soak --minutes 30 [--shop DIR]      (--minutes 0 --shop DIR only makes the shop)
//
// The shop is the benches' "1GB" shop, generated first. Without --shop it is made in the temporary
// folder and removed at the end; with it, it is made in DIR when DIR does not exist yet, used as it
// is when it does, and kept either way.
#include <date/date.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "commands/dispatcher.h"
#include "services/background.h"
#include "services/memory_release.h"
#include "startup/open_shop.h"
#include "support/shop_generator.h"
#include "util/log.h"
#include "util/ulid.h"

namespace tdm::soak {
namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

constexpr const char* kSearches[] = {"oil",      "bosch spark", "filter 12",    "tea",   "P100123",
                                     "tyre 185", "milk pack 3", "shell engine", "denso", "biryani"};
constexpr const char* kReports[] = {"sales", "daily", "products", "customers", "profit_loss"};
constexpr const char* kKinds[] = {"search", "preview", "save", "report", "backup"};

double ms_since(SteadyClock::time_point started) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - started).count();
}

double resident_mb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return 0;
}

double heap_mb() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[at];
}

// The background thread as the program runs it, stopped at the end.
class BackgroundThread {
public:
    explicit BackgroundThread(AppState& state)
        : thread_([this, &state] {
              background::periodic_backup_loop(state, [this](std::chrono::seconds interval) {
                  std::unique_lock lock(mutex_);
                  return !wake_.wait_for(lock, interval, [this] { return stopping_; });
              });
          }) {}
    ~BackgroundThread() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

class Counter {
public:
    explicit Counter(AppState& state) : state_(state) {
        auto conn = state_.lock_db();
        auto id = conn->query_int("SELECT id FROM users WHERE role = 'admin' ORDER BY id LIMIT 1");
        if (!id || !*id) {
            std::fprintf(stderr, "the shop has no admin\n");
            std::exit(1);
        }
        admin_ = **id;
    }

    // Runs a command as the signed-in admin; answers its time in milliseconds.
    double timed(const char* name, const Json& args) {
        state_.set_session(Session{UserPublic{admin_, "Soak", "soak", Role::admin, AuthKind::pin}, state_.now()});
        commands::Reply reply;
        double took = 0;
        {
            // As the program answers a command: its memory release, if any, follows the answer.
            memory_release::CommandWatch watch(state_);
            const auto started = SteadyClock::now();
            reply = commands::invoke_dispatcher(&state_, name, args);
            took = ms_since(started);
        }
        if (reply.outcome != commands::Outcome::ok) {
            std::fprintf(stderr, "%s failed: %s\n", name, reply.body.dump().c_str());
            std::exit(1);
        }
        return took;
    }

    double search(int n) {
        return timed("search_products", {{"filter",
                                          {{"q", kSearches[n % 10]},
                                           {"categoryId", nullptr},
                                           {"kind", nullptr},
                                           {"includeInactive", false},
                                           {"lowStock", false},
                                           {"limit", 50},
                                           {"offset", nullptr}}}});
    }
    double preview(int n) { return timed("preview_invoice", {{"draft", draft(n)}, {"editingId", nullptr}}); }
    double save(int n) { return timed("save_invoice", {{"draft", draft(n)}}); }
    double report(int n) {
        const std::string today = date::format("%F", date::floor<date::days>(std::chrono::system_clock::now()));
        const std::string month_ago =
            date::format("%F", date::floor<date::days>(std::chrono::system_clock::now()) - date::days(30));
        return timed("run_report", {{"id", kReports[n % 5]},
                                    {"filter",
                                     {{"dateFrom", month_ago},
                                      {"dateTo", today},
                                      {"customerId", nullptr},
                                      {"userId", nullptr},
                                      {"staffId", nullptr},
                                      {"categoryId", nullptr},
                                      {"brandId", nullptr},
                                      {"supplierId", nullptr}}}});
    }
    double backup() { return timed("backup_now", Json::object()); }

private:
    static Json draft(int n) {
        Json lines = Json::array();
        for (int i = 0; i < 3; ++i) {
            lines.push_back({{"kind", "product"},
                             {"variantId", 1000 + (n * 7919 + i * 104729) % 90000},
                             {"qtyMilli", 1000 * (1 + i)},
                             {"unitPricePaisa", 0},
                             {"lineDiscountPaisa", 0}});
        }
        return {{"layout", "retail"},
                {"walkinName", ""},
                {"walkinPhone", ""},
                {"gstInvoice", false},
                {"gstInvoiceNo", ""},
                {"lines", lines},
                {"invoiceDiscountKind", "percent"},
                {"invoiceDiscountValue", 0},
                {"serviceChargesPaisa", 0},
                {"shippingPaisa", 0},
                {"payments", Json::array()},
                {"payInFull", true},
                {"collectPreviousPaisa", 0},
                {"serviceMen", Json::array()},
                {"additionalText", ""},
                {"notes", ""}};
    }

    AppState& state_;
    std::int64_t admin_ = 0;
};

struct Options {
    int minutes = 30;
    fs::path shop;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--minutes") == 0) {
            options.minutes = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--shop") == 0) {
            options.shop = argv[i + 1];
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && options.minutes >= 0;
}

int run(const Options& options) {
    log::init({}, false);
    const bool temporary = options.shop.empty();
    const fs::path dir = temporary ? fs::temp_directory_path() / ("tdm-soak-" + new_ulid(0)) : options.shop;
    if (!fs::exists(dir)) bench::generate_shop(dir, bench::kShopSizes[1]);
    if (options.minutes == 0) return 0;
    Clock clock;
    auto opened = init_app_state(dir, "soak", clock);
    if (!opened) {
        std::fprintf(stderr, "cannot open the shop: %s\n", opened.error().display().c_str());
        return 1;
    }
    std::unique_ptr<AppState> state = std::move(*opened);
    std::printf("shop %s, %.0f MB; resident %.1f MB after the start\n", dir.c_str(),
                static_cast<double>(fs::file_size(dir / kDatabaseFileName)) / 1e6, resident_mb());
    std::printf("%6s %8s %8s", "minute", "rss_mb", "heap_mb");
    for (const char* kind : {"search", "preview", "save"})
        std::printf(" %22s", (std::string(kind) + " p50/p95/p99").c_str());
    std::printf(" %10s %10s\n", "report_ms", "backup_ms");
    std::fflush(stdout);

    std::map<std::string, std::vector<double>> first_ten, last_ten;
    std::vector<double> rss_by_minute;
    {
        BackgroundThread background(*state);
        Counter counter(*state);
        int n = 0;
        const auto started = SteadyClock::now();
        for (int minute = 1; minute <= options.minutes; ++minute) {
            std::map<std::string, std::vector<double>> times;
            for (int second = 0; second < 60; ++second, ++n) {
                const auto tick = started + std::chrono::seconds((minute - 1) * 60 + second);
                times["search"].push_back(counter.search(n));
                times["preview"].push_back(counter.preview(n));
                times["save"].push_back(counter.save(n));
                std::this_thread::sleep_until(tick + std::chrono::seconds(1));
            }
            times["report"].push_back(counter.report(minute));
            if (minute % 60 == 0) times["backup"].push_back(counter.backup());
            rss_by_minute.push_back(resident_mb());
            std::printf("%6d %8.1f %8.1f", minute, rss_by_minute.back(), heap_mb());
            for (const char* kind : {"search", "preview", "save"}) {
                const auto& t = times[kind];
                std::printf(" %8.1f/%6.1f/%6.1f", percentile(t, 0.5), percentile(t, 0.95), percentile(t, 0.99));
            }
            std::printf(" %10.1f %10s\n", times["report"].back(),
                        times["backup"].empty() ? "-" : std::to_string(times["backup"].back()).c_str());
            std::fflush(stdout);
            for (const char* kind : kKinds) {
                auto& into = minute <= 10 ? first_ten[kind] : last_ten[kind];
                if (minute > options.minutes - 10 || minute <= 10) {
                    into.insert(into.end(), times[kind].begin(), times[kind].end());
                }
            }
        }
    }
    const std::size_t tenth = std::min<std::size_t>(10, rss_by_minute.size()) - 1;
    std::printf("resident: %.1f MB at minute %zu, %.1f MB at minute %zu (%+.1f MB)\n", rss_by_minute[tenth], tenth + 1,
                rss_by_minute.back(), rss_by_minute.size(), rss_by_minute.back() - rss_by_minute[tenth]);
    for (const char* kind : {"search", "preview", "save", "report"}) {
        std::printf("%s median: %.1f ms in the first ten minutes, %.1f ms in the last ten\n", kind,
                    percentile(first_ten[kind], 0.5), percentile(last_ten[kind], 0.5));
    }
    state.reset();
    if (temporary) {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    return 0;
}

}  // namespace
}  // namespace tdm::soak

int main(int argc, char** argv) {
    tdm::soak::Options options;
    if (!tdm::soak::parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: tdm_soak --minutes N [--shop DIR]\n");
        return 2;
    }
    return tdm::soak::run(options);
}
