// Regional settings commands: regional_settings, save_regional_settings.
#include "commands/region.h"

#include "commands/command.h"
#include "commands/write.h"
#include "services/industries/regional_settings.h"

namespace tdm::commands::region_commands {

Result<repo::RegionalSettings> regional_settings(AppState& state) {
    auto conn = state.lock_db();
    return repo::load_regional_settings(*conn);
}

Result<repo::RegionalSettings> save_regional_settings(AppState& state, const Caller& caller,
                                                      repo::RegionalSettings input) {
    auto settings = TRY(industries::validate_regional_settings(input));

    // No clock gate and no business date: the region can be set while the clock awaits an admin.
    return run_write(state, caller, WriteGate::none, [&](WriteScope& w) -> Result<repo::RegionalSettings> {
        TRY(industries::save_regional_settings(w.db, settings, caller.user.id, w.at));
        return repo::load_regional_settings(w.db);
    });
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    return {
        bind_command<&regional_settings>("regional_settings", kPublic).reads(),
        bind_command<&save_regional_settings>("save_regional_settings", kAdmin, {"input"})
            .writing({"regionalSettings", "appStatus"}),
    };
}

}  // namespace tdm::commands::region_commands
