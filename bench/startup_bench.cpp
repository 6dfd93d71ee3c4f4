// Start-up on a grown shop: the time from launching the program to its answer to the first
// command (`app_status`, which opens, checks and readies the database), and the program's
// resident memory (VmRSS, and its peak VmHWM, in MB).
//
// Two shops are generated, each once per run: "70MB" (100,000 products and three weeks of sales)
// and "1GB" (the same catalogue, 40,000 customers and three years of a busy shop: about 370 bills
// a day, each with one to eight lines, its payment, stock movements and audit entry). The rows are
// made with set-based INSERT ... SELECT statements without a journal, so the 1 GB shop takes
// about half a minute. "warm" starts with the file in the system's file cache, as when the
// program is closed and opened again; "cold" first drops the file's cached pages
// (posix_fadvise), as after a reboot. "due" empties the backups folder first, so the start is the
// first of the day: the scheduled backup falls due. tdm-script takes its copy and runs the
// catch-up (due expenses, points, reminders) before the first answer; tandoma runs the catch-up
// beside its first answer and then leaves the copy to its background thread, which copies and
// then checks it beside the counter.
//
//  - BM_Startup: `tdm-script --data DIR`, memory read right after the answer.
//  - BM_BrowserStart: `tandoma --browser`, the first answer being app_status through the page's
//    own road (the launch address, its cookie, POST /invoke/app_status); memory read 3 s after
//    the answer (the background thread's copy and check of a due backup run meanwhile); then the
//    program is ended as Ctrl+C ends it. Two times from that signal: gone_s, until its port
//    refuses connections (what the user sees: the page stops answering, as the window leaves the
//    screen), and close_s, until the process has exited (after the backup check it interrupts
//    and the backup on close, a copy of the whole file, which the next start checks).
//
//   startup_bench --benchmark_repetitions=5
//
// tdm-script and tandoma are looked for beside the bench's folder (build/tdm-script for
// build/bench/...); set TDM_SCRIPT and TDM_APP to use others, for example to compare two builds in
// turn (A, B, A, B). TDM_BENCH_SHOP_1GB (or _70MB) names a shop made before, laid out as
// <root>/data/pk.tandoma.app, to be used instead of a new one and kept. Targets for the 1 GB shop: a first answer under 2 s (also when the backup is
// due), resident memory under 60 MB, gone within 2 s of a close; db_mb is the database's size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "lib.h"
#include "support/shop_generator.h"
#include "util/log.h"
#include "util/ulid.h"

extern char** environ;

namespace tdm::bench {
namespace {

namespace fs = std::filesystem;

// A set-up shop of the given size, made on first use and removed at exit. It lies where the program
// looks for it under XDG_DATA_HOME = <root>/data, so tdm-script and tandoma open the same folder.
class GeneratedShop {
public:
    static const GeneratedShop& get(const ShopSize& size) {
        static std::map<std::string, std::unique_ptr<GeneratedShop>> shops;
        auto& shop = shops[size.name];
        if (!shop) shop.reset(new GeneratedShop(size));
        return *shop;
    }
    ~GeneratedShop() {
        if (!kept_) {
            std::error_code ec;
            fs::remove_all(root_, ec);
        }
    }
    const fs::path& root() const { return root_; }
    fs::path dir() const { return root_ / "data" / kAppIdentifier; }
    double database_mb() const { return static_cast<double>(fs::file_size(dir() / kDatabaseFileName)) / 1e6; }
    // Prepares the next start: the file's pages dropped from the system's cache when `cold`, the
    // backups folder emptied when `backup_due`.
    void before_start(bool cold, bool backup_due) const;

private:
    explicit GeneratedShop(const ShopSize& size) {
        log::init({}, false);
        const std::string variable = std::string("TDM_BENCH_SHOP_") + size.name;
        if (const char* made = std::getenv(variable.c_str()); made && *made) {
            root_ = made;
            kept_ = true;
            return;
        }
        root_ = fs::temp_directory_path() / ("tdm-startup-bench-" + std::string(size.name) + "-" + new_ulid(0));
        generate_shop(dir(), size);
    }

