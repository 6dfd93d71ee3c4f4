// tdm-script: the command runner for tests and scripted checks.
//
//   tdm-script --data DIR      reads JSON lines from standard input:
//     {"cmd": NAME, "args": {...}}          -> {"ok": RESULT} | {"err": {...}} | {"refused": TEXT}
//     {"clock": "2026-10-09T08:15:00.000Z"} -> freezes the clock there; {"ok": null}
//     # comment                             -> skipped, no answer
//   tdm-script --catalog       prints the command and record catalogue, with the shell's own calls, as JSON.
//
// The application state is opened when the first command line arrives, so a clock line before it
// governs the start-up too. No thread runs beside the lines, so that start takes a backup that fell
// due and checks and names it, with any copy an earlier run left unchecked, before the first answer. One session lives
// across lines, as in the running program. The data folder is held from the start to the end (see
// shell/data_folder_lock.h): a folder in use by the program or another script is refused with a message on standard
// error and exit code 1.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "commands/command_table.h"
#include "commands/dispatcher.h"
#include "shell/data_folder_lock.h"
#include "shell/shell_call_catalog.h"
#include "startup/open_shop.h"
#include "util/json.h"
#include "util/log.h"

namespace {

void answer(const tdm::Json& line) {
    std::string text = tdm::to_answer_text(line);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int run_lines(const std::filesystem::path& data_dir) {
    auto lock = tdm::shell::DataFolderLock::take(data_dir);
    if (!lock) {
        std::cerr << tdm::shell::DataFolderLock::busy_text(data_dir) << "\n";
        return 1;
    }
    tdm::log::init(data_dir / "logs", /*console=*/false);
    tdm::Clock clock;
    std::unique_ptr<tdm::AppState> state;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.empty() || line[0] == '#') continue;
        auto parsed = tdm::parse_json_strict(line);
        if (!parsed.value || !parsed.value->is_object()) {
            answer(tdm::Json{{"refused", "not a JSON object: " + parsed.error}});
            continue;
        }
        tdm::Json& request = *parsed.value;
        if (request.contains("clock")) {
            auto at =
                request["clock"].is_string() ? tdm::parse_instant(request["clock"].get<std::string>()) : std::nullopt;
            if (!at) {
                answer(tdm::Json{{"refused", "clock needs an instant like 2026-10-09T08:15:00.000Z"}});
                continue;
            }
            clock.freeze(*at);
            answer(tdm::Json{{"ok", nullptr}});
            continue;
        }
        if (!request.contains("cmd") || !request["cmd"].is_string()) {
            answer(tdm::Json{{"refused", "a line needs \"cmd\" or \"clock\""}});
            continue;
        }
        if (!state) {
            auto opened = tdm::init_app_state(data_dir, tdm::kAppVersion, clock);
            if (!opened) {
                tdm::log_fatal_start(opened.error());
                answer(tdm::Json{{"fatal", opened.error().display()}});
                return 1;
            }
            state = std::move(*opened);
        }
        tdm::Json args = request.contains("args") ? std::move(request["args"]) : tdm::Json::object();
        auto reply = tdm::commands::invoke_dispatcher(state.get(), request["cmd"].get<std::string>(), args);
        switch (reply.outcome) {
            case tdm::commands::Outcome::ok: answer(tdm::Json{{"ok", std::move(reply.body)}}); break;
            case tdm::commands::Outcome::error: answer(tdm::Json{{"err", std::move(reply.body)}}); break;
            case tdm::commands::Outcome::refused: answer(tdm::Json{{"refused", std::move(reply.body)}}); break;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A reader of standard output that has gone (the launcher, a pipe) must not end the program:
    // writing to it fails instead, and the log goes on in its file.
    std::signal(SIGPIPE, SIG_IGN);
    // Built now, so that a command name given twice stops the runner here, before any call.
    tdm::commands::command_table();
    std::string arg1 = argc > 1 ? argv[1] : "";
    if (arg1 == "--catalog" && argc == 2) {
        std::cout << tdm::shell::describe_catalog().dump(2) << "\n";
        return 0;
    }
    if (arg1 == "--data" && argc == 3) return run_lines(argv[2]);
    std::cerr << "usage: tdm-script --data DIR | --catalog\n";
    return 2;
}
