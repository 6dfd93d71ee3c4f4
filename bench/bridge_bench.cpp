// The page's command channel, one call at a time, over a copy of a real grown shop (A, 100,000
// products and three years of trade, unless TDM_BRIDGE_SHOP=1M names B), signed in as its admin:
// from sending the call to having its answer, 1,000 calls per case, each timed alone; the
// counters median_ms and p99_ms are the figures to read (the Time column is the whole run of 1,000).
//
// BM_BrowserCall/N: browser mode, served by this process on 127.0.0.1, `app_status` sent one after
//   the other over one kept-alive connection the way a browser's fetch sends them (the request in
//   one write, TCP_NODELAY on). A connection the server closes is opened again, as a browser does.
//   N other connections meanwhile trickle a request one byte a second (re-opened when the server
//   cuts them off): the page must still answer.
// BM_BrowserPage/N: the same for GET / (the page itself) with N trickling connections.
// BM_AppStatusCommand: the command alone on the calling thread, its answer's text included: what the
//   window's worker spends on each call.
// BM_WindowCallQueue: the desktop window's road behind its script message without the web view:
//   the call posted to a CallQueue, run by the dispatcher on the queue's worker, its answer turned
//   into JSON text and handed back to the GLib main loop at default priority; timed from posting to the
//   reply callback on the main thread. Needs no display.
// BM_WindowWebViewFloor: WebKit's bare floor: a web view with the same page and bridge script,
//   whose script-message handler answers each message at once, on the main thread, with a fixed
//   trivial reply. Needs a display: skipped without one.
// BM_WindowWebView: the whole window bridge: a WebKitGTK web view with the window's bridge script
//   awaits 1,000 calls one after the other; its script-message handler does what the window's
//   does, with the window's own code (shell/window_bridge.h: the message read, the command run on the
//   worker under its memory watch, the answer's text handed back). Timed natively between
//   consecutive messages, so a call's time is page -> native -> command -> page -> next post. Needs
//   a display: skipped without one.
// BM_WindowWebViewPaired/N: the window bridge against WebKit's floor for the same real command
//   (kRealCalls[N]: 1,000 pairs of app_status, 200 each of a search, the stock list's first page
//   and the dashboard) in one web view, call for call: the page awaits a floor call and a window call in turn, so both
//   meet the machine at the same moments and a busy machine moves both alike. The floor's handler reads the message and
//   answers the command at once on the main thread; the window's road adds its worker, queue, memory watch and
//   hand-back. Counters: floor_median_ms, floor_p99_ms, median_ms, p99_ms (the window), median_ratio (target at
//   most 1.5), first_floor_ms and first_window_ms (the first pair, on the shop as opened), cpu_ms_per_call (this
//   process's CPU time over all calls; the web view's own process is not counted).
//
// Build and run:
//   cmake -S . -B build -G Ninja -DTDM_BENCH=ON && ninja -C build bridge_bench
//   xvfb-run -a build/bench/bridge_bench
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <gtk/gtk.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "commands/dispatcher.h"
#include "shell/browser_server.h"
#include "shell/call_queue.h"
#include "shell/window_bridge.h"
#include "startup/open_shop.h"
#include "support/bench_main.h"
#include "support/kept_shop.h"
#include "util/answer_text.h"
#include "util/log.h"

