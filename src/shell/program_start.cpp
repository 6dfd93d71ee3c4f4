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
#include "shell/termination_signals.h"
#include "startup/open_shop.h"
#include "util/log.h"

namespace tdm::shell {

namespace {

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

}  // namespace

ProgramStart start_program(const std::function<void(const std::string&)>& show_fatal, StartCatchUp catch_up,
                           const WaitingNotice& waiting, const std::optional<InstanceHandover>& handed) {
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
    auto claim = handed ? SingleInstance::adopt(*handed, folders->data_dir, socket_folder)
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
        std::printf("Tandoma is already running; its window was brought to the front.\n");
        return started;
    }
    if (!claim.instance) {
        show_fatal(DataFolderLock::busy_text(folders->data_dir));
        started.exit_code = 1;
        return started;
    }
    log::init(folders->log_dir);

    auto opened = open_state(folders->data_dir, catch_up, waiting);
    if (!opened) {
        log_fatal_start(opened.error());
        show_fatal(fatal_message(opened.error(), folders->data_dir / kDatabaseFileName));
        started.exit_code = 1;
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
    auto on_listening = [restarted = options.handover.has_value()](const std::string& address) {
        if (restarted) {
            std::printf("Tandoma restarted in browser mode at %s; the open tab goes on there.\n", address.c_str());
        } else {
            std::printf("Tandoma is running in browser mode: open %s\n", address.c_str());
        }
        std::fflush(stdout);
    };
    BrowserOptions serving = options;
    serving.can_restart = can_restart_program();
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
    log::info("tdm_lib", end == ProgramEnd::restart ? "restarting: backup on close"
                                                    : "closing: backup on close, then every copy checked");
    if (end == ProgramEnd::restart) {
        periodic.stop();
    } else {
        periodic.finish();
    }
    const bool backed_up = background::on_exit(state);
    if (end == ProgramEnd::close) background::check_waiting_backups(state);
    return backed_up;
}

}  // namespace tdm::shell
