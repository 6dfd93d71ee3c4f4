/*
 * Serves the page and its commands to a browser over loopback HTTP. The browser first opens the
 * launch address, whose one-time code is exchanged for a cookie holding the token; commands then
 * come as POSTs that admit judges by host, path, origin and cookie before answer runs them. A
 * restart is answered like a command, but ends the serving and leaves a handover for the next
 * process. run_browser_mode drives one serving from listen to end, while the functions beside it
 * reach the running server through a pointer under g_stop_mutex.
 */
#include "shell/browser_server.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "commands/dispatcher.h"
#include "services/app_state.h"
#include "services/memory_release.h"
#include "shell/assets.h"
#include "shell/bridge_script.h"
#include "shell/folder_listing.h"
#include "shell/http_server.h"
#include "shell/shell_calls.h"
#include "util/answer_text.h"
#include "util/json.h"
#include "util/log.h"
#include "util/ulid.h"

namespace tdm::shell {

namespace {

constexpr const char* kCookie = "tdm_token";
constexpr std::string_view kInvokePrefix = "/invoke/";

// Two digits a byte, high half first: 0xAF becomes "af". The token's 32 bytes thus give the 64
// digits a restarted process expects.
std::string random_hex(size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    secure_random(raw.data(), raw.size());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : raw) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0x0F]);
    }
    return out;
}

// Goes through the whole text even after a difference, so the time taken does not tell how many
// leading characters were right. Only a wrong length answers early.
bool equal_constant_time(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// The value of `name=value` among the pairs of a Cookie header ("; ") or a query string ("&").
std::string pair_value(const std::string& pairs, char separator, const std::string& name) {
    size_t pos = 0;
    while (pos < pairs.size()) {
        size_t end = pairs.find(separator, pos);
        if (end == std::string::npos) end = pairs.size();
        std::string part = pairs.substr(pos, end - pos);
        size_t start = part.find_first_not_of(' ');
        if (start != std::string::npos) part = part.substr(start);
        // The "=" belongs to the match, so "tdm_token2=x" is not taken for "tdm_token". The first
        // match wins. A missing name gives an empty text, which equal_constant_time refuses
        // against a token by its length.
        if (part.rfind(name + "=", 0) == 0) return part.substr(name.size() + 1);
        pos = end + 1;
    }
    return {};
}

// The command name of an invoke path: letters, digits and "_" after "/invoke/".
std::optional<std::string> command_name(const std::string& path) {
    if (path.rfind(kInvokePrefix, 0) != 0) return std::nullopt;
    std::string name = path.substr(kInvokePrefix.size());
    for (char c : name) {
        bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!allowed) return std::nullopt;
    }
    return name;
}

HttpResponse with_body(std::string body, std::string content_type) {
    return {200, {{"Content-Type", std::move(content_type)}}, std::move(body)};
}

}  // namespace

// The server's state and its request handlers. The handlers capture this, so the object must stay
// at one address while http_ lives; BrowserServer therefore holds it by pointer.
class BrowserServer::Impl {
public:
    // A restarted process keeps the token the open tab's cookie carries, and has no launch code
    // to give away.
    Impl(AppState& state, const BrowserOptions& options)
        : state_(state),
          before_command_(options.before_command),
          after_command_(options.after_command),
          can_restart_(options.can_restart),
          token_(options.handover ? options.handover->token : random_hex(32)),
          code_(random_hex(16)),
          code_used_(options.handover.has_value()) {}

    bool listen(const BrowserOptions& options) {
        HttpHandler handler{[this](const HttpRequest& req) { return admit(req); },
                            [this](const HttpRequest& req) { return answer(req); },
                            [](const HttpRequest& req) { return closing(req); }};
        http_ = options.handover ? HttpServer::adopt(options.handover->listen_fd, std::move(handler))
                                 : HttpServer::listen(options.port, std::move(handler));
        if (!http_) {
            log::error("tdm_lib::shell",
                       options.handover ? std::string("browser mode cannot serve on the handed socket")
                                        : "browser mode cannot listen on 127.0.0.1:" + std::to_string(options.port));
            return false;
        }
        // The port is taken from the socket, not from the options, because an adopted socket
        // brings its own. admit compares against host_ and origin_, so both must be set before
        // serving starts.
        host_ = "127.0.0.1:" + std::to_string(http_->port());
        origin_ = "http://" + host_;
        launch_address_ = options.handover ? origin_ + "/" : origin_ + "/launch?code=" + code_;
        return true;
    }

    const std::string& launch_address() const { return launch_address_; }
    HttpServer& http() { return *http_; }

    // A new one-time code in place of the one not yet used, if any: the newest address given out
    // is the one that opens.
    std::string fresh_launch_address() {
        std::lock_guard lock(mutex_);
        code_ = random_hex(16);
        code_used_ = false;
        return origin_ + "/launch?code=" + code_;
    }

