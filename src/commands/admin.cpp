// Shop administration commands: shop_profile, save_shop_profile.
#include "commands/admin.h"

#include "commands/command.h"
#include "commands/write.h"
#include "services/industries/shop_profile.h"

namespace tdm::commands::admin_commands {

namespace {

Result<ShopProfileView> load_view(db::Db& db) {
    ShopProfileView view;
    view.profile = TRY(repo::load_shop_profile(db));
    view.logoDataUrl = TRY(repo::load_shop_logo_data_url(db));
    view.idleLockMinutes = TRY(repo::read_setting_int(db, "idle_lock_minutes"));
    return view;
}

}  // namespace

Result<ShopProfileView> shop_profile(AppState& state) {
    auto conn = state.lock_db();
    return load_view(*conn);
}

Result<ShopProfileView> save_shop_profile(AppState& state, const Caller& caller, ShopProfileInput input) {
    auto checked = TRY(industries::check_shop_profile(input.profile, input.idleLockMinutes, input.logo));

    // No clock gate: the profile can be saved while the clock awaits an admin's confirmation.
    return run_write(state, caller, WriteGate::none, [&](WriteScope& w) -> Result<ShopProfileView> {
        TRY(industries::save_shop_profile(w.db, std::move(checked), caller.user.id, w.at));
        return load_view(w.db);
    });
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    return {
        bind_command<&shop_profile>("shop_profile", kSession).reads(),
        bind_command<&save_shop_profile>("save_shop_profile", kAdmin, {"input"})
            .writing({"shopProfile", "appStatus", "posContext"}),
    };
}

}  // namespace tdm::commands::admin_commands
