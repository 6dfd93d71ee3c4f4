#include "commands/dispatcher.h"

#include <exception>

#include "commands/command_table.h"
#include "util/log.h"

namespace tdm::commands {

namespace {

Reply internal_fault(std::string_view name, std::string_view what) {
    return failed(AppError::internal("command " + std::string(name) + " failed: " + std::string(what)));
}

}  // namespace

Reply invoke_dispatcher(AppState* state, std::string_view name, const Json& args) {
    // Nothing thrown may end the program: a fault of the program's own code is answered as
    // internal so the page never hangs.
    try {
        const CommandEntry* entry = find_command(name);
        if (!entry) return refused("Command " + std::string(name) + " not found");
        return entry->run(state, args);
    } catch (const std::exception& e) {
        return internal_fault(name, e.what());
    } catch (...) {
        return internal_fault(name, "unknown exception");
    }
}

}  // namespace tdm::commands
