#include "shell/program_start.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <iostream>
#include <thread>

#include "services/background.h"
#include "services/backup/staged_restore.h"
#include "shell/browser_restart.h"
#include "shell/idle_watcher.h"
#include "shell/periodic_backup.h"
#include "shell/restart_proof.h"
#include "shell/termination_signals.h"
#include "shell/window_handover.h"
#include "startup/open_shop.h"
#include "util/log.h"

namespace tdm::shell {

namespace {

constexpr const char* kTarget = "tdm_lib";

// The restore dialog's own words: the window that showed them went with the closing process.
constexpr const char* kRestoringText = "Restoring\u2026 the app will restart.";

// The shop's state opened. A start that applies a staged restore checks the copy and makes again
// what it keeps from it, which on a grown shop takes many seconds: meanwhile the waiting notice
// says so, kept drawn while the shop opens on a thread of its own, and left standing for the
// caller's window to take down once it is drawn.
Result<std::unique_ptr<AppState>> open_state(const std::filesystem::path& data_dir, StartCatchUp catch_up,
                                             const WaitingNotice& waiting) {
    static Clock clock;
    // Both ways on (the window, browser mode) run the periodic-backup thread, which takes the copy.
    auto open = [&data_dir, catch_up] {
        return init_app_state(data_dir, kAppVersion, clock, StartBackup::on_background_thread, catch_up);
    };
    if (!waiting.show || !backup::restore_is_staged(data_dir)) return open();
    waiting.show(kRestoringText);
    auto opening = std::async(std::launch::async, open);
    while (opening.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (waiting.between_asks) waiting.between_asks();
    }
    return opening.get();
}

// The end of every close once nothing but this thread uses the state: the backup on close, and on
// a close every copy still unchecked checked and named. Answers false when the backup failed.
bool back_up_on_close(AppState& state, ProgramEnd end) {
    const bool backed_up = background::on_exit(state);
    if (end == ProgramEnd::close) background::check_waiting_backups(state);
    return backed_up;
}

// What a launch that found the program running says.
void say_already_running(const std::string& launch_address) {
    if (launch_address.empty()) {
        std::printf("Tandoma is already running; its window was brought to the front.\n");
    } else {
        std::printf("Tandoma is already running in browser mode: open %s\n", launch_address.c_str());
    }
    std::fflush(stdout);
}

}  // namespace

ProgramStart start_program(const std::function<void(const std::string&)>& show_fatal, StartCatchUp catch_up,
                           const WaitingNotice& waiting, const RestartArguments& restart) {
    ProgramStart started;
    auto folders = resolve_folders();
    if (!folders) {
        std::cerr << "error while building Tandoma: " << folders.error().display() << "\n";
        started.exit_code = 1;
        return started;
    }
    // The data folder is locked before anything opens it. The socket a second launch knocks on lives
    // beside the logs, so that a start that fails leaves the data folder as it was.
    const auto socket_folder = folders->log_dir.empty() ? folders->data_dir : folders->log_dir.parent_path();
    // Before any descriptor the command line names is used: only the program's own restart hands
    // them over.
    const bool restarted = restart.instance && take_restart_proof(socket_folder, restart.instance->proof);
    auto claim = restarted ? SingleInstance::adopt(*restart.instance, folders->data_dir, socket_folder)
                           : SingleInstance::acquire(folders->data_dir, socket_folder);
    if (claim.other_closing) {
        // The running copy's window is gone; it ends once its backups are checked.
        const std::string text = "Finishing the last backup...";
        std::printf("%s\n", text.c_str());
        std::fflush(stdout);
        if (waiting.show) waiting.show(text);
        claim = SingleInstance::acquire_when_closed(folders->data_dir, socket_folder, waiting.between_asks);
        if (waiting.hide) waiting.hide();
    }
    if (claim.handed_over) {
        say_already_running(claim.launch_address);
        return started;
    }
    if (!claim.instance) {
        show_fatal(DataFolderLock::busy_text(folders->data_dir));
        started.exit_code = 1;
        return started;
    }
    log::init(folders->log_dir);
    if (restarted && restart.kept_window >= 0) adopt_kept_window(restart.kept_window);
    if (restarted && restart.browser_pipe >= 0) {
        started.browser_handover = receive_handover(restart.browser_pipe);
    } else if (restart.instance || restart.browser_pipe >= 0 || restart.kept_window >= 0) {
        log::warn(kTarget, "the descriptors named on the command line are not from a restart of this program: "
                           "none was used, and the data folder was taken afresh");
    }
    if (auto stop = TerminationSignals::stop_received()) {
        log::info(kTarget, *stop + " during the start: closing before the shop was opened");
        return started;
    }

    auto opened = open_state(folders->data_dir, catch_up, waiting);
    if (!opened) {
        log_fatal_start(opened.error());
        show_fatal(fatal_message(opened.error(), folders->data_dir / kDatabaseFileName));
        started.exit_code = 1;
        return started;
    }
    if (auto stop = TerminationSignals::stop_received()) {
        claim.instance->announce_closing();
        log::info(kTarget, *stop + " during the start: closing: backup on close, then every copy checked");
        started.exit_code = back_up_on_close(**opened, ProgramEnd::close) ? 0 : 1;
        return started;
    }
    started.instance = std::move(claim.instance);
    started.state = std::move(*opened);
    started.catch_up = catch_up;
    if (catch_up == StartCatchUp::before_answering) start_reading_counter_index(*started.state);
    return started;
}

int serve_browser_mode(ProgramStart& started, const BrowserOptions& options) {
    AppState& state = *started.state;
    // Held to the end, through the close and a restart's exec.
    TerminationSignals signals(stop_browser_mode);
    IdleWatcher idle(state);
    BrowserOptions serving = options;
    serving.handover = started.browser_handover;
    serving.can_restart = can_restart_program();
    auto on_listening = [restarted = serving.handover.has_value()](const std::string& address) {
        if (restarted) {
            std::printf("Tandoma restarted in browser mode at %s; the open tab goes on there.\n", address.c_str());
        } else {
            std::printf("Tandoma is running in browser mode: open %s\n", address.c_str());
        }
        std::fflush(stdout);
    };
    // No window to present: a later launch is given an address of its own to open.
    started.instance->on_launch_address([] { return fresh_launch_address(); });
    std::unique_ptr<PeriodicBackup> periodic;
    BrowserEnd ended;
    // Once serving ends the program only closes: a launch from then on waits for it and opens
    // afresh, even while this thread still runs the start's catch-up.
    auto serve = [&] {
        ended = run_browser_mode(state, serving, on_listening);
        started.instance->announce_closing();
    };
    if (started.catch_up == StartCatchUp::beside_first_answer) {
        // The server answers on a thread of its own while this one runs the catch-up, the sign-in
        // screen's commands beside it and every other command after it; the periodic-backup
        // thread, whose first step copies a due backup, follows the catch-up as in the start-up
        // order.
        StartupCatchUp catch_up(state);
        serving.before_command = [&](std::string_view name) { catch_up.before_command(name); };
        serving.after_command = [&](std::string_view name) { catch_up.after_command(name); };
        std::thread server(serve);
        catch_up.run();
        start_reading_counter_index(state);
        periodic = std::make_unique<PeriodicBackup>(state);
        server.join();
    } else {
        periodic = std::make_unique<PeriodicBackup>(state);
        serve();
    }
    if (ended.exit_code != 0) {
        periodic.reset();
        return ended.exit_code;
    }
    const bool backed_up =
        close_program(*started.instance, state, *periodic, ended.restart ? ProgramEnd::restart : ProgramEnd::close);
    periodic.reset();
    // The shop closed before the signals' default handling comes back.
    idle.stop();
    started.state.reset();
    if (!ended.restart) {
        started.instance.reset();
        // A close whose backup failed is no clean close to whoever started the program.
        return backed_up ? 0 : 1;
    }
    // As the window restarts: the program runs afresh, holding the data folder throughout, and
    // applies a staged restore as every start does.
    const InstanceHandover folder = started.instance->keep_across_exec();
    started.instance.reset();
    restart_in_browser_mode(*ended.restart, folder);
    return 1;
}

bool close_program(SingleInstance& instance, AppState& state, PeriodicBackup& periodic, ProgramEnd end) {
    instance.announce_closing();
    log::info(kTarget, end == ProgramEnd::restart ? "restarting: backup on close"
                                                  : "closing: backup on close, then every copy checked");
    if (end == ProgramEnd::restart) {
        periodic.stop();
    } else {
        periodic.finish();
    }
    return back_up_on_close(state, end);
}

}  // namespace tdm::shell