    // Holds a value only after restart() accepted a request; an ordinary stop gives none, and the
    // caller then knows not to start again.
    std::optional<BrowserHandover> restart_handover() const {
        if (!restarting_) return std::nullopt;
        return BrowserHandover{http_->inheritable_listener(), token_};
    }

private:
    // Judged from the head alone, so that nothing of a refused request's body is read.
    std::optional<HttpResponse> admit(const HttpRequest& req) const {
        // Refuses a page that reaches this port under another host name, even one that resolves to
        // 127.0.0.1. The port is part of the comparison.
        if (req.header("host") != host_) return refusal(403);
        // A GET needs no cookie: launch checks its own code, and the other paths give only the
        // embedded page files and the bridge script.
        if (req.method == "GET") return std::nullopt;
        if (req.method != "POST") {
            HttpResponse refused = refusal(405);
            refused.headers.emplace_back("Allow", "GET, POST");
            return refused;
        }
        // Must stay ahead of invoke(), which takes the command name from the path without testing
        // it again.
        if (!command_name(req.path)) return refusal(404);
        // Both are needed: the origin shows that the request comes from this server's own page,
        // the cookie that its browser was let in through a launch address or kept the token over a
        // restart.
        if (req.header("origin") != origin_ ||
            !equal_constant_time(pair_value(req.header("cookie"), ';', kCookie), token_)) {
            return refusal(403);
        }
        // Between the restart's answer and the end of serving no command may reach the closing
        // shop; the page asks again and reaches the new process.
        if (restarting_) return refusal(503);
        return std::nullopt;
    }

    // A command is refused as the window refuses one sent while it closes; the page's files are
    // no longer served.
    static HttpResponse closing(const HttpRequest& req) {
        if (req.method != "POST") return refusal(503);
        HttpResponse res = with_body(to_answer_text(Json{{"refused", kClosingRefusal}}), "application/json");
        res.headers.emplace_back("Cache-Control", "no-store");
        return res;
    }

    HttpResponse answer(const HttpRequest& req) {
        if (req.method == "POST") return invoke(req);
        if (req.path == "/launch") return launch(req);
        return page(req);
    }

    HttpResponse launch(const HttpRequest& req) {
        std::string code = pair_value(req.query, '&', "code");
        {
            // The comparison and the marking share one lock, so of two requests with the same code
            // only one gets the cookie. A wrong code does not use up the right one.
            std::lock_guard lock(mutex_);
            if (code_used_ || !equal_constant_time(code, code_)) return refusal(403);
            code_used_ = true;
        }
        // HttpOnly keeps the token from the page's scripts, and SameSite=Strict keeps the browser
        // from sending it with requests other sites start. The redirect takes the used code out of
        // the address bar.
        return {302,
                {{"Set-Cookie", std::string(kCookie) + "=" + token_ + "; HttpOnly; SameSite=Strict; Path=/"},
                 {"Location", "/"}}};
    }

    HttpResponse invoke(const HttpRequest& req) {
        auto parsed = parse_json_strict(req.body);
        // A body that does not parse is passed on as null arguments instead of being refused here.
        Json args = parsed.value ? std::move(*parsed.value) : Json(nullptr);
        std::string name = *command_name(req.path);
        std::string text;
        std::shared_ptr<memory_release::CommandWatch> watch;
        // Answered before the hooks and the watch are reached, so a restart does not count as a
        // command for them.
        if (name == kRestart) return restart();
        if (name == kListFolder) {
            // The in-page file dialog's only shell call; it reads the disk, never the shop.
            text = to_answer_text(list_folder(args, dialog_start_folder()));
        } else {
            // The hooks may be unset. They surround dispatched commands only; a folder listing
            // runs neither.
            if (before_command_) before_command_(name);
            watch = std::make_shared<memory_release::CommandWatch>(state_);
            auto reply = commands::invoke_dispatcher(&state_, name, args);
            if (after_command_) after_command_(name);
            // The bridge script reads this key: "ok" makes the call return the body, "error" and
            // "refused" make it throw it. HTTP status 200 covers all three.
            const char* key = reply.outcome == commands::Outcome::ok      ? "ok"
                              : reply.outcome == commands::Outcome::error ? "error"
                                                                          : "refused";
            text = to_answer_text(key, reply.body);
        }
        HttpResponse res = with_body(std::move(text), "application/json");
        res.headers.emplace_back("Cache-Control", "no-store");
        // The watch's release, if any, follows the answer instead of delaying it.
        if (watch) res.after_handed_over = [watch = std::move(watch)]() mutable { watch.reset(); };
        return res;
    }

    // The answer is the server's last: serving ends once it has been sent, and the caller starts
    // the program afresh with restart_handover().
    HttpResponse restart() {
        if (!can_restart_)
            return with_body(to_answer_text(Json{{"refused", refused_shell_call_text(kRestart)}}), "application/json");
        // The exchange lets exactly one request start the restart; a second that passed admit at
        // the same moment gets 503. The flag is never cleared, so from here on admit refuses
        // further commands.
        if (restarting_.exchange(true)) return refusal(503);
        log::info("tdm_lib::shell", "restart asked for by the page");
        HttpResponse res = with_body(to_answer_text("ok", Json(nullptr)), "application/json");
        res.headers.emplace_back("Cache-Control", "no-store");
        res.last = true;
        return res;
    }