namespace tdm::bench {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

constexpr int kCalls = 1000;

double ms_between(SteadyClock::time_point from, SteadyClock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// This process's CPU time, all threads, in ms (the web view's own process is not counted).
double process_cpu_ms() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void report(benchmark::State& s, std::vector<double> ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    s.counters["median_ms"] = ms[ms.size() / 2];
    s.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    s.counters["max_ms"] = ms.back();
}

// The shop the calls are answered on: a copy of a kept grown shop (bench/support/kept_shop.h),
// A ("1GB") unless TDM_BRIDGE_SHOP names another size ("1M" for B), signed in as its admin.
const ShopSize& bridge_shop_size() {
    const char* named = std::getenv("TDM_BRIDGE_SHOP");
    const std::string_view name = named && *named ? named : "1GB";
    for (const auto& size : kShopSizes) {
        if (size.name == name) return size;
    }
    std::fprintf(stderr, "TDM_BRIDGE_SHOP names no shop size\n");
    std::abort();
}

// One shop and its browser-mode server for the whole run.
class BenchShop {
public:
    static BenchShop& get() {
        static BenchShop shop;
        return shop;
    }
    AppState& state() { return *state_; }
    const char* size_name() const { return size_.name; }
    int port() const { return port_; }
    const std::string& host() const { return host_; }
    const std::string& launch_path() const { return launch_path_; }

private:
    BenchShop() : size_(bridge_shop_size()), copy_(size_, "bridge-bench") {
        log::init({}, false);
        freeze_at_kept_shop(clock_, size_);
        state_ = std::move(init_app_state(copy_.dir(), "bench", clock_).value());
        sign_in();
        server_ = shell::BrowserServer::listen(*state_, {});
        if (!server_) std::abort();
        serving_ = std::thread([this] { server_->serve(); });
        const std::string& launch = server_->launch_address();
        size_t path = launch.find('/', 7);
        host_ = launch.substr(7, path - 7);
        launch_path_ = launch.substr(path);
        port_ = std::stoi(host_.substr(host_.find(':') + 1));
    }
    ~BenchShop() {
        server_->stop();
        serving_.join();
        server_.reset();
        state_.reset();
    }

    // The generator's admin, with the PIN it set.
    void sign_in() {
        const auto status = commands::invoke_dispatcher(state_.get(), "app_status", Json::object());
        for (const auto& user : status.body["users"]) {
            if (user["username"] != "bilal") continue;
            const auto login =
                commands::invoke_dispatcher(state_.get(), "login", {{"userId", user["id"]}, {"secret", "1234"}});
            if (login.outcome == commands::Outcome::ok) return;
        }
        std::abort();
    }

    const ShopSize& size_;
    KeptShopCopy copy_;
    Clock clock_;
    std::unique_ptr<AppState> state_;
    std::unique_ptr<shell::BrowserServer> server_;
    std::thread serving_;
    std::string host_, launch_path_;
    int port_ = 0;
};

int connect_loopback(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool send_all(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// A browser's kept-alive connection: one request out, its answer in.
class HttpClient {
public:
    explicit HttpClient(int port) : port_(port) {}
    ~HttpClient() { drop(); }

    // The answer's body; nothing when no answer came within 5 s.
    std::optional<std::string> exchange(const std::string& request) {
        if (fd_ < 0) fd_ = connect_loopback(port_);
        if (fd_ < 0 || !send_all(fd_, request)) return drop();
        auto deadline = SteadyClock::now() + 5s;
        std::string in;
        size_t head_end;
        while ((head_end = in.find("\r\n\r\n")) == std::string::npos) {
            if (!receive(in, deadline)) return drop();
        }
        std::string head = in.substr(0, head_end);
        for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        size_t at = head.find("\r\ncontent-length:");
        size_t length = at == std::string::npos ? 0 : std::stoul(head.substr(at + 17));
        while (in.size() < head_end + 4 + length) {
            if (!receive(in, deadline)) return drop();
        }
        if (head.find("\r\nconnection: close") != std::string::npos) drop();
        return in.substr(head_end + 4, length);
    }

private:
    bool receive(std::string& in, SteadyClock::time_point deadline) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now());
        pollfd p{fd_, POLLIN, 0};
        if (left <= 0ms || poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char chunk[65536];
        ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        in.append(chunk, static_cast<size_t>(n));
        return true;
    }

    std::nullopt_t drop() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
        return std::nullopt;
    }

    int port_;
    int fd_ = -1;
};

// `count` connections that each send a request one byte a second, re-opened when cut off.
class TricklingClients {
public:
    explicit TricklingClients(int count) {
        if (count == 0) return;
        const auto& shop = BenchShop::get();
        const std::string head = "GET / HTTP/1.1\r\nHost: " + shop.host() + "\r\nX-Slow: ";
        fds_.assign(static_cast<size_t>(count), -1);
        for (int& fd : fds_) {
            fd = connect_loopback(shop.port());
            send_all(fd, head);
        }
        worker_ = std::thread([this, head, port = shop.port()] {
            while (!done_) {
                for (int& fd : fds_) {
                    if (send_all(fd, "a")) continue;
                    close(fd);
                    fd = connect_loopback(port);
                    send_all(fd, head);
                }
                for (int i = 0; i < 20 && !done_; ++i) std::this_thread::sleep_for(50ms);
            }
        });
    }
    ~TricklingClients() {
        done_ = true;
        if (worker_.joinable()) worker_.join();
        for (int fd : fds_) close(fd);
    }

private:
    std::vector<int> fds_;
    std::atomic<bool> done_ = false;
    std::thread worker_;
};

std::string take_cookie() {
    const auto& shop = BenchShop::get();
    int fd = connect_loopback(shop.port());
    send_all(fd, "GET " + shop.launch_path() + " HTTP/1.1\r\nHost: " + shop.host() + "\r\nConnection: close\r\n\r\n");
    std::string in;
    char chunk[4096];
    for (ssize_t n; (n = recv(fd, chunk, sizeof chunk, 0)) > 0;) in.append(chunk, static_cast<size_t>(n));
    close(fd);
    size_t at = in.find("tdm_token=");
    return at == std::string::npos ? std::string() : in.substr(at, in.find(';', at) - at);
}

// Times `kCalls` exchanges of `request` with `slow` trickling connections open.
void time_exchanges(benchmark::State& s, const std::string& request) {
    TricklingClients trickling(static_cast<int>(s.range(0)));
    HttpClient client(BenchShop::get().port());
    std::vector<double> ms;
    for (auto _ : s) {
        for (int i = 0; i < kCalls; ++i) {
            auto start = SteadyClock::now();
            if (!client.exchange(request)) {
                s.SkipWithError("no answer within 5 s");
                return;
            }
            ms.push_back(ms_between(start, SteadyClock::now()));
        }
    }
    report(s, std::move(ms));
}

void BM_BrowserCall(benchmark::State& s) {
    static const std::string cookie = take_cookie();
    const auto& shop = BenchShop::get();
    const std::string body = "{}";
    time_exchanges(s, "POST /invoke/app_status HTTP/1.1\r\nHost: " + shop.host() + "\r\nOrigin: http://" + shop.host() +
                          "\r\nCookie: " + cookie + "\r\nContent-Type: application/json\r\nContent-Length: " +
                          std::to_string(body.size()) + "\r\n\r\n" + body);
}
BENCHMARK(BM_BrowserCall)->Arg(0)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BrowserPage(benchmark::State& s) {
    time_exchanges(s, "GET / HTTP/1.1\r\nHost: " + BenchShop::get().host() + "\r\n\r\n");
}
BENCHMARK(BM_BrowserPage)->Arg(0)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The window's reply, as its script-message handler writes it on the worker.
std::string reply_text(const commands::Reply& reply) {
    const char* key = reply.outcome == commands::Outcome::ok      ? "ok"
                      : reply.outcome == commands::Outcome::error ? "error"
                                                                  : "refused";
    return to_answer_text(key, reply.body);
}

void BM_AppStatusCommand(benchmark::State& s) {
    AppState& state = BenchShop::get().state();
    std::vector<double> ms;
    for (auto _ : s) {
        for (int i = 0; i < kCalls; ++i) {
            auto start = SteadyClock::now();
            std::string text = reply_text(commands::invoke_dispatcher(&state, "app_status", Json::object()));
            benchmark::DoNotOptimize(text);
            ms.push_back(ms_between(start, SteadyClock::now()));
        }
    }
    report(s, std::move(ms));
}
BENCHMARK(BM_AppStatusCommand)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WindowCallQueue(benchmark::State& s) {
    AppState& state = BenchShop::get().state();
    shell::CallQueue calls;
    std::vector<double> ms;
    for (auto _ : s) {
        for (int i = 0; i < kCalls; ++i) {
            struct Pending {
                AppState& state;
                std::string reply{};
                bool delivered = false;
            } pending{state};
            auto start = SteadyClock::now();
            calls.post([&pending] {
                pending.reply = reply_text(commands::invoke_dispatcher(&pending.state, "app_status", Json::object()));
                g_idle_add_full(
                    G_PRIORITY_DEFAULT,
                    [](gpointer data) -> gboolean {
                        static_cast<Pending*>(data)->delivered = true;
                        return G_SOURCE_REMOVE;
                    },
                    &pending, nullptr);
            });
            while (!pending.delivered) g_main_context_iteration(nullptr, TRUE);
            ms.push_back(ms_between(start, SteadyClock::now()));
        }
    }
    report(s, std::move(ms));
}
BENCHMARK(BM_WindowCallQueue)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A page that awaits the calls one after the other, through the window's bridge script.
constexpr const char* kCallingPage = R"html(<!doctype html><html><body><script>
(async function () {
  for (let i = 0; i <= 1000; i++) await window.__TDM_IPC__.invoke('app_status', {});
  window.webkit.messageHandlers.tdm.postMessage({ name: 'done' });
})();
</script></body></html>)html";

struct WebViewRun {
    AppState& state;
    shell::WindowBridge bridge{state};
    std::vector<SteadyClock::time_point> arrivals{};
    bool done = false;
};

// What the window's handler does with a message (shell/desktop_window.cpp): the message read, the call
// handed to the window's bridge, the answer back to the page.
gboolean on_bench_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
    auto* run = static_cast<WebViewRun*>(data);
    run->arrivals.push_back(SteadyClock::now());
    auto message = shell::read_bridge_message(value);
    if (message && message->name == "done") {
        run->done = true;
        return TRUE;
    }
    auto page = std::make_shared<shell::PageReply>(reply, jsc_value_get_context(value));
    run->bridge.call(message ? message->name : std::string(), message ? std::move(message->args) : Json::object(),
                     [page](const std::string& text) { page->send(text); });
    return TRUE;
}

