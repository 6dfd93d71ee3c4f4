// Shop administration commands: shop_profile, save_shop_profile.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/image.h"
#include "core/result.h"
#include "db/repo/settings.h"
#include "services/app_state.h"

namespace tdm::commands::admin_commands {

// Profile, logo and idle lock are checked together before the write begins, so one bad value keeps
// all three from being saved.
struct ShopProfileInput {
    repo::ShopProfile profile;
    ImageChange logo;
    std::int64_t idleLockMinutes = 15;
};
TDM_RECORD(ShopProfileInput, profile, logo, idleLockMinutes)

struct ShopProfileView {
    repo::ShopProfile profile;
    // Empty when there is no logo to show. The view carries the picture itself, whereas the input
    // carries an ImageChange.
    std::optional<std::string> logoDataUrl;
    // The 15 is only a starting value; load_view replaces it with the stored setting.
    std::int64_t idleLockMinutes = 15;
};
TDM_RECORD(ShopProfileView, profile, logoDataUrl, idleLockMinutes)

Result<ShopProfileView> shop_profile(AppState& state);
Result<ShopProfileView> save_shop_profile(AppState& state, const Caller& caller, ShopProfileInput input);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::admin_commands
