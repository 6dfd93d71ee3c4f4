// The one command table and its lookup.
#pragma once

#include <string_view>
#include <unordered_map>
#include <vector>

#include "commands/command.h"

namespace tdm::commands {

// Built once; a duplicate name stops the program at start-up.
const std::vector<CommandEntry>& command_table();

// Exact match: same length, same bytes; nothing is trimmed or folded.
const CommandEntry* find_command(std::string_view name);

}  // namespace tdm::commands
