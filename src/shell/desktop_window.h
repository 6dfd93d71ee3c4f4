// The desktop window: the program as a shop computer runs it. GTK 3 with WebKitGTK 4.1: one
// window "main" showing the embedded page through the "tdm" URI scheme under the content security
// policy; the page reaches the native side only through the bridge object that a document-start
// script defines, and the shell facilities it is granted (open and save dialogs, restart, the
// URL opener limited to the maker's site); everything else is refused by name. The page's commands
// go through the window's bridge (window_bridge.h): one at a time on the window's worker, in the
// order sent.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace tdm {
class AppState;
}

namespace tdm::shell {

class SingleInstance;

struct DesktopOptions {
    // When set, printing writes PDF files here without a dialog (the smoke test's printer).
    std::filesystem::path print_to;
    // When set, the window checks itself once the page has started (see desktop_smoke.h) and
    // closes.
    bool smoke = false;
    // Runs once, when the page's first content stands drawn in the window, or when the window goes
    // before that. A window of the program's still standing when the window opens (a restore's
    // notice) is kept above it until then.
    std::function<void()> page_drawn;
};

enum class DesktopEnd { closed, restart };

// Runs the window until it is closed or the page asks for a restart, then, once every call the
// page sent has run and the worker that ran them has ended, runs `close`: the exit hook and the end
// of the shop's state and of `instance`, neither of which is touched after. A closed window is
// gone by then. On a restart the window stays on the screen through `close`, still drawn, showing
// the page's busy text and answering nothing more, so that the wait is never a blank screen; it
// is still there when run_desktop returns, for the caller to keep across its exec
// (window_handover.h).
DesktopEnd run_desktop(AppState& state, SingleInstance& instance, const DesktopOptions& options, int argc, char** argv,
                       const std::function<void(DesktopEnd)>& close);

}  // namespace tdm::shell
