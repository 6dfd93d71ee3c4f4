// tandoma-window, the window's program, which tandoma hands the window to (browser_main.cpp): one
// running copy per data folder, the log, the shop database, then the window (or browser mode where
// there is no display, or with --browser, run here). A database that
// cannot be opened ends the program with exit code 1 and touches no file. When the window closes, the threads that use
// the state end first, then the exit hook runs and the backups are checked (close_program), then the state closes (and
// a restart runs afresh).
//
//   tandoma-window [--browser] [--port N] [--print-to DIR] [--smoke DIR]
#include <gtk/gtk.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/command_table.h"
#include "shell/browser_restart.h"
#include "shell/desktop_window.h"
#include "shell/idle_watcher.h"
#include "shell/periodic_backup.h"
#include "shell/program_start.h"
#include "shell/termination_signals.h"
#include "shell/window_handover.h"
#include "startup/open_shop.h"
#include "util/log.h"

namespace {

struct Options {
    bool browser = false;
    tdm::shell::BrowserOptions browser_options;
    tdm::shell::DesktopOptions desktop_options;
    tdm::shell::RestartArguments restart;  // a restart's (program_start.h)
};

bool parse_options(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--browser") {
            options.browser = true;
        } else if (arg == "--port" && i + 1 < argc) {
            options.browser_options.port = std::atoi(argv[++i]);
        } else if (arg == tdm::shell::kHandoverOption && i + 1 < argc) {
            options.restart.browser_pipe = std::atoi(argv[++i]);
        } else if (arg == tdm::shell::kInstanceOption && i + 1 < argc) {
            options.restart.instance = tdm::shell::read_instance_option(argv[++i]);
        } else if (arg == tdm::shell::kKeptWindowOption && i + 1 < argc) {
            options.restart.kept_window = std::atoi(argv[++i]);
        } else if (arg == "--print-to" && i + 1 < argc) {
            options.desktop_options.print_to = argv[++i];
        } else if (arg == "--smoke" && i + 1 < argc) {
            options.desktop_options.smoke = true;
            options.desktop_options.print_to = argv[++i];
        } else {
            std::cerr << "usage: tandoma-window [--browser] [--port N] [--print-to DIR] [--smoke DIR]\n";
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
    GtkWidget* dialog =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), tdm::kProductName);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

// Runs the window's events until `notice` has been drawn once, or is gone; a second at most, so
// that a display that never draws it does not hold the start up.
bool drawn_within_a_second(GtkWidget* const& notice) {
    struct Wait {
        bool drawn = false;
        bool timed_out = false;
    } wait;
    const auto on_draw = +[](GtkWidget*, cairo_t*, gpointer data) {
        static_cast<Wait*>(data)->drawn = true;
        return FALSE;
    };
    const auto on_timeout = +[](gpointer data) {
        static_cast<Wait*>(data)->timed_out = true;
        return G_SOURCE_REMOVE;
    };
    const gulong drawing = g_signal_connect_after(notice, "draw", G_CALLBACK(on_draw), &wait);
    const guint bound = g_timeout_add(1000, on_timeout, &wait);
    while (notice && !wait.drawn && !wait.timed_out) gtk_main_iteration();
    if (!wait.timed_out) g_source_remove(bound);
    if (notice) g_signal_handler_disconnect(notice, drawing);
    // What was drawn has reached the display, not only the program's buffer.
    gdk_display_sync(gdk_display_get_default());
    return wait.drawn;
}

// A small window saying what the launch waits for, while a closing copy finishes its backups or
// while the start applies a staged restore: without it a user who clicked the icon, or restored a
// backup, would see nothing for seconds. The wait begins once the notice is drawn, so that even a
// short one is seen; the log says when it stands and when it goes.
tdm::shell::WaitingNotice waiting_window(bool desktop) {
    if (!desktop) return {};
    static GtkWidget* notice = nullptr;
    return {
        [](const std::string& text) {
            if (!gtk_init_check(nullptr, nullptr)) {
                tdm::log::warn("tdm_lib::shell", "waiting notice not shown: the display cannot be opened");
                return;
            }
            // Not modal: a restore's notice stands over the window until its page has drawn, and a
            // modal one would hold the window's input, and its close, meanwhile.
            notice = gtk_message_dialog_new(nullptr, GtkDialogFlags{}, GTK_MESSAGE_INFO, GTK_BUTTONS_NONE, "%s",
                                            text.c_str());
            gtk_window_set_title(GTK_WINDOW(notice), tdm::kProductName);
            // Closed by the user: the pointer is cleared, and the wait goes on.
            g_signal_connect(notice, "destroy", G_CALLBACK(gtk_widget_destroyed), &notice);
            gtk_widget_show_all(notice);
            const bool drawn = drawn_within_a_second(notice);
            // A restart's old window has stood until now.
            if (drawn) tdm::shell::let_kept_window_go();
            tdm::log::info("tdm_lib::shell",
                           (drawn ? "waiting notice on the screen: " : "waiting notice not yet drawn: ") + text);
        },
        [] {
            while (notice && gtk_events_pending()) gtk_main_iteration();
        },
        [] {
            if (!notice) return;
            tdm::log::info("tdm_lib::shell", "waiting notice taken down");
            gtk_widget_destroy(notice);
            while (gtk_events_pending()) gtk_main_iteration();
        },
    };
}

