// tandoma-browser: browser mode alone. tandoma hands browser mode to it (`tandoma --browser`, or a
// start without a display) because tandoma itself is linked with GTK and WebKit, whose libraries
// alone keep some 40 MB resident once loaded although browser mode never uses them. It takes
// tandoma's arguments; those of the window (--print-to, --smoke) mean nothing here.
//
//   tandoma-browser [--browser] [--port N] [--print-to DIR] [--smoke DIR]
#include <cstdlib>
#include <iostream>
#include <string>

#include "commands/command_table.h"
#include "shell/program_start.h"

int main(int argc, char** argv) {
    // Built now, so that a command name given twice stops the program here, before any call.
    tdm::commands::command_table();
    tdm::shell::BrowserOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--browser") continue;
        if (arg == "--port" && i + 1 < argc) {
            options.port = std::atoi(argv[++i]);
        } else if ((arg == "--print-to" || arg == "--smoke") && i + 1 < argc) {
            ++i;
        } else {
            std::cerr << "usage: tandoma-browser [--browser] [--port N] [--print-to DIR] [--smoke DIR]\n";
            return 2;
        }
    }
    // The shop's catch-up runs beside the first answer; the server holds every other command back
    // until it has ended (serve_browser_mode).
    auto started = tdm::shell::start_program([](const std::string& text) { std::cerr << text << "\n"; },
                                             tdm::StartCatchUp::beside_first_answer);
    if (!started.state) return started.exit_code;
    return tdm::shell::serve_browser_mode(started, options);
}
