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

namespace tdm::shell {

using PagePrinter = std::function<std::optional<std::string>()>;

// Starts the self-check on the main loop; `close` ends the window when it is done.
void start_smoke_check(WebKitWebView* view, const std::filesystem::path& folder, PagePrinter print,
                       std::function<void()> close);

}  // namespace tdm::shell
