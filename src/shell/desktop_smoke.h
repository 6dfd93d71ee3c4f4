// The desktop window's self-check, for the smoke test under Xvfb: once the page has started it
// probes the content security policy from inside the page (a script from a foreign origin and a
// network request must both be refused), prints one page of each paper size, writes what it found
// to "smoke.json" in the print folder, and closes the window.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "shell/call_queue.h"

namespace tdm::shell {

using PagePrinter = std::function<std::optional<std::string>()>;

// What the self-check uses of the window. `view` (null once the window is gone) and `close` run
// on the main thread; the printing runs on `calls`, behind the page's own calls.
struct SmokeWindow {
    std::function<WebKitWebView*()> view;
    PagePrinter print;
    std::function<void()> close;
    CallQueue& calls;
};

// Starts the self-check on the main loop; it closes the window when it is done.
void start_smoke_check(const SmokeWindow& window, const std::filesystem::path& folder);

}  // namespace tdm::shell
