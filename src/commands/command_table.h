// The one command table and its lookup.
#pragma once

#include <string_view>
#include <unordered_map>
#include <vector>

#include "commands/command.h"

namespace tdm::commands {

// Built once, by the start-up of the program and of the command runner; a duplicate name stops
// them there, before any call.
const std::vector<CommandEntry>& command_table();
// Throws std::logic_error naming the first name that appears twice.
void check_command_names(const std::vector<CommandEntry>& entries);

// Exact match: same length, same bytes; nothing is trimmed or folded.
const CommandEntry* find_command(std::string_view name);

}  // namespace tdm::commands