// WebKit's own floor for a bridge call: the same page, bridge script and message handler with a
// reply, the handler answering at once on the main thread with a fixed trivial reply (JSON text, as
// the window answers).
gboolean on_floor_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
    auto* run = static_cast<WebViewRun*>(data);
    run->arrivals.push_back(SteadyClock::now());
    JSCContext* context = jsc_value_get_context(value);
    if (jsc_value_is_object(value)) {
        JSCValue* name = jsc_value_object_get_property(value, "name");
        char* text = jsc_value_to_string(name);
        run->done = std::string_view(text) == "done";
        g_free(text);
        g_object_unref(name);
        if (run->done) return TRUE;
    }
    JSCValue* answer = jsc_value_new_string(context, R"({"ok":{}})");
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    return TRUE;
}

// Loads the calling page in a web view whose "tdm" handler is `on_message`, and turns the main
// loop until the page is done; the timings are the gaps between the handler's arrivals.
void time_web_view(benchmark::State& s, GCallback on_message) {
    if (!gtk_init_check(nullptr, nullptr)) {
        s.SkipWithError("needs a display: run under xvfb-run");
        return;
    }
    WebViewRun run{BenchShop::get().state()};
    for (auto _ : s) {
        WebKitUserContentManager* content = webkit_user_content_manager_new();
        WebKitUserScript* bridge =
            webkit_user_script_new(shell::kWindowBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, bridge);
        webkit_user_script_unref(bridge);
        g_signal_connect(content, "script-message-with-reply-received::tdm", on_message, &run);
        webkit_user_content_manager_register_script_message_handler_with_reply(content, "tdm", nullptr);
        GtkWidget* window = gtk_offscreen_window_new();
        auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(content));
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
        gtk_widget_show_all(window);
        webkit_web_view_load_html(view, kCallingPage, "about:blank");
        auto give_up = SteadyClock::now() + 120s;
        while (!run.done && SteadyClock::now() < give_up) g_main_context_iteration(nullptr, TRUE);
        gtk_widget_destroy(window);
        g_object_unref(content);
    }
    run.bridge.close();
    run.bridge.queue().stop();
    if (!run.done) {
        s.SkipWithError("the page did not finish its calls");
        return;
    }
    // The first arrival starts the clock; each later one ends a call.
    std::vector<double> ms;
    for (size_t i = 1; i + 1 < run.arrivals.size(); ++i) ms.push_back(ms_between(run.arrivals[i - 1], run.arrivals[i]));
    report(s, std::move(ms));
}

