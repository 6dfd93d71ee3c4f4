// The one entry of the native core: a named command with its JSON arguments in, a reply out.
// The shell runs each call on a worker thread of its own; the dispatcher never waits for
// anything but the locks of the application state that the command itself takes.
#pragma once

#include <string_view>

#include "commands/command.h"

namespace tdm::commands {

// `state` may be null (before start-up has finished); only the two commands that take no state
// can then run. An unknown name is refused with "Command {name} not found".
Reply invoke_dispatcher(AppState* state, std::string_view name, const Json& args);

}  // namespace tdm::commands
