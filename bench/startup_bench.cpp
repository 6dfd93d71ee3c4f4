// Start-up on the grown shops A ("1GB": 100,000 products, three years) and B ("1M": 1,000,000
// products, 30 days) of bench/support/shop_generator.h, kept in $TDM_SCALE_SHOPS (each launch
// opens a copy): the time from launching the program to the answer to sign-in, the first command
// a user waits on (the sign-in screen's `app_status`, then `login` with the admin's PIN), with the
// program's CPU time until then (cpu_s) and its resident memory (VmRSS, and its peak VmHWM, in
// MB). status_s is the time to the `app_status` answer alone.
//
// Each copy is started once untimed first, which brings it to this build's schema. "warm" starts
// with the file in the system's file cache, as when the program is closed and opened again;
// "cold" first drops the file's cached pages (posix_fadvise), as after a reboot.
// "due" empties the backups folder first, so the start is the first of the day: the scheduled
// backup falls due. tdm-script takes its copy and runs the catch-up (due expenses, points,
// reminders) before the first answer; tandoma runs the catch-up beside its first answer and then
// leaves the copy to its background thread, which copies and then checks it beside the counter.
//
//  - BM_Startup: `tdm-script --data DIR`, memory read right after the sign-in's answer.
//  - BM_BrowserStart: `tandoma --browser`, the calls going through the page's own road (the launch
//    address, its cookie, POST /invoke/<command>); memory read 3 s after the sign-in's answer (the
//    background thread's copy and check of a due backup run meanwhile); then the program is ended
//    as Ctrl+C ends it. close_s is the time from that signal until the process has exited (after
//    the backup check it interrupts and the backup on close, a copy of the whole file): until then
//    the program holds its single-instance claim. port_refused_s is the time until its port
//    refuses connections (the page stops answering), which comes earlier.
//  - BM_StartToHome: the same launch on to the home screen's dashboard and the low-stock list,
//    timed from launch to the dashboard's answer (the start as the user waits for it).
//  - BM_TypedSearch: the same launch on to the home screen, then a table of texts typed into the
//    counter's search a key every 150 ms from its second letter, each search sent as the key's
//    pause ends (or at once when the last answer came later), as the item box sends them: right
//    after the home screen, after the idle release and warm.
//  - BM_StartAfterUncleanEnd: the program killed (SIGKILL) while sales are saved, then launched
//    again and timed to the home screen as BM_StartToHome times it.
//  - BM_RelaunchDuringClose: `tandoma --browser` signed in and ended, and at once started again on
//    the same shop; after_close_s runs from the closing process's end to the new one answering the
//    page's app_status (its sign-in screen), with the new process's CPU time until then (cpu_s).
//
//   startup_bench --benchmark_repetitions=5
//
// tdm-script and tandoma are looked for beside the bench's folder (build/tdm-script for
// build/bench/...); set TDM_SCRIPT and TDM_APP to use others, for example to compare two builds in
// turn (A, B, A, B). Targets on A and B: sign-in answered under 2 s (also when the backup is due),
// resident memory under 60 MB, a relaunch answering within 2 s of the closing program's end; db_mb
// is the database's size.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "services/memory_release.h"
#include "startup/open_shop.h"
#include "support/bench_main.h"
#include "support/cash_sale.h"
#include "support/kept_shop.h"
#include "util/log.h"
#include "util/ulid.h"

extern char** environ;

namespace tdm::bench {
namespace {

namespace fs = std::filesystem;

// A copy of the kept shop of the given size, made on first use and removed at exit. It lies where
// the program looks for it under XDG_DATA_HOME = <root>/data, so tdm-script and tandoma open the
// same folder.
class StartShop {
public:
    static const StartShop& get(const ShopSize& size) {
        static std::map<std::string, std::unique_ptr<StartShop>> shops;
        auto& shop = shops[size.name];
        if (!shop) shop.reset(new StartShop(size));
        return *shop;
    }
    ~StartShop() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const fs::path& root() const { return root_; }
    fs::path dir() const { return root_ / "data" / kAppIdentifier; }
    double database_mb() const { return static_cast<double>(fs::file_size(dir() / kDatabaseFileName)) / 1e6; }
    // Prepares the next start: the file's pages dropped from the system's cache when `cold`, the
    // backups folder emptied when `backup_due`.
    void before_start(bool cold, bool backup_due) const;
    // True the first time it is asked: the copy was never started.
    bool first_start() const { return !std::exchange(started_, true); }

private:
    explicit StartShop(const ShopSize& size)
        : root_(fs::temp_directory_path() / ("tdm-startup-bench-" + std::string(size.name) + "-" + new_ulid(0))) {
        log::init({}, false);
        fs::create_directories(dir().parent_path());
        fs::copy(kept_shop(size), dir(), fs::copy_options::recursive);
    }

