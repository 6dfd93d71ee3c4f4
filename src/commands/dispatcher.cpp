#include "commands/dispatcher.h"

#include <exception>

#include "commands/command_table.h"
#include "log.h"

namespace tdm::commands {

Reply invoke_dispatcher(AppState* state, std::string_view name, const Json& args) {
    const CommandEntry* entry = find_command(name);
    if (!entry) return refused("Command " + std::string(name) + " not found");
    try {
        return entry->run(state, args);
    } catch (const std::exception& e) {
        // A fault of the program's own code: answered as internal so the page never hangs.
        return failed(AppError::internal("command " + entry->name + " failed: " + e.what()));
    }
}

}  // namespace tdm::commands
