// tandoma: the program users start. It is linked without GTK and WebKit, whose libraries take a
// quarter of a second to load and keep some 40 MB resident although browser mode never uses them:
// it runs browser mode itself (`--browser`, or a start without a display) and hands the window to
// tandoma-window beside it with execv, its arguments and all (--print-to and --smoke are the
// window's).
//
//   tandoma [--browser] [--port N] [--print-to DIR] [--smoke DIR]
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "commands/command_table.h"
#include "shell/browser_restart.h"
#include "shell/program_start.h"
#include "shell/termination_signals.h"

namespace {

bool has_display() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// Answers only when the window program cannot be started.
void hand_to_window_program(char** argv) {
    std::error_code ec;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "tandoma-window";
    if (!ec) execv(program.c_str(), argv);
    std::cerr << "cannot start " << program.string() << ": " << std::strerror(errno) << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    // A reader of standard output that has gone (the launcher, a pipe) must not end the program:
    // writing to it fails instead, and the log goes on in its file.
    std::signal(SIGPIPE, SIG_IGN);
    // Built now, so that a command name given twice stops the program here, before any call.
    tdm::commands::command_table();
    bool browser = false;
    tdm::shell::BrowserOptions options;
    tdm::shell::RestartArguments restart;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--browser") {
            browser = true;
        } else if (arg == "--port" && i + 1 < argc) {
            options.port = std::atoi(argv[++i]);
        } else if (arg == tdm::shell::kHandoverOption && i + 1 < argc) {
            // Only a restart passes it, always with --browser (browser_restart.h).
            restart.browser_pipe = std::atoi(argv[++i]);
        } else if (arg == tdm::shell::kInstanceOption && i + 1 < argc) {
            restart.instance = tdm::shell::read_instance_option(argv[++i]);  // a restart's, too
        } else if ((arg == "--print-to" || arg == "--smoke") && i + 1 < argc) {
            ++i;
        } else {
            std::cerr << "usage: tandoma [--browser] [--port N] [--print-to DIR] [--smoke DIR]\n";
            return 2;
        }
    }
    if (!browser && has_display()) {
        hand_to_window_program(argv);
        return 1;
    }
    // From here a stop ends the start as a close ends, however early it comes.
    tdm::shell::TerminationSignals stop_during_start({});
    // The shop's catch-up runs beside the first answer; the server holds every other command back
    // until it has ended (serve_browser_mode).
    auto started = tdm::shell::start_program([](const std::string& text) { std::cerr << text << "\n"; },
                                             tdm::StartCatchUp::beside_first_answer, {}, restart);
    if (!started.state) return started.exit_code;
    return tdm::shell::serve_browser_mode(started, options);
}
