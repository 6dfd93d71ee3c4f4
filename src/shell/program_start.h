// The start the window and browser mode share (tandoma, and tandoma-window that the window is
// handed to): the folders, one running copy per data folder, the log and the shop's state; and
// browser mode from there to its end.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "lib.h"
#include "services/app_state.h"
#include "shell/browser_server.h"
#include "shell/single_instance.h"

namespace tdm::shell {

struct ProgramStart {
    std::unique_ptr<SingleInstance> instance;
    std::unique_ptr<AppState> state;  // set when the shop is open
    StartCatchUp catch_up = StartCatchUp::before_answering;  // where the shop's catch-up runs
    int exit_code = 0;                // else the program ends with this code
};

// A database that cannot be opened ends the start with exit code 1 and touches no file; a second
// launch hands over to the running copy and ends with 0. `show_fatal` shows the texts users see.
// A scheduled backup that fell due is left to the periodic-backup thread the caller starts next;
// the catch-up runs where `catch_up` says (browser mode runs it beside the first answer).
ProgramStart start_program(const std::function<void(const std::string&)>& show_fatal,
                           StartCatchUp catch_up = StartCatchUp::before_answering);

// Browser mode on a started program: serves until Ctrl+C or a termination signal, the
// periodic-backup thread beside it, then closes the shop as closing the window does (the thread
// ended first, then the exit hook). A catch-up left beside the first answer (StartupCatchUp) runs
// on this thread while the server answers on another, commands other than app_status waiting for
// it, and the periodic-backup thread starts when it has ended. When the page asks for a restart it
// closes the shop the same way, releases the data folder and runs the program afresh on the same
// socket (browser_restart.h); it answers only when it could not. Answers the exit code.
int serve_browser_mode(ProgramStart& started, const BrowserOptions& options);

}  // namespace tdm::shell
