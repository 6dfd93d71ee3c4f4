// Business profile commands: business_profile, set_module.
#include "commands/profile.h"

#include "commands/write.h"
#include "services/audit.h"

namespace tdm::commands::profile {

Result<industries::BusinessProfileView> business_profile(AppState& state) {
    auto conn = state.lock_db();
    return industries::build_business_profile_view(*conn);
}

Result<industries::BusinessProfileView> set_module(AppState& state, const Caller& caller, Module module,
                                                   bool enabled) {
    const UserPublic& admin = caller.user;

    // No clock gate: module switches work while the clock awaits an admin's confirmation.
    return run_write(state, caller, WriteGate::none, [&](WriteScope& w) -> Result<industries::BusinessProfileView> {
        auto before = TRY(modules::enabled_modules(w.db));
        auto after = modules::toggle_module(before, module, enabled);
        if (after != before) {
            TRY(modules::apply_module_set(w.db, after, w.at, admin.id));
            TRY(audit::append_audit(w.db, audit::AuditRecord{w.at, admin.id, enabled ? "module_on" : "module_off",
                                                             "business_profile", std::string(to_text(module)),
                                                             modules::module_set_json(before),
                                                             modules::module_set_json(after), std::nullopt}));
        }
        return industries::build_business_profile_view(w.db);
    });
}

}  // namespace tdm::commands::profile
