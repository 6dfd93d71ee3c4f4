// Browser mode: the page and the command channel over loopback HTTP, for development, review and
// end-to-end tests, and where there is no display.
//
// Safety: binds 127.0.0.1 only; every invoke must carry the per-launch token, which the browser
// receives once as an HttpOnly same-site cookie in exchange for the one-time code of the launch
// address (the token never appears in a served file or a lasting command line); the Host and
// Origin headers must name this server, and are checked before a request's body is read; no CORS
// headers are sent.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tdm {
class AppState;
}

namespace tdm::shell {

struct BrowserOptions {
    int port = 0;  // 0: any free port
    // Called with the command's name before each command runs (not before the page's files or the
    // in-page file dialog's listing, which never reach the shop); may wait.
    std::function<void(std::string_view command)> before_command;
};

class BrowserServer {
public:
    // Listens on 127.0.0.1; null when the port cannot be had.
    static std::unique_ptr<BrowserServer> listen(AppState& state, const BrowserOptions& options);
    ~BrowserServer();

    // The address to open: the server's origin and the one-time launch code.
    const std::string& launch_address() const;
    // Answers requests until stop() is called from another thread.
    void serve();
    void stop();

private:
    class Impl;

    explicit BrowserServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Serves until SIGINT or SIGTERM, then answers 0 so the caller can close the shop as the window
// does. `on_listening` receives the launch address.
int run_browser_mode(AppState& state, const BrowserOptions& options,
                     const std::function<void(const std::string&)>& on_listening);

}  // namespace tdm::shell