    fs::path root_;
    bool kept_ = false;  // a shop made before, named by TDM_BENCH_SHOP_<size>
};

fs::path beside_bench(const char* variable, const char* name) {
    if (const char* set = std::getenv(variable); set && *set) return set;
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / name;
}

// Drops the database file's pages from the system's file cache.
void drop_cached_pages(const fs::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

void GeneratedShop::before_start(bool cold, bool backup_due) const {
    if (backup_due) {
        std::error_code ec;
        fs::remove_all(dir() / "backups", ec);
    }
    if (cold) drop_cached_pages(dir() / kDatabaseFileName);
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
    double close_seconds = 0;
    double gone_seconds = 0;
    bool answered = false;
};

void read_memory(pid_t pid, Launch& launch) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    const std::string status((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    launch.rss_mb = status_mb(status, "VmRSS");
    launch.hwm_mb = status_mb(status, "VmHWM");
}

// A child with its standard input and output on pipes.
struct Child {
    pid_t pid = 0;
    int input = -1;
    int output = -1;
    bool started = false;
};

Child spawn(const std::vector<std::string>& args, const std::vector<std::string>& env_overrides) {
    int to_child[2], from_child[2];
    Child child;
    if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) return child;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env_overrides) envp.push_back(const_cast<char*>(e.c_str()));
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    envp.push_back(nullptr);
    child.started = posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(to_child[0]);
    close(from_child[1]);
    child.input = to_child[1];
    child.output = from_child[0];
    return child;
}

std::string read_line(int fd) {
    std::string line;
    char c = 0;
    while (read(fd, &c, 1) == 1 && c != '\n') line.push_back(c);
    return line;
}

// Starts tdm-script on the folder, asks for app_status and waits for the answer; then reads the
// program's memory while it still runs, and ends it by closing its input.
Launch launch_script(const fs::path& dir) {
    Launch launch;
    const auto started = std::chrono::steady_clock::now();
    Child child = spawn({beside_bench("TDM_SCRIPT", "tdm-script").string(), "--data", dir.string()}, {});
    if (child.started) {
        const std::string line = "{\"cmd\": \"app_status\"}\n";
        if (write(child.input, line.data(), line.size()) == static_cast<ssize_t>(line.size())) {
            const std::string answer = read_line(child.output);
            launch.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            launch.answered = answer.rfind("{\"ok\":", 0) == 0;
        }
        read_memory(child.pid, launch);
    }
    close(child.input);
    close(child.output);
    if (child.started) waitpid(child.pid, nullptr, 0);
    return launch;
}

// The page's first call in browser mode: the launch address gives the cookie, with which
// app_status is invoked. Answers whether it was answered.
bool first_answer_in_browser(const std::string& launch_address) {
    const auto host_end = launch_address.find('/', std::string("http://").size());
    const std::string origin = launch_address.substr(0, host_end);
    httplib::Client client(origin);
    auto launched = client.Get(launch_address.substr(host_end));
    if (!launched || launched->status != 302) return false;
    const std::string cookie = launched->get_header_value("Set-Cookie");
    auto answer = client.Post("/invoke/app_status", {{"Origin", origin}, {"Cookie", cookie.substr(0, cookie.find(';'))}},
                              "{}", "application/json");
    return answer && answer->status == 200 && answer->body.rfind("{\"ok\":", 0) == 0;
}

// Whether a connection to the port on this machine is refused (nothing listens there any more).
bool port_refuses(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool refused = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno == ECONNREFUSED;
    ::close(fd);
    return refused;
}

// Starts `tandoma --browser` on the shop, takes the first answer as the page does, reads its memory
// 3 s later, then ends it with SIGTERM and times how long its port still takes connections and how
// long until it has exited.
Launch launch_browser(const GeneratedShop& shop) {
    Launch launch;
    const auto started = std::chrono::steady_clock::now();
    Child child = spawn({beside_bench("TDM_APP", "tandoma").string(), "--browser"},
                        {"XDG_DATA_HOME=" + (shop.root() / "data").string(),
                         "XDG_STATE_HOME=" + (shop.root() / "state").string(), "DISPLAY=", "WAYLAND_DISPLAY="});
    if (child.started) {
        // The log's console lines come first.
        std::string line;
        std::size_t at = std::string::npos;
        while (at == std::string::npos) {
            line = read_line(child.output);
            if (line.empty()) break;
            at = line.find("http://127.0.0.1:");
        }
        launch.answered = at != std::string::npos && first_answer_in_browser(line.substr(at));
        launch.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const int port = at == std::string::npos ? 0 : std::atoi(line.c_str() + at + std::strlen("http://127.0.0.1:"));
        std::this_thread::sleep_for(std::chrono::seconds(3));
        read_memory(child.pid, launch);
        const auto closing = std::chrono::steady_clock::now();
        auto since_closing = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - closing).count(); };
        kill(child.pid, SIGTERM);
        int exit_status = 0;
        while (port > 0 && !port_refuses(port) && waitpid(child.pid, &exit_status, WNOHANG) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        launch.gone_seconds = since_closing();
        waitpid(child.pid, nullptr, 0);
        launch.close_seconds = since_closing();
    }
    close(child.input);
    close(child.output);
    return launch;
}

// Arguments: the shop size (index into kShopSizes), whether the file's pages are dropped first and
// whether the scheduled backup falls due.
void BM_Startup(benchmark::State& s) {
    const ShopSize& size = kShopSizes[s.range(0)];
    const bool cold = s.range(1) != 0;
    const bool due = s.range(2) != 0;
    const auto& shop = GeneratedShop::get(size);
    Launch worst;
    for (auto _ : s) {
        shop.before_start(cold, due);
        const Launch launch = launch_script(shop.dir());
        if (!launch.answered) {
            s.SkipWithError("tdm-script did not answer app_status");
            break;
        }
        s.SetIterationTime(launch.seconds);
        worst.rss_mb = std::max(worst.rss_mb, launch.rss_mb);
        worst.hwm_mb = std::max(worst.hwm_mb, launch.hwm_mb);
    }
    s.SetLabel(std::string(size.name) + (cold ? " cold" : " warm") + (due ? " due" : ""));
    s.counters["rss_mb"] = worst.rss_mb;
    s.counters["hwm_mb"] = worst.hwm_mb;
    s.counters["db_mb"] = shop.database_mb();
}
BENCHMARK(BM_Startup)
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->ArgNames({"size", "cold", "due"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The same arguments, for the program in browser mode; rss_mb is read 3 s after the first answer.
void BM_BrowserStart(benchmark::State& s) {
    const ShopSize& size = kShopSizes[s.range(0)];
    const bool cold = s.range(1) != 0;
    const bool due = s.range(2) != 0;
    const auto& shop = GeneratedShop::get(size);
    Launch worst;
    for (auto _ : s) {
        shop.before_start(cold, due);
        const Launch launch = launch_browser(shop);
        if (!launch.answered) {
            s.SkipWithError("tandoma --browser did not answer app_status");
            break;
        }
        s.SetIterationTime(launch.seconds);
        worst.rss_mb = std::max(worst.rss_mb, launch.rss_mb);
        worst.hwm_mb = std::max(worst.hwm_mb, launch.hwm_mb);
        worst.close_seconds = std::max(worst.close_seconds, launch.close_seconds);
        worst.gone_seconds = std::max(worst.gone_seconds, launch.gone_seconds);
    }
    s.SetLabel(std::string(size.name) + (cold ? " cold" : " warm") + (due ? " due" : ""));
    s.counters["rss_mb"] = worst.rss_mb;
    s.counters["hwm_mb"] = worst.hwm_mb;
    s.counters["close_s"] = worst.close_seconds;
    s.counters["gone_s"] = worst.gone_seconds;
    s.counters["db_mb"] = shop.database_mb();
}
BENCHMARK(BM_BrowserStart)
    ->ArgsProduct({{1}, {0, 1}, {0, 1}})
    ->ArgNames({"size", "cold", "due"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tdm::bench

BENCHMARK_MAIN();