void BM_WindowWebViewFloor(benchmark::State& s) { time_web_view(s, G_CALLBACK(on_floor_message)); }
BENCHMARK(BM_WindowWebViewFloor)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WindowWebView(benchmark::State& s) { time_web_view(s, G_CALLBACK(on_bench_message)); }
BENCHMARK(BM_WindowWebView)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor's bridge script: the window's, on the floor's handler and under its own name.
std::string floor_bridge_script() {
    std::string script = shell::kWindowBridgeScript;
    auto swap = [&script](std::string_view from, std::string_view to) {
        script.replace(script.find(from), from.size(), to);
    };
    swap("__TDM_IPC__", "__TDM_FLOOR__");
    swap("messageHandlers.tdm", "messageHandlers.tdmFloor");
    return script;
}

// The commands the paired case calls: a screen's real reads over the real shop, each a number of
// times that fits the page's time (a search on B takes tens of ms).
struct RealCall {
    const char* name;
    const char* args;  // JSON text
    int pairs;
};
constexpr RealCall kRealCalls[] = {
    {"app_status", "{}", 1000},
    {"search_products", R"({"filter":{"q":"spark plug","includeInactive":false,"lowStock":false,"quickSale":false}})",
     200},
    {"stock_list", R"({"filter":{"q":"","warehouseId":null,"lowStock":false,"negative":false,"offset":0}})", 200},
    {"dashboard", "{}", 200},
};

// A page that awaits a floor call and a window call of the same command in turn.
std::string paired_page(const RealCall& call) {
    const std::string invoke = std::string("('") + call.name + "', " + call.args + ")";
    return R"html(<!doctype html><html><body><script>
(async function () {
  for (let i = 0; i <= )html" +
           std::to_string(call.pairs) + R"html(; i++) {
    await window.__TDM_FLOOR__.invoke)html" +
           invoke + R"html(;
    await window.__TDM_IPC__.invoke)html" +
           invoke + R"html(;
  }
  window.webkit.messageHandlers.tdm.postMessage({ name: 'done' });
})();
</script></body></html>)html";
}

