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

#include "lib.h"
#include "support/shop_generator.h"
#include "util/log.h"
#include "util/ulid.h"

extern char** environ;

namespace tdm::bench {
namespace {

namespace fs = std::filesystem;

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
        generate_shop(dir_, size);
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
    const ShopSize& size = kShopSizes[s.range(0)];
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
