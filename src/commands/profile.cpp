// Business profile commands: business_profile, set_module.
#include "commands/profile.h"

#include "commands/command.h"
#include "commands/write.h"
#include "services/industries/module_switch.h"

namespace tdm::commands::profile_commands {

Result<industries::BusinessProfileView> business_profile(AppState& state) {
    auto conn = state.lock_db();
    return industries::build_business_profile_view(*conn);
}

Result<industries::BusinessProfileView> set_module(AppState& state, const Caller& caller, Module module, bool enabled) {
    // No clock gate: module switches work while the clock awaits an admin's confirmation.
    return run_write(state, caller, WriteGate::none, [&](WriteScope& w) -> Result<industries::BusinessProfileView> {
        TRY(industries::switch_module(w.db, module, enabled, caller.user.id, w.at));
        return industries::build_business_profile_view(w.db);
    });
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    return {
        bind_command<&business_profile>("business_profile", kAdmin).reads(),
        bind_command<&set_module>("set_module", kAdmin, {"module", "enabled"})
            .writing({"businessProfile", "appStatus", "posContext", "reports"}),
    };
}

}  // namespace tdm::commands::profile_commands
