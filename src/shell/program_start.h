// The start the window and browser mode share (tandoma, and tandoma-window that the window is
// handed to): the folders, one running copy per data folder, the log and the shop's state; and
// browser mode from there to its end.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "services/app_state.h"
#include "shell/browser_server.h"
#include "shell/periodic_backup.h"
#include "shell/single_instance.h"
#include "startup/open_shop.h"

namespace tdm::shell {

// What a restart names on the new command line: the data folder's descriptors with the token of
// its proof ("--instance", single_instance.h), in browser mode the pipe that carries the open
// tab's handover ("--handover", browser_restart.h), and in the window the descriptor that keeps the
// old window on the screen ("--window-kept", window_handover.h). None of them is used, read or
// closed before the proof is taken (restart_proof.h).
struct RestartArguments {
    std::optional<InstanceHandover> instance;
    int browser_pipe = -1;
    int kept_window = -1;  // the old window's keeper (window_handover.h)
};

struct ProgramStart {
    std::unique_ptr<SingleInstance> instance;
    std::unique_ptr<AppState> state;                         // set when the shop is open
    StartCatchUp catch_up = StartCatchUp::before_answering;  // where the shop's catch-up runs
    std::optional<BrowserHandover> browser_handover;         // a proven restart's, in browser mode
    int exit_code = 0;                                       // else the program ends with this code
};

// What a launch shows while it waits for a closing copy to end (beside the line on standard
// output), and while it applies a staged restore; each may be left empty.
struct WaitingNotice {
    std::function<void(const std::string&)> show;  // once, as the wait begins
    std::function<void()> between_asks;            // every 50 ms while it lasts
    std::function<void()> hide;                    // when it ends
};

// A database that cannot be opened ends the start with exit code 1 and touches no file; a second
// launch hands over to the running copy and ends with 0, or, when that copy is closing, says
// "Finishing the last backup..." and opens once it has ended. A start that applies a staged restore
// shows the restore dialog's "Restoring… the app will restart." in `waiting` and leaves it standing
// (the caller takes it down with `waiting.hide` once its own window is drawn). `show_fatal` shows
// the texts users see.
// A scheduled backup that fell due is left to the periodic-backup thread the caller starts next;
// the catch-up runs where `catch_up` says (browser mode runs it beside the first answer). A
// restarted process takes over the folder from `restart` once its proof holds; without it the
// folder is taken afresh. A launch that finds a browser-mode copy running prints the fresh launch
// address that copy gave it.
// A termination signal during the start (the caller holds a TerminationSignals from its first
// step) ends it at its next step as a close ends, with exit code 0: before the shop is opened
// nothing more is done; once it is open the backup on close is taken and the copies checked. What
// the start owed (the catch-up, a due backup, a staged restore not yet applied) stays owed to the
// next start.
ProgramStart start_program(const std::function<void(const std::string&)>& show_fatal,
                           StartCatchUp catch_up = StartCatchUp::before_answering, const WaitingNotice& waiting = {},
                           const RestartArguments& restart = {});

// Browser mode on a started program: serves until SIGTERM, SIGINT or SIGHUP (termination_signals.h), the
// periodic-backup thread beside it, then closes the shop as closing the window does (the thread
// ended first, then the exit hook). A catch-up left beside the first answer (StartupCatchUp) runs
// on this thread while the server answers on another, commands other than sign-in's waiting for
// it, and the periodic-backup thread starts when it has ended. The shop's state and the data
// folder are closed here. When the page asks for a restart it closes the shop the same way and runs
// the program afresh on the same socket, handing it the data folder (browser_restart.h); it answers
// only when it could not. A later launch of the program is given a fresh launch address. Answers
// the exit code.
int serve_browser_mode(ProgramStart& started, const BrowserOptions& options);

enum class ProgramEnd { close, restart };

// The close both ways share once the window (or the port) is gone, before the state is closed:
// later launches are told the program is closing (they wait for the process to end); the
// periodic-backup thread ends; the exit hook takes the backup on close; and on a close, every copy
// still unchecked, that one included, is checked and named before the process ends. A restart
// interrupts the check running and leaves them all to its own start. Answers false when the
// backup on close failed (background::on_exit).
bool close_program(SingleInstance& instance, AppState& state, PeriodicBackup& periodic, ProgramEnd end);

}  // namespace tdm::shell
