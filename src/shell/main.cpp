// The program's entry: resolve the folders, start the log, open the shop database, then serve the
// page. A database that cannot be opened ends the program with exit code 1 and touches no file.
//
//   tandoma [--browser] [--port N]
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "lib.h"
#include "log.h"
#include "shell/browser_server.h"

namespace {

struct Options {
    tdm::shell::BrowserOptions browser;
};

bool parse_options(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--browser") continue;
        if (arg == "--port" && i + 1 < argc) {
            options.browser.port = std::atoi(argv[++i]);
            continue;
        }
        std::cerr << "usage: tandoma [--browser] [--port N]\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse_options(argc, argv, options)) return 2;

    auto folders = tdm::resolve_folders();
    if (!folders) {
        std::cerr << "error while building Tandoma: " << folders.error().display() << "\n";
        return 1;
    }
    tdm::log::init(folders->log_dir);

    static tdm::Clock clock;
    auto state = tdm::init_app_state(folders->data_dir, tdm::kAppVersion, clock);
    if (!state) {
        tdm::log_fatal_start(state.error());
        std::cerr << tdm::fatal_message(folders->data_dir / tdm::kDatabaseFileName) << "\n";
        return 1;
    }
    return tdm::shell::run_browser_mode(**state, options.browser, [](const std::string& address) {
        std::printf("Tandoma is running in browser mode: open %s\n", address.c_str());
        std::fflush(stdout);
    });
}
