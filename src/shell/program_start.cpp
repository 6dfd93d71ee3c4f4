#include "shell/program_start.h"

#include <cstdio>
#include <iostream>
#include <thread>

#include "lib.h"
#include "services/background.h"
#include "shell/idle_watcher.h"
#include "shell/periodic_backup.h"
#include "util/log.h"

namespace tdm::shell {

ProgramStart start_program(const std::function<void(const std::string&)>& show_fatal, StartCatchUp catch_up,
                           const WaitingNotice& waiting) {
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
    auto claim = SingleInstance::acquire(folders->data_dir, socket_folder);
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

    static Clock clock;
    // Both ways on (the window, browser mode) run the periodic-backup thread, which takes the copy.
    auto opened = init_app_state(folders->data_dir, kAppVersion, clock, StartBackup::on_background_thread, catch_up);
    if (!opened) {
        log_fatal_start(opened.error());
        show_fatal(fatal_message(folders->data_dir / kDatabaseFileName));
        started.exit_code = 1;
        return started;
    }
    started.instance = std::move(claim.instance);
    started.state = std::move(*opened);
    started.catch_up = catch_up;
    return started;
}

int serve_browser_mode(ProgramStart& started, const BrowserOptions& options) {
    AppState& state = *started.state;
    IdleWatcher idle(state);
    auto on_listening = [](const std::string& address) {
        std::printf("Tandoma is running in browser mode: open %s\n", address.c_str());
        std::fflush(stdout);
    };
    std::unique_ptr<PeriodicBackup> periodic;
    int served = 0;
    if (started.catch_up == StartCatchUp::beside_first_answer) {
        // The server answers on a thread of its own while this one runs the catch-up; the
        // periodic-backup thread, whose first step copies a due backup, follows the catch-up as in
        // the start-up order.
        StartupCatchUp catch_up(state);
        BrowserOptions serving = options;
        serving.before_command = [&](std::string_view name) { catch_up.before_command(name); };
        std::thread server([&] { served = run_browser_mode(state, serving, on_listening); });
        catch_up.run();
        periodic = std::make_unique<PeriodicBackup>(state);
        server.join();
    } else {
        periodic = std::make_unique<PeriodicBackup>(state);
        served = run_browser_mode(state, options, on_listening);
    }
    if (served == 0) {
        close_program(*started.instance, state, *periodic, ProgramEnd::close);
    } else {
        periodic.reset();
    }
    return served;
}

void close_program(SingleInstance& instance, AppState& state, PeriodicBackup& periodic, ProgramEnd end) {
    instance.announce_closing();
    log::info("tdm_lib", end == ProgramEnd::restart ? "restarting: backup on close"
                                                    : "closing: backup on close, then every copy checked");
    if (end == ProgramEnd::restart) {
        periodic.stop();
    } else {
        periodic.finish();
    }
    background::on_exit(state);
    if (end == ProgramEnd::close) background::check_waiting_backups(state);
}

}  // namespace tdm::shell
