// A shop's change of industry from the business-profile settings: the new profile and modules,
// the reminders they bring and, when asked, the new industry's starting data (never removed).
#pragma once

#include <cstdint>
#include <string>

#include "core/instant.h"
#include "core/result.h"
#include "db/connection.h"
#include "services/industries/industries.h"
#include "services/modules.h"

namespace tdm::industries {

// Stores the change and audits "industry_change" of the business profile, with the industry,
// modules and version before and after and the defaults added.
// REQUIRES: connection locked, inside the caller's write transaction.
Result<void> change_industry(db::Db& db, const IndustryProfile& profile, const modules::ModuleSet& chosen,
                             bool add_defaults, std::int64_t admin_id, Instant now, const std::string& at);

}  // namespace tdm::industries
