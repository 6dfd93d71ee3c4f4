// Regional settings commands: regional_settings, save_regional_settings.
//
// validate_regional_settings is also the region check of the first-run setup.
#pragma once

#include "commands/guard.h"
#include "db/repo/settings.h"
#include "core/result.h"
#include "services/app_state.h"

namespace tdm::commands::region {

// The normalised record (codes trimmed and upper-cased, texts trimmed, denominations sorted
// largest first without repeats), or the first failed rule: "errors.regionalSettings",
// "errors.timezone" or "errors.denominationList".
Result<repo::RegionalSettings> validate_regional_settings(const repo::RegionalSettings& input);

Result<repo::RegionalSettings> regional_settings(AppState& state);
Result<repo::RegionalSettings> save_regional_settings(AppState& state, const Caller& caller,
                                                      repo::RegionalSettings input);

}  // namespace tdm::commands::region
