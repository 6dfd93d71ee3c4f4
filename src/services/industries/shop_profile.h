// The shop's own details as printed on its documents, its logo and the idle-lock minutes: their
// checks and their saving from the settings screen. The first-run setup checks the details with
// the same rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/image.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/settings.h"

namespace tdm::industries {

// Every field trimmed, or the first failure in field order: "errors.shopNameRequired" (name
// empty or over 80 characters) or "errors.tooLong".
Result<repo::ShopProfile> validate_shop_profile(const repo::ShopProfile& profile);

// A change of the settings screen that passed its checks.
struct CheckedShopProfile {
    repo::ShopProfile profile;
    std::int64_t idleLockMinutes = 0;
    ImageChange::Kind logoChange = ImageChange::Kind::keep;
    std::optional<Image> logo;  // the new picture when the change sets one
};

// In this order: the details (validate_shop_profile), the idle-lock minutes (1 to 240,
// "errors.idleLock"), then a new logo's picture.
Result<CheckedShopProfile> check_shop_profile(const repo::ShopProfile& profile, std::int64_t idle_lock_minutes,
                                              const ImageChange& logo);

// Stores the change and audits "settings_change" of "shop_profile", with what happened to the
// logo but never its bytes. No clock gate: the caller runs it while the clock awaits an admin.
// REQUIRES: connection locked, inside the caller's write transaction.
Result<void> save_shop_profile(db::Db& db, CheckedShopProfile change, std::int64_t admin_id, const std::string& at);

}  // namespace tdm::industries
