// Business profile commands: business_profile, set_module.
#include "commands/profile.h"

#include "services/audit.h"

namespace tdm::commands::profile {

Result<industries::BusinessProfileView> business_profile(AppState& state) {
    auto conn = state.lock_db();
    return industries::build_business_profile_view(*conn);
}

Result<industries::BusinessProfileView> set_module(AppState& state, const Caller& caller, Module module,
                                                   bool enabled) {
    const UserPublic& admin = caller.user;
    const std::string at = instant_text(caller.now);

    // No write gate: module switches work while the clock awaits an admin's confirmation.
    auto conn = state.lock_db();
    auto tx = TRY(db::WriteTx::begin(*conn));
    auto before = TRY(modules::enabled_modules(*conn));
    auto after = modules::toggle_module(before, module, enabled);
    if (after != before) {
        TRY(modules::apply_module_set(*conn, after, at, admin.id));
        TRY(audit::append_audit(*conn, audit::AuditRecord{at, admin.id, enabled ? "module_on" : "module_off",
                                                          "business_profile", std::string(to_text(module)),
                                                          modules::module_set_json(before),
                                                          modules::module_set_json(after), std::nullopt}));
    }
    auto view = TRY(industries::build_business_profile_view(*conn));
    TRY(tx.commit());
    return view;
}

}  // namespace tdm::commands::profile