    fs::path root_;
    mutable bool started_ = false;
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

void StartShop::before_start(bool cold, bool backup_due) const {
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
    double seconds = 0;         // until sign-in was answered
    double status_seconds = 0;  // until app_status was answered
    double cpu_seconds = 0;     // the program's CPU time until sign-in was answered
    // With the home screen (BM_StartToHome): until the dashboard after sign-in was answered, the
    // program's CPU time until then, and the dashboard's and the low-stock list's own waits.
    double home_seconds = 0;
    double home_cpu_seconds = 0;
    double dashboard_seconds = 0;
    double low_stock_seconds = 0;
    double rss_mb = 0;
    double hwm_mb = 0;
    double close_seconds = 0;
    double port_refused_seconds = 0;
    bool answered = false;
};

void read_memory(pid_t pid, Launch& launch) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    const std::string status((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    launch.rss_mb = status_mb(status, "VmRSS");
    launch.hwm_mb = status_mb(status, "VmHWM");
}

// The user and system CPU time of a running process, all its threads, in seconds.
double cpu_seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto after_name = stat.rfind(')');
    if (after_name == std::string::npos) return 0;
    // After the name: state, then fields 4 to 13, then utime and stime (fields 14 and 15).
    std::istringstream fields(stat.substr(after_name + 2));
    std::string skipped;
    for (int field = 3; field <= 13; ++field) fields >> skipped;
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The sign-in screen's choice: the admin the shop generator made, whose PIN is 1234.
std::optional<Json> login_args(const std::string& status_answer) {
    const Json status = Json::parse(status_answer, nullptr, false);
    if (status.is_discarded() || !status.contains("ok")) return std::nullopt;
    for (const auto& user : status["ok"]["users"]) {
        if (user["username"] == "bilal") return Json{{"userId", user["id"]}, {"secret", "1234"}};
    }
    return std::nullopt;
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

// Starts tdm-script on the folder, asks for app_status and signs in, timing until sign-in's
// answer; then reads the program's memory while it still runs, and ends it by closing its input.
Launch launch_script(const fs::path& dir) {
    Launch launch;
    const auto started = std::chrono::steady_clock::now();
    const auto since_start = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    Child child = spawn({beside_bench("TDM_SCRIPT", "tdm-script").string(), "--data", dir.string()}, {});
    const auto ask = [&child](const Json& line) {
        const std::string text = line.dump() + "\n";
        if (write(child.input, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return std::string();
        return read_line(child.output);
    };
    if (child.started) {
        const std::string status = ask({{"cmd", "app_status"}});
        launch.status_seconds = since_start();
        if (const auto login = login_args(status)) {
            launch.answered = ask({{"cmd", "login"}, {"args", *login}}).rfind("{\"ok\":", 0) == 0;
        }
        launch.seconds = since_start();
        launch.cpu_seconds = cpu_seconds(child.pid);
        read_memory(child.pid, launch);
    }
    close(child.input);
    close(child.output);
    if (child.started) waitpid(child.pid, nullptr, 0);
    return launch;
}

// The page's calls in browser mode: the launch address gives the cookie, with which app_status
// and then login are invoked. Answers whether sign-in was answered and `signed_in_then` (given the
// client and the page's headers once login was) answered true; `status_answered` is called when
// app_status was.
using AfterSignIn = std::function<bool(httplib::Client&, const httplib::Headers&)>;
template <typename OnStatus>
bool sign_in_through_browser(
    const std::string& launch_address, OnStatus status_answered,
    const AfterSignIn& signed_in_then = [](httplib::Client&, const httplib::Headers&) { return true; }) {
    if (launch_address.empty()) {
        std::fprintf(stderr, "the program printed no launch address\n");
        return false;
    }
    const auto host_end = launch_address.find('/', std::string("http://").size());
    const std::string origin = launch_address.substr(0, host_end);
    httplib::Client client(origin);
    // A start's first answers may take longer than the client's default of 5 s on a busy machine.
    client.set_read_timeout(std::chrono::seconds(120));
    auto launched = client.Get(launch_address.substr(host_end));
    if (!launched || launched->status != 302) {
        std::fprintf(stderr, "the launch address was not answered\n");
        return false;
    }
    const std::string cookie = launched->get_header_value("Set-Cookie");
    const httplib::Headers headers{{"Origin", origin}, {"Cookie", cookie.substr(0, cookie.find(';'))}};
    auto status = client.Post("/invoke/app_status", headers, "{}", "application/json");
    if (!status || status->status != 200) {
        std::fprintf(stderr, "app_status answered: %s\n", status ? status->body.c_str() : "nothing");
        return false;
    }
    status_answered();
    const auto login = login_args(status->body);
    if (!login) return false;
    auto signed_in = client.Post("/invoke/login", headers, login->dump(), "application/json");
    if (signed_in && signed_in->status == 200 && signed_in->body.rfind("{\"ok\":", 0) == 0) {
        return signed_in_then(client, headers);
    }
    std::fprintf(stderr, "sign-in answered: %s\n", signed_in ? signed_in->body.c_str() : "nothing");
    return false;
}

// Whether a connection to the port on this machine is refused (nothing listens there any more).
bool port_refuses(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool refused =
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno == ECONNREFUSED;
    ::close(fd);
    return refused;
}

Child spawn_browser(const StartShop& shop) {
    return spawn({beside_bench("TDM_APP", "tandoma").string(), "--browser"},
                 {"XDG_DATA_HOME=" + (shop.root() / "data").string(),
                  "XDG_STATE_HOME=" + (shop.root() / "state").string(), "DISPLAY=", "WAYLAND_DISPLAY="});
}

// The launch address the program prints once it serves; "" when its output ends first. The log's
// console lines (and a relaunch's "Finishing the last backup...") come before it.
std::string read_launch_address(const Child& child) {
    for (std::string line = read_line(child.output); !line.empty(); line = read_line(child.output)) {
        if (const auto at = line.find("http://127.0.0.1:"); at != std::string::npos) return line.substr(at);
    }
    return {};
}

int port_of(const std::string& launch_address) {
    return launch_address.empty() ? 0 : std::atoi(launch_address.c_str() + std::strlen("http://127.0.0.1:"));
}

// The home screen's first answer after sign-in, the dashboard, then the low-stock list, as a user
// who signs in and opens the stock screen's low-stock tab; false when one was refused.
bool open_home(httplib::Client& client, const httplib::Headers& headers, Launch& launch, pid_t pid,
               const std::function<double()>& since_start) {
    const auto timed = [&](const char* command, const Json& args, double& seconds) {
        const auto from = std::chrono::steady_clock::now();
        auto answer = client.Post(std::string("/invoke/") + command, headers, args.dump(), "application/json");
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
        if (answer && answer->status == 200 && answer->body.rfind("{\"ok\":", 0) == 0) return true;
        std::fprintf(stderr, "%s answered: %s\n", command, answer ? answer->body.substr(0, 300).c_str() : "nothing");
        return false;
    };
    if (!timed("dashboard", Json::object(), launch.dashboard_seconds)) return false;
    launch.home_seconds = since_start();
    launch.home_cpu_seconds = cpu_seconds(pid);
    const Json low_stock{
        {"filter", {{"q", ""}, {"warehouseId", nullptr}, {"lowStock", true}, {"negative", false}, {"offset", 0}}}};
    return timed("stock_list", low_stock, launch.low_stock_seconds);
}

// The texts typed into the counter's search (BM_TypedSearch), each from its second letter: on the
// benches' shops "tapal" hits one product in eleven (about 91,000 on B), and the letter or word after
// it keeps a share of those; the code and the barcode are one product's (the barcode as the shop
// generator gives product 471's); no product is named in Urdu, so the Urdu word hits nothing, as the
// last text does.
struct TypedText {
    const char* name;  // the counter's name: letters and underscores
    const char* text;
};
constexpr TypedText kTypedTexts[] = {
    {"short", "sh"},
    {"spark_plug", "spark plug"},
    {"tapal", "tapal"},
    {"tapal_d", "tapal d"},
    {"tapal_danedar", "tapal danedar"},
    {"code", "P100471"},
    {"barcode", "8900003729849"},
    {"urdu", "\u0686\u0627\u0626\u06D2"},
    {"nothing", "qxzv"},
};

// One keystroke's search: the text typed so far, its table entry, its wait and the program's CPU
// time meanwhile (in the kernel's ticks, 10 ms here).
struct TypedKey {
    std::size_t text = 0;  // in kTypedTexts
    std::string typed;
    double ms = 0;
    double cpu_ms = 0;
};

// The text typed a key every 150 ms from its second letter (whole characters: the Urdu word's are
// two bytes each), each search sent as the key's pause ends (or at once when the last answer came
// later), as the item box sends them; each search's wait added to `keys`. `pid`: the program's.
bool type_search(httplib::Client& client, const httplib::Headers& headers, pid_t pid, std::size_t text,
                 std::vector<TypedKey>& keys) {
    const std::string whole = kTypedTexts[text].text;
    constexpr auto kKeyPause = std::chrono::milliseconds(150);
    auto next_key = std::chrono::steady_clock::now();
    std::size_t characters = 0;
    for (std::size_t typed = 1; typed <= whole.size(); ++typed) {
        const bool whole_character = typed == whole.size() || (static_cast<unsigned char>(whole[typed]) & 0xC0) != 0x80;
        if (!whole_character || ++characters == 1) continue;
        std::this_thread::sleep_until(next_key);
        const Json args{
            {"filter",
             {{"q", whole.substr(0, typed)}, {"includeInactive", false}, {"lowStock", false}, {"quickSale", false}}}};
        const double cpu_from = cpu_seconds(pid);
        const auto from = std::chrono::steady_clock::now();
        auto answer = client.Post("/invoke/search_products", headers, args.dump(), "application/json");
        const auto to = std::chrono::steady_clock::now();
        if (!answer || answer->status != 200 || answer->body.rfind("{\"ok\":", 0) != 0) return false;
        keys.push_back({text, whole.substr(0, typed), std::chrono::duration<double, std::milli>(to - from).count(),
                        (cpu_seconds(pid) - cpu_from) * 1e3});
        next_key = std::max(from + kKeyPause, to);
    }
    return true;
}

// Every text of the table in turn.
bool type_every_text(httplib::Client& client, const httplib::Headers& headers, pid_t pid, std::vector<TypedKey>& keys) {
    for (std::size_t text = 0; text < std::size(kTypedTexts); ++text) {
        if (!type_search(client, headers, pid, text, keys)) return false;
    }
    return true;
}

// What a launch does once the home screen has answered, before it is ended; the pid is the program's.
using AtHome = std::function<bool(httplib::Client&, const httplib::Headers&, pid_t)>;

// Starts `tandoma --browser` on the shop, signs in as the page does (and, with `home`, opens the
// home screen: open_home, then does `at_home`), reads its memory 3 s later, then ends it with
// SIGTERM and times how long until its port refuses connections and until it has exited.
Launch launch_browser(const StartShop& shop, bool home = false, const AtHome& at_home = {}) {
    Launch launch;
    const auto started = std::chrono::steady_clock::now();
    const auto since_start = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    Child child = spawn_browser(shop);
    if (child.started) {
        const std::string address = read_launch_address(child);
        launch.answered =
            !address.empty() && sign_in_through_browser(
                                    address, [&] { launch.status_seconds = since_start(); },
                                    [&](httplib::Client& client, const httplib::Headers& headers) {
                                        launch.seconds = since_start();
                                        launch.cpu_seconds = cpu_seconds(child.pid);
                                        return (!home || open_home(client, headers, launch, child.pid, since_start)) &&
                                               (!at_home || at_home(client, headers, child.pid));
                                    });
        const int port = port_of(address);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        read_memory(child.pid, launch);
        const auto closing = std::chrono::steady_clock::now();
        auto since_closing = [&] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - closing).count();
        };
        kill(child.pid, SIGTERM);
        int exit_status = 0;
        bool exited = false;
        while (port > 0 && !port_refuses(port) && !(exited = waitpid(child.pid, &exit_status, WNOHANG) == child.pid)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        launch.port_refused_seconds = since_closing();
        if (!exited) waitpid(child.pid, nullptr, 0);
        launch.close_seconds = since_closing();
    }
    close(child.input);
    close(child.output);
    return launch;
}

// A start while the last program still closes: the first is signed in and ended as Ctrl+C ends it,
// and at once the program is started again on the same shop, as a user who closes the window and
// opens it again does. `seconds` runs from the closing process's end to the new one answering the
// page's app_status (the sign-in screen shown); `cpu_seconds` is the new process's CPU time until
// then.
struct Relaunch {
    double seconds = 0;
    double cpu_seconds = 0;
    bool answered = false;
};

void close_pipes(const Child& child) {
    close(child.input);
    close(child.output);
}

// Ends a child as Ctrl+C does, if it still runs, and closes its pipes.
void end_child(const Child& child) {
    if (child.started && kill(child.pid, SIGTERM) == 0) waitpid(child.pid, nullptr, 0);
    close_pipes(child);
}

Relaunch relaunch_during_close(const StartShop& shop) {
    Relaunch relaunch;
    Child first = spawn_browser(shop);
    const std::string first_address = first.started ? read_launch_address(first) : std::string();
    const int first_port = port_of(first_address);
    if (!sign_in_through_browser(first_address, [] {})) {
        end_child(first);
        return relaunch;
    }
    // The user sees the page go, then opens the program again.
    kill(first.pid, SIGTERM);
    while (kill(first.pid, 0) == 0 && !port_refuses(first_port)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Child second = spawn_browser(shop);
    std::chrono::steady_clock::time_point first_ended;
    std::thread closing([&] {
        waitpid(first.pid, nullptr, 0);
        first_ended = std::chrono::steady_clock::now();
    });
    std::chrono::steady_clock::time_point answered;
    relaunch.answered = second.started && sign_in_through_browser(read_launch_address(second), [&] {
                            answered = std::chrono::steady_clock::now();
                            relaunch.cpu_seconds = cpu_seconds(second.pid);
                        });
    closing.join();
    relaunch.seconds = std::chrono::duration<double>(answered - first_ended).count();
    close_pipes(first);
    end_child(second);
    return relaunch;
}

// Each figure's median, least and greatest over a case's launches.
class Spread {
public:
    void add(double value) { values_.push_back(value); }
    void report(benchmark::State& s, const std::string& name) {
        if (values_.empty()) return;
        std::sort(values_.begin(), values_.end());
        s.counters[name] = values_[values_.size() / 2];
        s.counters[name + "_min"] = values_.front();
        s.counters[name + "_max"] = values_.back();
    }

private:
    std::vector<double> values_;
};

// The copy's first start brings it to this build's schema, which no later start repeats: it is
// left out of the timing, as a migration is no part of a start. False when it was not answered.
bool brought_to_schema(benchmark::State& s, const StartShop& shop, bool browser) {
    if (!shop.first_start()) return true;
    shop.before_start(false, false);
    if ((browser ? launch_browser(shop) : launch_script(shop.dir())).answered) return true;
    s.SkipWithError("sign-in was not answered at the copy's first start");
    return false;
}

// Arguments: the shop size (index into kShopSizes), whether the file's pages are dropped first and
// whether the scheduled backup falls due. `browser`: tandoma in browser mode, else tdm-script.
void time_starts(benchmark::State& s, bool browser) {
    const ShopSize& size = kShopSizes[s.range(0)];
    const bool cold = s.range(1) != 0;
    const bool due = s.range(2) != 0;
    const auto& shop = StartShop::get(size);
    if (!brought_to_schema(s, shop, browser)) return;
    Spread signed_in, status, cpu, rss, hwm, close, port_refused;
    for (auto _ : s) {
        shop.before_start(cold, due);
        const Launch launch = browser ? launch_browser(shop) : launch_script(shop.dir());
        if (!launch.answered) {
            s.SkipWithError("sign-in was not answered");
            return;
        }
        s.SetIterationTime(launch.seconds);
        signed_in.add(launch.seconds);
        status.add(launch.status_seconds);
        cpu.add(launch.cpu_seconds);
        rss.add(launch.rss_mb);
        hwm.add(launch.hwm_mb);
        close.add(launch.close_seconds);
        port_refused.add(launch.port_refused_seconds);
    }
    s.SetLabel(std::string(size.name) + (cold ? " cold" : " warm") + (due ? " due" : ""));
    signed_in.report(s, "signed_in_s");
    status.report(s, "status_s");
    cpu.report(s, "cpu_s");
    rss.report(s, "rss_mb");
    hwm.report(s, "hwm_mb");
    if (browser) {
        close.report(s, "close_s");
        port_refused.report(s, "port_refused_s");
    }
    s.counters["db_mb"] = shop.database_mb();
}

void BM_Startup(benchmark::State& s) { time_starts(s, false); }
BENCHMARK(BM_Startup)
    ->ArgsProduct({{1, 2}, {0, 1}, {0, 1}})
    ->ArgNames({"size", "cold", "due"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The same arguments, for the program in browser mode; rss_mb is read 3 s after sign-in's answer.
void BM_BrowserStart(benchmark::State& s) { time_starts(s, true); }
BENCHMARK(BM_BrowserStart)
    ->ArgsProduct({{1, 2}, {0, 1}, {0, 1}})
    ->ArgNames({"size", "cold", "due"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Marks the whole reminder schedule of the shop for a rebuild, as a restore or a rule change does.
bool mark_whole_schedule(const StartShop& shop) {
    auto db = db::Db::open(shop.dir() / kDatabaseFileName);
    return db && (*db)->exec("INSERT OR IGNORE INTO reminder_pending (customer_id) VALUES (0)");
}

// The start as the user waits for it: from launching `tandoma --browser` to the home screen's
// dashboard answered, sign-in and the start-up catch-up included (home_s, with the program's CPU
// time until then, home_cpu_s), the dashboard's and then the low-stock list's own waits right after
// sign-in (dashboard_ms, low_stock_ms). Target on A: home_s under 2 s unpinned, under 4 s on two
// cores. Arguments as BM_BrowserStart's, and "whole": the whole reminder schedule marked for a
// rebuild first (as after a restore or a rule change), so the catch-up rebuilds all of it.
void BM_StartToHome(benchmark::State& s) {
    const ShopSize& size = kShopSizes[s.range(0)];
    const bool cold = s.range(1) != 0;
    const bool due = s.range(2) != 0;
    const bool whole = s.range(3) != 0;
    const auto& shop = StartShop::get(size);
    if (!brought_to_schema(s, shop, true)) return;
    Spread home, cpu, signed_in, dashboard, low_stock;
    for (auto _ : s) {
        if (whole && !mark_whole_schedule(shop)) {
            s.SkipWithError("the reminders could not be marked");
            return;
        }
        shop.before_start(cold, due);
        const Launch launch = launch_browser(shop, true);
        if (!launch.answered) {
            s.SkipWithError("the home screen was not answered");
            return;
        }
        s.SetIterationTime(launch.home_seconds);
        home.add(launch.home_seconds);
        cpu.add(launch.home_cpu_seconds);
        signed_in.add(launch.seconds);
        dashboard.add(launch.dashboard_seconds * 1e3);
        low_stock.add(launch.low_stock_seconds * 1e3);
    }
    s.SetLabel(std::string(size.name) + (cold ? " cold" : " warm") + (due ? " due" : "") +
               (whole ? " whole schedule" : ""));
    home.report(s, "home_s");
    cpu.report(s, "home_cpu_s");
    signed_in.report(s, "signed_in_s");
    dashboard.report(s, "dashboard_ms");
    low_stock.report(s, "low_stock_ms");
}
BENCHMARK(BM_StartToHome)
    ->ArgsProduct({{1, 2}, {0, 1}, {0, 1}, {0, 1}})
    ->ArgNames({"size", "cold", "due", "whole"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// A cash sale of one line, the variant `variant`, paid in full.
Json cash_sale(std::int64_t variant) {
    return {{"draft", cash_sale_draft(Json::array({{{"kind", "product"},
                                                    {"variantId", variant},
                                                    {"qtyMilli", 1000},
                                                    {"unitPricePaisa", 0},
                                                    {"lineDiscountPaisa", 0}}}))}};
}

// Starts the program on the shop, signs in and saves sales one after another, and kills it
// (SIGKILL) while a sale is being saved, as a power cut ends it during trade. False when a sale
// was not answered before the kill.
bool killed_during_trade(const StartShop& shop) {
    Child child = spawn_browser(shop);
    const std::string address = child.started ? read_launch_address(child) : std::string();
    const bool traded = sign_in_through_browser(
        address, [] {},
        [&](httplib::Client& client, const httplib::Headers& headers) {
            const Json search{
                {"filter", {{"q", "oil"}, {"includeInactive", false}, {"lowStock", false}, {"quickSale", false}}}};
            auto found = client.Post("/invoke/search_products", headers, search.dump(), "application/json");
            if (!found || found->status != 200) return false;
            const Json rows = Json::parse(found->body, nullptr, false)["ok"]["rows"];
            if (!rows.is_array() || rows.empty()) return false;
            const std::string sale = cash_sale(rows[0]["variantId"].get<std::int64_t>()).dump();
            // The sales go on from a thread of their own, so that the kill comes while one is saved.
            std::atomic<int> saved = 0;
            std::atomic<bool> stopped = false;  // a sale refused, or the program gone
            std::thread trading([&] {
                httplib::Client own(address.substr(0, address.find('/', std::string("http://").size())));
                own.set_read_timeout(std::chrono::seconds(120));
                for (;;) {
                    auto answer = own.Post("/invoke/save_invoice", headers, sale, "application/json");
                    if (!answer || answer->status != 200 || answer->body.rfind("{\"ok\":", 0) != 0) break;
                    ++saved;
                }
                stopped = true;
            });
            while (saved < 3 && !stopped) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            kill(child.pid, SIGKILL);
            trading.join();
            return saved >= 3;
        });
    if (!traded) kill(child.pid, SIGKILL);
    if (child.started) waitpid(child.pid, nullptr, 0);
    close_pipes(child);
    return traded;
}

// The start after an unclean end: the program killed during trade (killed_during_trade), then
// launched again and timed to its home screen as BM_StartToHome times it (home_s, home_cpu_s), warm,
// the backup not due. Target: within 1.5x of BM_StartToHome's start after a clean close.
void BM_StartAfterUncleanEnd(benchmark::State& s) {
    const ShopSize& size = kShopSizes[s.range(0)];
    const auto& shop = StartShop::get(size);
    if (!brought_to_schema(s, shop, true)) return;
    Spread home, cpu, signed_in;
    for (auto _ : s) {
        if (!killed_during_trade(shop)) {
            s.SkipWithError("the sales before the kill were not answered");
            return;
        }
        shop.before_start(false, false);
        const Launch launch = launch_browser(shop, true);
        if (!launch.answered) {
            s.SkipWithError("the home screen was not answered after the kill");
            return;
        }
        s.SetIterationTime(launch.home_seconds);
        home.add(launch.home_seconds);
        cpu.add(launch.home_cpu_seconds);
        signed_in.add(launch.seconds);
    }
    s.SetLabel(std::string(size.name) + " after a kill during trade");
    home.report(s, "home_s");
    cpu.report(s, "home_cpu_s");
    signed_in.report(s, "signed_in_s");
}
BENCHMARK(BM_StartAfterUncleanEnd)
    ->ArgsProduct({{1, 2}})
    ->ArgNames({"size"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The counter's search typed at three moments, the backup not due: each text of kTypedTexts right
// after the home screen (a launch of its own, so that every text meets the start's state: the
// product index still being read), then, in one more launch, the whole table after the idle
// release (no command for kIdleBeforeRelease and the idle watcher's next check), and the whole
// table again, warm. Counters: each text's slowest keystroke at each moment (<text>_<moment>_ms,
// over every run), and per moment the median keystroke with its min and max (<moment>_typed_ms),
// the program's CPU time during a keystroke (<moment>_cpu_ms) and how many keystrokes were over the
// 300 ms budget (<moment>_over_300; over_300 for all). TDM_TYPED_LOG=1 prints every keystroke.
void BM_TypedSearch(benchmark::State& s) {
    const ShopSize& size = kShopSizes[s.range(0)];
    const auto& shop = StartShop::get(size);
    if (!brought_to_schema(s, shop, true)) return;
    enum Moment { after_start, after_idle, warm, moments };
    constexpr const char* kMomentNames[] = {"start", "idle", "warm"};
    std::vector<TypedKey> keys[moments];
    for (auto _ : s) {
        shop.before_start(false, false);
        std::size_t before = keys[after_start].size();
        for (std::size_t text = 0; text < std::size(kTypedTexts); ++text) {
            const auto typed = [&](httplib::Client& client, const httplib::Headers& headers, pid_t pid) {
                return type_search(client, headers, pid, text, keys[after_start]);
            };
            if (!launch_browser(shop, true, typed).answered) {
                s.SkipWithError("a search right after the home screen was not answered");
                return;
            }
        }
        const auto idle_then_warm = [&](httplib::Client& client, const httplib::Headers& headers, pid_t pid) {
            std::this_thread::sleep_for(memory_release::kIdleBeforeRelease + memory_release::kIdleCheckInterval +
                                        std::chrono::seconds(1));
            return type_every_text(client, headers, pid, keys[after_idle]) &&
                   type_every_text(client, headers, pid, keys[warm]);
        };
        if (!launch_browser(shop, true, idle_then_warm).answered) {
            s.SkipWithError("a search after the idle release was not answered");
            return;
        }
        double slowest = 0;
        for (std::size_t i = before; i < keys[after_start].size(); ++i)
            slowest = std::max(slowest, keys[after_start][i].ms);
        s.SetIterationTime(slowest / 1e3);
    }
    int over = 0;
    const bool log = std::getenv("TDM_TYPED_LOG") != nullptr;
    for (int moment = 0; moment < moments; ++moment) {
        const std::string moment_name = kMomentNames[moment];
        Spread typed, cpu;
        int moment_over = 0;
        std::vector<double> slowest(std::size(kTypedTexts), 0.0);
        for (const TypedKey& key : keys[moment]) {
            typed.add(key.ms);
            cpu.add(key.cpu_ms);
            if (key.ms > 300) ++moment_over;
            slowest[key.text] = std::max(slowest[key.text], key.ms);
            if (log) {
                std::fprintf(stderr, "%-5s %-16s %8.1f ms  cpu %5.0f ms\n", kMomentNames[moment], key.typed.c_str(),
                             key.ms, key.cpu_ms);
            }
        }
        for (std::size_t text = 0; text < std::size(kTypedTexts); ++text) {
            s.counters[std::string(kTypedTexts[text].name) + "_" + moment_name + "_ms"] = slowest[text];
        }
        typed.report(s, moment_name + "_typed_ms");
        cpu.report(s, moment_name + "_cpu_ms");
        s.counters[moment_name + "_over_300"] = moment_over;
        over += moment_over;
    }
    s.SetLabel(size.name);
    s.counters["over_300"] = over;
}
BENCHMARK(BM_TypedSearch)
    ->ArgsProduct({{1, 2}})
    ->ArgNames({"size"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// A relaunch while the program closes, in browser mode, with the file in the system's cache.
void BM_RelaunchDuringClose(benchmark::State& s) {
    const ShopSize& size = kShopSizes[s.range(0)];
    const auto& shop = StartShop::get(size);
    if (!brought_to_schema(s, shop, true)) return;
    Spread seconds, cpu;
    for (auto _ : s) {
        const Relaunch relaunch = relaunch_during_close(shop);
        if (!relaunch.answered) {
            s.SkipWithError("the relaunched program did not answer");
            return;
        }
        s.SetIterationTime(relaunch.seconds);
        seconds.add(relaunch.seconds);
        cpu.add(relaunch.cpu_seconds);
    }
    s.SetLabel(std::string(size.name) + " relaunch during a close");
    seconds.report(s, "after_close_s");
    cpu.report(s, "cpu_s");
}
BENCHMARK(BM_RelaunchDuringClose)
    ->ArgsProduct({{1, 2}})
    ->ArgNames({"size"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tdm::bench

int main(int argc, char** argv) { return tdm::bench::run_benches(argc, argv); }