// The program's own arguments for its restart, with the data folder's handover and the kept
// window's descriptor in place of those an earlier restart gave.
std::vector<std::string> restart_arguments(int argc, char** argv, const tdm::shell::InstanceHandover& folder,
                                           int kept_window) {
    std::vector<std::string> args;
    for (int i = 0; i < argc && argv[i]; ++i) {
        const std::string arg = argv[i];
        if ((arg == tdm::shell::kInstanceOption || arg == tdm::shell::kKeptWindowOption) && i + 1 < argc) {
            ++i;
            continue;
        }
        args.push_back(arg);
    }
    args.emplace_back(tdm::shell::kInstanceOption);
    args.push_back(tdm::shell::instance_option_value(folder));
    if (kept_window >= 0) {
        args.emplace_back(tdm::shell::kKeptWindowOption);
        args.push_back(std::to_string(kept_window));
    }
    return args;
}

}  // namespace

int main(int argc, char** argv) {
    // A reader of standard output that has gone (the launcher, a pipe) must not end the program:
    // writing to it fails instead, and the log goes on in its file.
    std::signal(SIGPIPE, SIG_IGN);
    // Built now, so that a command name given twice stops the program here, before any call.
    tdm::commands::command_table();
    Options options;
    if (!parse_options(argc, argv, options)) return 2;
    bool desktop = !options.browser && has_display();
    // From here a stop ends the start as a close ends, however early it comes; the window holds
    // signals of its own once it runs.
    tdm::shell::TerminationSignals stop_during_start({});

    const auto notice = waiting_window(desktop);
    // Up to the page's first paint something of the program's stands on the screen: a restart's old
    // window until the notice is drawn, the notice until then.
    options.desktop_options.page_drawn = [hide = notice.hide] {
        tdm::shell::let_kept_window_go();
        if (hide) hide();
    };
    // The window answers its first call through its own bridge, which holds nothing back: there the
    // catch-up runs before answering.
    auto started = tdm::shell::start_program(
        [desktop, &options](const std::string& text) {
            options.desktop_options.page_drawn();
            show_fatal(text, desktop);
        },
        desktop ? tdm::StartCatchUp::before_answering : tdm::StartCatchUp::beside_first_answer, notice,
        options.restart);
    if (!started.state) return started.exit_code;
    if (!desktop) return tdm::shell::serve_browser_mode(started, options.browser_options);
    // Made after the state, so the thread is joined before the state is closed on every way out.
    auto periodic = std::make_unique<tdm::shell::PeriodicBackup>(*started.state);
    auto idle = std::make_unique<tdm::shell::IdleWatcher>(*started.state);
    // The whole close, down to the shop closed and the data folder free (or, for a restart, kept for
    // the process that runs next): a restart's window stays on the screen until it is done.
    tdm::shell::InstanceHandover folder;
    bool backed_up = true;
    auto end_program = [&](tdm::shell::DesktopEnd end) {
        idle.reset();
        const auto program_end =
            end == tdm::shell::DesktopEnd::restart ? tdm::shell::ProgramEnd::restart : tdm::shell::ProgramEnd::close;
        backed_up = tdm::shell::close_program(*started.instance, *started.state, *periodic, program_end);
        periodic.reset();
        started.state.reset();
        if (end == tdm::shell::DesktopEnd::restart) folder = started.instance->keep_across_exec();
        started.instance.reset();
    };
    auto ended =
        tdm::shell::run_desktop(*started.state, *started.instance, options.desktop_options, argc, argv, end_program);
    if (ended == tdm::shell::DesktopEnd::restart) {
        tdm::log::info("tdm_lib::shell", "restarting");
        auto again = restart_arguments(argc, argv, folder, tdm::shell::keep_window_across_exec());
        std::vector<char*> args;
        for (auto& arg : again) args.push_back(arg.data());
        args.push_back(nullptr);
        execv("/proc/self/exe", args.data());
        // The staged restore is still applied at the next start.
        tdm::log::error("tdm_lib::shell", std::string("cannot restart: ") + std::strerror(errno));
    }
    // A close whose backup failed is no clean close to whoever started the program.
    return backed_up ? 0 : 1;
}
