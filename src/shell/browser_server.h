// Browser mode: the page and the command channel over loopback HTTP, for development, review and
// end-to-end tests, and where there is no display.
//
// Safety: binds 127.0.0.1 only; every invoke must carry the per-launch token, which the browser
// receives once as an HttpOnly same-site cookie in exchange for the one-time code of the launch
// address (the token never appears in a served file or a lasting command line); the Host and
// Origin headers must name this server; no CORS headers are sent.
#pragma once

#include <functional>
#include <string>

namespace tdm {
class AppState;
}

namespace tdm::shell {

struct BrowserOptions {
    int port = 0;  // 0: any free port
};

// Serves until the process ends. `on_listening` receives the launch address.
int run_browser_mode(AppState& state, const BrowserOptions& options,
                     const std::function<void(const std::string&)>& on_listening);

}  // namespace tdm::shell
