// Browser mode's restart: the program ends and starts again as a new process, and the open tab
// goes on with it at the same address, as the window's restart re-runs its program.
//
// The new process inherits the listening socket (the port is never free, and the tab's requests
// meanwhile wait in its queue) and the per-launch token. The token goes through a pipe whose read
// end the new process inherits: its command line names only the pipe's descriptor number
// ("--handover N"), and no file ever holds the token.
#pragma once

#include <optional>

#include "shell/browser_server.h"
#include "shell/single_instance.h"

namespace tdm::shell {

inline constexpr const char* kHandoverOption = "--handover";

// Whether this program can start itself again (its executable is still there to run).
bool can_restart_program();

// Runs this program afresh in browser mode with `handover` and the data folder's `folder`; answers
// only when it could not be started, which it logs.
void restart_in_browser_mode(const BrowserHandover& handover, const InstanceHandover& folder);

// The handover a restarted process was given at descriptor `fd` (closed here); nothing when it
// holds no usable handover.
std::optional<BrowserHandover> receive_handover(int fd);

}  // namespace tdm::shell
