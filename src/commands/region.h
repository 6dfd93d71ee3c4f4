// Regional settings commands: regional_settings, save_regional_settings.
#pragma once

#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/result.h"
#include "db/repo/settings.h"
#include "services/app_state.h"

namespace tdm::commands::region_commands {

Result<repo::RegionalSettings> regional_settings(AppState& state);
Result<repo::RegionalSettings> save_regional_settings(AppState& state, const Caller& caller,
                                                      repo::RegionalSettings input);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::region_commands