// WebKit's floor for a real command: the message read as the window reads it and the command
// answered at once on the main thread, with no worker, queue or memory watch between; what the
// window's road adds is the rest.
gboolean on_floor_command_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                  gpointer data) {
    auto* run = static_cast<WebViewRun*>(data);
    run->arrivals.push_back(SteadyClock::now());
    auto message = shell::read_bridge_message(value);
    if (!message) return TRUE;
    const std::string text = reply_text(commands::invoke_dispatcher(&run->state, message->name, message->args));
    shell::send_bridge_reply(reply, jsc_value_get_context(value), text);
    return TRUE;
}

void BM_WindowWebViewPaired(benchmark::State& s) {
    const RealCall& call = kRealCalls[s.range(0)];
    if (!gtk_init_check(nullptr, nullptr)) {
        s.SkipWithError("needs a display: run under xvfb-run");
        return;
    }
    WebViewRun run{BenchShop::get().state()};
    const double cpu_started = process_cpu_ms();
    for (auto _ : s) {
        WebKitUserContentManager* content = webkit_user_content_manager_new();
        for (const std::string& text : {std::string(shell::kWindowBridgeScript), floor_bridge_script()}) {
            WebKitUserScript* script =
                webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
            webkit_user_content_manager_add_script(content, script);
            webkit_user_script_unref(script);
        }
        g_signal_connect(content, "script-message-with-reply-received::tdm", G_CALLBACK(on_bench_message), &run);
        webkit_user_content_manager_register_script_message_handler_with_reply(content, "tdm", nullptr);
        g_signal_connect(content, "script-message-with-reply-received::tdmFloor", G_CALLBACK(on_floor_command_message),
                         &run);
        webkit_user_content_manager_register_script_message_handler_with_reply(content, "tdmFloor", nullptr);
        GtkWidget* window = gtk_offscreen_window_new();
        auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(content));
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
        gtk_widget_show_all(window);
        webkit_web_view_load_html(view, paired_page(call).c_str(), "about:blank");
        auto give_up = SteadyClock::now() + 600s;
        while (!run.done && SteadyClock::now() < give_up) g_main_context_iteration(nullptr, TRUE);
        gtk_widget_destroy(window);
        g_object_unref(content);
    }
    const double cpu_ms = process_cpu_ms() - cpu_started;
    run.bridge.close();
    run.bridge.queue().stop();
    if (!run.done) {
        s.SkipWithError("the page did not finish its calls");
        return;
    }
    // The first pair meets the shop as opened: the first floor call pays for what the command
    // reads first.
    s.counters["first_floor_ms"] = ms_between(run.arrivals[0], run.arrivals[1]);
    s.counters["first_window_ms"] = ms_between(run.arrivals[1], run.arrivals[2]);
    s.counters["cpu_ms_per_call"] = cpu_ms / static_cast<double>(run.arrivals.size() - 1);
    // Arrivals come floor, window, floor, window, ...: the gap after a floor arrival is a floor
    // call, the gap after a window arrival a window call. The first pair warms up.
    std::vector<double> floor_ms, window_ms;
    for (size_t i = 2; i + 1 < run.arrivals.size(); ++i) {
        (i % 2 == 0 ? floor_ms : window_ms).push_back(ms_between(run.arrivals[i], run.arrivals[i + 1]));
    }
    std::sort(floor_ms.begin(), floor_ms.end());
    std::sort(window_ms.begin(), window_ms.end());
    auto median = [](const std::vector<double>& ms) { return ms[ms.size() / 2]; };
    auto p99 = [](const std::vector<double>& ms) { return ms[std::min(ms.size() - 1, ms.size() * 99 / 100)]; };
    s.counters["floor_median_ms"] = median(floor_ms);
    s.counters["floor_p99_ms"] = p99(floor_ms);
    s.counters["median_ms"] = median(window_ms);
    s.counters["p99_ms"] = p99(window_ms);
    s.counters["median_ratio"] = median(window_ms) / median(floor_ms);
    s.SetLabel(std::string(call.name) + " on " + BenchShop::get().size_name());
}
BENCHMARK(BM_WindowWebViewPaired)
    ->DenseRange(0, std::size(kRealCalls) - 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace tdm::bench

int main(int argc, char** argv) { return tdm::bench::run_benches(argc, argv); }
