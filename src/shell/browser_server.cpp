#include "shell/browser_server.h"

#include <httplib.h>

#include <atomic>
#include <mutex>

#include "commands/dispatcher.h"
#include "util/log.h"
#include "shell/assets.h"
#include "shell/bridge_script.h"
#include "services/app_state.h"
#include "util/ulid.h"

namespace tdm::shell {

namespace {

constexpr const char* kCookie = "tdm_token";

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

bool equal_constant_time(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

std::string cookie_value(const httplib::Request& req, const std::string& name) {
    auto header = req.get_header_value("Cookie");
    size_t pos = 0;
    while (pos < header.size()) {
        size_t end = header.find(';', pos);
        if (end == std::string::npos) end = header.size();
        std::string part = header.substr(pos, end - pos);
        size_t start = part.find_first_not_of(' ');
        if (start != std::string::npos) part = part.substr(start);
        if (part.rfind(name + "=", 0) == 0) return part.substr(name.size() + 1);
        pos = end + 1;
    }
    return {};
}

class BrowserServer {
public:
    BrowserServer(AppState& state) : state_(state), token_(random_hex(32)), code_(random_hex(16)) {}

    int run(const BrowserOptions& options, const std::function<void(const std::string&)>& on_listening) {
        server_.Get("/launch", [this](const httplib::Request& req, httplib::Response& res) { launch(req, res); });
        server_.Post(R"(/invoke/([a-z0-9_A-Z]*))",
                     [this](const httplib::Request& req, httplib::Response& res) { invoke(req, res); });
        server_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) { page(req, res); });
        int port = options.port;
        if (port == 0) {
            port = server_.bind_to_any_port("127.0.0.1");
        } else if (!server_.bind_to_port("127.0.0.1", port)) {
            port = -1;
        }
        if (port < 0) {
            log::error("tdm_lib::shell", "browser mode cannot listen on 127.0.0.1:" + std::to_string(options.port));
            return 1;
        }
        origin_ = "http://127.0.0.1:" + std::to_string(port);
        host_ = "127.0.0.1:" + std::to_string(port);
        on_listening(origin_ + "/launch?code=" + code_);
        return server_.listen_after_bind() ? 0 : 1;
    }

private:
    bool host_ok(const httplib::Request& req) const { return req.get_header_value("Host") == host_; }

    void launch(const httplib::Request& req, httplib::Response& res) {
        if (!host_ok(req)) return forbid(res);
        std::string code = req.get_param_value("code");
        bool fresh = false;
        {
            std::lock_guard lock(mutex_);
            if (!code_used_ && equal_constant_time(code, code_)) {
                code_used_ = true;
                fresh = true;
            }
        }
        if (!fresh) return forbid(res);
        res.set_header("Set-Cookie", std::string(kCookie) + "=" + token_ + "; HttpOnly; SameSite=Strict; Path=/");
        res.set_redirect("/");
    }

    void invoke(const httplib::Request& req, httplib::Response& res) {
        if (!host_ok(req) || req.get_header_value("Origin") != origin_ ||
            !equal_constant_time(cookie_value(req, kCookie), token_)) {
            return forbid(res);
        }
        std::string name = req.matches[1];
        auto parsed = parse_json_strict(req.body);
        Json args = parsed.value ? *parsed.value : Json(nullptr);
        auto reply = commands::invoke_dispatcher(&state_, name, args);
        Json body;
        switch (reply.outcome) {
            case commands::Outcome::ok: body = Json{{"ok", reply.body}}; break;
            case commands::Outcome::error: body = Json{{"error", reply.body}}; break;
            case commands::Outcome::refused: body = Json{{"refused", reply.body}}; break;
        }
        res.set_header("Cache-Control", "no-store");
        res.set_content(body.dump(), "application/json");
    }

    void page(const httplib::Request& req, httplib::Response& res) {
        if (!host_ok(req)) return forbid(res);
        if (req.path == kBridgeScriptPath) {
            res.set_content(std::string(kBridgeScript), "text/javascript; charset=utf-8");
            return;
        }
        auto asset = serve_asset(req.path);
        if (!asset) {
            res.status = 404;
            return;
        }
        std::string body = std::move(asset->body);
        if (asset->path == "/index.html") body = with_bridge_script(body);
        res.set_header("Content-Security-Policy", content_security_policy(origin_ + "/invoke/"));
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_content(body, asset->media_type);
    }

    static void forbid(httplib::Response& res) {
        res.status = 403;
        res.set_content("forbidden", "text/plain");
    }

    AppState& state_;
    httplib::Server server_;
    std::string token_;
    std::string code_;
    bool code_used_ = false;
    std::mutex mutex_;
    std::string origin_;
    std::string host_;
};

}  // namespace

int run_browser_mode(AppState& state, const BrowserOptions& options,
                     const std::function<void(const std::string&)>& on_listening) {
    BrowserServer server(state);
    return server.run(options, on_listening);
}

}  // namespace tdm::shell
