// The retail settings (returns policy, weighing-scale labels, loyalty points) as the admin saves
// them, with the bounds each one keeps.
#pragma once

#include <cstdint>
#include <string>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/settings.h"

namespace tdm::invoice {

// The settings with the scale prefix trimmed; "errors.retailSettings" when any is out of its bounds.
Result<repo::RetailSettings> checked_retail_settings(repo::RetailSettings settings);

struct RetailSettingsChange {
    repo::RetailSettings before;
    repo::RetailSettings after;  // as stored
};
// Replaces all nine settings with one "retail_settings" audit entry. REQUIRES: connection locked,
// inside the caller's write transaction; `settings` from checked_retail_settings.
Result<RetailSettingsChange> save_retail_settings(db::Db& db, const repo::RetailSettings& settings,
                                                  const std::string& now_text, std::int64_t user_id);

}  // namespace tdm::invoice
