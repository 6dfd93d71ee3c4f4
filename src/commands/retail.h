// Retail extras: retail_settings, save_retail_settings, list_coupons, save_coupon, delete_coupon.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/result.h"
#include "core/wire.h"
#include "db/repo/invoice/coupons.h"
#include "db/repo/settings.h"
#include "services/app_state.h"

namespace tdm::commands::retail_commands {

Result<repo::RetailSettings> retail_settings(AppState& state);
// Replaces all nine settings after checking each; answers them as stored.
Result<repo::RetailSettings> save_retail_settings(AppState& state, const Caller& caller, repo::RetailSettings settings);

// Live coupons, newest first, at most 500; `q` searches the code.
Result<std::vector<repo::CouponView>> list_coupons(AppState& state, std::string q, bool includeInactive);
// Creates a coupon (`id` absent) or replaces every editable member of a live one.
Result<repo::CouponView> save_coupon(AppState& state, const Caller& caller, std::optional<std::int64_t> id,
                                     repo::CouponData data);
Result<wire::Unit> delete_coupon(AppState& state, const Caller& caller, std::int64_t id, std::string reason);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::retail_commands
