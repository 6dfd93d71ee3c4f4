// The shop's regional settings (country, currency and its decimals, formats, time zone, cash
// denominations, tax and document labels): their rules and their saving from the settings
// screen. The first-run setup checks them with the same rules.
#pragma once

#include <cstdint>
#include <string>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/settings.h"

namespace tdm::industries {

// The normalised record (codes trimmed and upper-cased, texts trimmed, denominations sorted
// largest first without repeats), or the first failed rule: "errors.regionalSettings",
// "errors.timezone" or "errors.denominationList".
Result<repo::RegionalSettings> validate_regional_settings(const repo::RegionalSettings& input);

// Stores settings that passed validate_regional_settings and audits "settings_change" of
// "region". REQUIRES: connection locked, inside the caller's write transaction.
Result<void> save_regional_settings(db::Db& db, const repo::RegionalSettings& settings, std::int64_t admin_id,
                                    const std::string& at);

}  // namespace tdm::industries
