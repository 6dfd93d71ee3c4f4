#include "shell/program_start.h"

#include <cstdio>
#include <iostream>
#include <optional>

#include "lib.h"
#include "services/background.h"
#include "shell/idle_watcher.h"
#include "shell/periodic_backup.h"
#include "util/log.h"

namespace tdm::shell {

ProgramStart start_program(const std::function<void(const std::string&)>& show_fatal, StartCatchUp catch_up) {
    ProgramStart started;
    auto folders = resolve_folders();
    if (!folders) {
        std::cerr << "error while building Tandoma: " << folders.error().display() << "\n";
        started.exit_code = 1;
        return started;
    }
    // The data folder is locked before anything opens it. The socket a second launch knocks on lives
    // beside the logs, so that a start that fails leaves the data folder as it was.
    auto claim = SingleInstance::acquire(folders->data_dir,
                                         folders->log_dir.empty() ? folders->data_dir : folders->log_dir.parent_path());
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
    std::unique_ptr<PeriodicBackup> periodic;
    auto start_periodic = [&] { periodic = std::make_unique<PeriodicBackup>(state); };
    BrowserOptions serving = options;
    std::optional<StartupCatchUp> catch_up;
    if (started.catch_up == StartCatchUp::beside_first_answer) {
        catch_up.emplace(state, start_periodic);
        serving.before_command = [&](std::string_view name) { catch_up->before_command(name); };
    } else {
        start_periodic();
    }
    int served = run_browser_mode(state, serving, [](const std::string& address) {
        std::printf("Tandoma is running in browser mode: open %s\n", address.c_str());
        std::fflush(stdout);
    });
    catch_up.reset();  // it ends before the periodic-backup thread it starts
    periodic.reset();
    if (served == 0) background::on_exit(state);
    return served;
}

}  // namespace tdm::shell
