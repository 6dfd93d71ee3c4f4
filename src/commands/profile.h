// Business profile commands: business_profile, set_module.
#pragma once

#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/result.h"
#include "services/app_state.h"
#include "services/industries/view.h"
#include "services/modules.h"

namespace tdm::commands::profile_commands {

Result<industries::BusinessProfileView> business_profile(AppState& state);
// Switching on adds what the module requires; switching off takes along every module that
// requires it. A switch that changes nothing writes nothing and audits nothing.
Result<industries::BusinessProfileView> set_module(AppState& state, const Caller& caller, Module module, bool enabled);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::profile_commands
