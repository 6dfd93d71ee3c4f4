// The program's entry: one running copy per data folder, the log, the shop database, then the
// window (or browser mode where there is no display). A database that cannot be opened ends the
// program with exit code 1 and touches no file. When the window closes, the threads that use the
// state end first, then the exit hook runs, then the state closes (and a restart runs afresh).
//
//   tandoma [--browser] [--port N] [--print-to DIR] [--smoke DIR]
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "commands/command_table.h"
#include "lib.h"
#include "util/log.h"
#include "services/background.h"
#include "shell/browser_server.h"
#include "shell/desktop_window.h"
#include "shell/periodic_backup.h"
#include "shell/single_instance.h"

namespace {

struct Options {
    bool browser = false;
    tdm::shell::BrowserOptions browser_options;
    tdm::shell::DesktopOptions desktop_options;
};

bool parse_options(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--browser") {
            options.browser = true;
        } else if (arg == "--port" && i + 1 < argc) {
            options.browser_options.port = std::atoi(argv[++i]);
        } else if (arg == "--print-to" && i + 1 < argc) {
            options.desktop_options.print_to = argv[++i];
        } else if (arg == "--smoke" && i + 1 < argc) {
            options.desktop_options.smoke = true;
            options.desktop_options.print_to = argv[++i];
        } else {
            std::cerr << "usage: tandoma [--browser] [--port N] [--print-to DIR] [--smoke DIR]\n";
            return false;
        }
    }
    return true;
}

bool has_display() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

void show_fatal(const std::string& text, bool desktop) {
    std::cerr << text << "\n";
    if (!desktop || !gtk_init_check(nullptr, nullptr)) return;
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s",
                                               text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), tdm::kProductName);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

}  // namespace

int main(int argc, char** argv) {
    // Built now, so that a command name given twice stops the program here, before any call.
    tdm::commands::command_table();
    Options options;
    if (!parse_options(argc, argv, options)) return 2;
    bool desktop = !options.browser && has_display();

    auto folders = tdm::resolve_folders();
    if (!folders) {
        std::cerr << "error while building Tandoma: " << folders.error().display() << "\n";
        return 1;
    }
    // The data folder is locked before anything opens it. The socket a second launch knocks on lives
    // beside the logs, so that a start that fails leaves the data folder as it was.
    auto claim = tdm::shell::SingleInstance::acquire(
        folders->data_dir, folders->log_dir.empty() ? folders->data_dir : folders->log_dir.parent_path());
    if (claim.handed_over) {
        std::printf("Tandoma is already running; its window was brought to the front.\n");
        return 0;
    }
    if (!claim.instance) {
        show_fatal(tdm::shell::DataFolderLock::busy_text(folders->data_dir), desktop);
        return 1;
    }
    tdm::log::init(folders->log_dir);

    static tdm::Clock clock;
    auto opened = tdm::init_app_state(folders->data_dir, tdm::kAppVersion, clock);
    if (!opened) {
        tdm::log_fatal_start(opened.error());
        show_fatal(tdm::fatal_message(folders->data_dir / tdm::kDatabaseFileName), desktop);
        return 1;
    }
    // Declared after the state, so the thread is joined before the state is closed on every way out.
    std::unique_ptr<tdm::AppState> state = std::move(*opened);
    auto periodic = std::make_unique<tdm::shell::PeriodicBackup>(*state);
    if (!desktop) {
        int served = tdm::shell::run_browser_mode(*state, options.browser_options, [](const std::string& address) {
            std::printf("Tandoma is running in browser mode: open %s\n", address.c_str());
            std::fflush(stdout);
        });
        periodic.reset();
        if (served == 0) tdm::background::on_exit(*state);
        return served;
    }
    auto ended = tdm::shell::run_desktop(*state, *claim.instance, options.desktop_options, argc, argv);
    periodic.reset();
    tdm::background::on_exit(*state);
    state.reset();
    claim.instance.reset();
    if (ended == tdm::shell::DesktopEnd::restart) {
        tdm::log::info("tdm_lib::shell", "restarting");
        execv("/proc/self/exe", argv);
    }
    return 0;
}