    HttpResponse page(const HttpRequest& req) const {
        // Comes before serve_asset, whose last fall-back would answer this path with the page's
        // HTML instead of the script.
        if (req.path == kBridgeScriptPath)
            return with_body(std::string(kBridgeScript), "text/javascript; charset=utf-8");
        auto asset = serve_asset(req.path);
        if (!asset) return {404};
        std::string body = std::move(asset->body);
        // Tests the path of the file found, not the one requested: "/" and unknown paths also end
        // at "/index.html" and need the bridge as well.
        if (asset->path == "/index.html") body = with_bridge_script(body);
        HttpResponse res = with_body(std::move(body), asset->media_type);
        // Lets the page send requests only below /invoke/ on its own origin; the closing slash
        // makes the source cover every command path. The added frame-ancestors keeps other pages
        // from framing this one.
        res.headers.emplace_back("Content-Security-Policy",
                                 content_security_policy(origin_ + std::string(kInvokePrefix)) +
                                     "; frame-ancestors 'none'");
        return res;
    }

    AppState& state_;
    std::function<void(std::string_view)> before_command_;
    std::function<void(std::string_view)> after_command_;
    bool can_restart_;
    // Shared by the server's workers without mutex_: restart() sets it, admit and
    // restart_handover() read it.
    std::atomic<bool> restarting_ = false;
    std::string token_;
    std::mutex mutex_;
    std::string code_;  // under mutex_ once serving
    bool code_used_;    // under mutex_
    std::string host_;
    std::string origin_;
    std::string launch_address_;
    std::unique_ptr<HttpServer> http_;  // last: its workers call the members above
};

// Answers null when the socket cannot be opened or adopted; Impl::listen has logged the reason by
// then.
std::unique_ptr<BrowserServer> BrowserServer::listen(AppState& state, const BrowserOptions& options) {
    auto impl = std::make_unique<Impl>(state, options);
    if (!impl->listen(options)) return nullptr;
    return std::unique_ptr<BrowserServer>(new BrowserServer(std::move(impl)));
}

BrowserServer::BrowserServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Defined here because destroying the unique_ptr needs the complete Impl, which only this source
// has.
BrowserServer::~BrowserServer() = default;

const std::string& BrowserServer::launch_address() const { return impl_->launch_address(); }

std::string BrowserServer::fresh_launch_address() { return impl_->fresh_launch_address(); }

void BrowserServer::serve() { impl_->http().serve(); }

void BrowserServer::stop() { impl_->http().stop(); }

std::optional<BrowserHandover> BrowserServer::restart_handover() const { return impl_->restart_handover(); }

namespace {

// The serving that stop_browser_mode ends, and whether it was asked to before serving began.
std::mutex g_stop_mutex;
BrowserServer* g_serving = nullptr;  // under g_stop_mutex
bool g_stop_asked = false;           // under g_stop_mutex

}  // namespace

// A stop that comes before the server is registered is remembered, so that run_browser_mode can
// apply it.
void stop_browser_mode() {
    std::lock_guard lock(g_stop_mutex);
    if (g_serving) {
        g_serving->stop();
    } else {
        g_stop_asked = true;
    }
}

// Takes g_stop_mutex and then, inside the server, mutex_; code that holds mutex_ must not come
// back here. Holding the first keeps the server alive during the call.
std::optional<std::string> fresh_launch_address() {
    std::lock_guard lock(g_stop_mutex);
    if (!g_serving) return std::nullopt;
    return g_serving->fresh_launch_address();
}

// Runs one serving and blocks until it ends. Exit code 1 means that listening failed, in which
// case on_listening is not called; a handover in the result asks the caller to restart.
BrowserEnd run_browser_mode(AppState& state, const BrowserOptions& options,
                            const std::function<void(const std::string&)>& on_listening) {
    auto server = BrowserServer::listen(state, options);
    if (!server) return {1, std::nullopt};
    {
        std::lock_guard lock(g_stop_mutex);
        g_serving = server.get();
        // Applies an earlier stop and clears it, so that it ends this serving and not a later one
        // as well.
        if (std::exchange(g_stop_asked, false)) server->stop();
    }
    // Called without g_stop_mutex, so the callback may itself call stop_browser_mode or
    // fresh_launch_address without deadlock.
    on_listening(server->launch_address());
    server->serve();
    {
        std::lock_guard lock(g_stop_mutex);
        // Must happen before the server is destroyed on return; otherwise a late stop would call
        // into a dead object.
        g_serving = nullptr;
    }
    return {0, server->restart_handover()};
}

}  // namespace tdm::shell
