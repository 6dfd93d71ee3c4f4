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
#include <optional>
#include <string>
#include <string_view>

namespace tdm {
class AppState;
}

namespace tdm::shell {

// What a restarted process needs to go on serving the open tab (browser_restart.h): the listening
// socket, so that the tab's address stays and its requests meanwhile wait, and the per-launch
// token that the tab's cookie carries.
struct BrowserHandover {
    int listen_fd = -1;
    std::string token;
};

struct BrowserOptions {
    int port = 0;  // 0: any free port
    // Set in a process that a restart started: it serves on the handed socket with the handed
    // token, and has no launch code (the open tab holds its cookie already).
    std::optional<BrowserHandover> handover;
    // Whether the page's `shell_restart` is served; false, it is refused and the page says the
    // restore waits for the next start.
    bool can_restart = false;
    // Called with the command's name before each command runs (not before the page's files or the
    // in-page file dialog's listing, which never reach the shop); may wait. after_command is called
    // with it once the command has ended, before its answer is sent.
    std::function<void(std::string_view command)> before_command;
    std::function<void(std::string_view command)> after_command;
};

class BrowserServer {
public:
    // Listens on 127.0.0.1; null when the port cannot be had.
    static std::unique_ptr<BrowserServer> listen(AppState& state, const BrowserOptions& options);
    ~BrowserServer();

    // The address to open: the server's origin and the one-time launch code; the origin alone in a
    // restarted process.
    const std::string& launch_address() const;
    // From any thread: an address with a new one-time launch code, for a later launch of the
    // program (single_instance.h); the code replaces one given before and not yet used.
    std::string fresh_launch_address();
    // Answers requests until stop() is called from another thread, or until the answer to the
    // page's `shell_restart` has been sent.
    void serve();
    void stop();
    // After serve(): what the new process needs, when the page asked for a restart.
    std::optional<BrowserHandover> restart_handover() const;

private:
    class Impl;

    explicit BrowserServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

struct BrowserEnd {
    int exit_code = 0;
    std::optional<BrowserHandover> restart;  // set when the page asked for a restart
};

// Serves until stop_browser_mode(), or until the page's restart has been answered, then answers
// exit code 0 so the caller can close the shop as the window does (and, for a restart, start the
// program afresh with the handover). `on_listening` receives the launch address.
BrowserEnd run_browser_mode(AppState& state, const BrowserOptions& options,
                            const std::function<void(const std::string&)>& on_listening);

// From any thread but not inside a signal handler: ends the serving of run_browser_mode, or, asked
// before it serves, makes its next run end as soon as it begins.
void stop_browser_mode();

// From any thread: a fresh launch address of the serving of run_browser_mode
// (BrowserServer::fresh_launch_address); nothing while none serves.
std::optional<std::string> fresh_launch_address();

}  // namespace tdm::shell
