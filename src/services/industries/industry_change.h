// A shop's change of industry from the business-profile settings: the new profile and modules,
// the reminders they bring and, when asked, the new industry's starting data (never removed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/instant.h"
#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"
#include "services/industries/defaults.h"
#include "services/industries/industries.h"
#include "services/modules.h"

namespace tdm::industries {

struct IndustryChangePreview {
    std::string from;
    std::string to;
    // The new industry's default modules (requirements included); the admin can adjust.
    std::vector<Module> modules;
    std::vector<Module> modulesAdded;
    std::vector<Module> modulesRemoved;
    // Defaults that would be added if "add starting data" is chosen (never removed).
    industries::DefaultsAdded defaultsToAdd;
};
TDM_DOCS(IndustryChangePreview, "",
         {"modules", "The new industry's default modules (requirements included); the admin can adjust."},
         {"defaultsToAdd", "Defaults that would be added if \"add starting data\" is chosen (never removed)."})
TDM_RECORD(IndustryChangePreview, from, to, modules, modulesAdded, modulesRemoved, defaultsToAdd)

// What changing to `profile` would do: its modules against the enabled ones, and the starting
// data it would add, counted by adding it and rolling it back.
// REQUIRES: connection locked, inside the caller's write transaction.
Result<IndustryChangePreview> preview_industry_change(db::Db& db, const IndustryProfile& profile, Instant now);

// Stores the change and audits "industry_change" of the business profile, with the industry,
// modules and version before and after and the defaults added.
// REQUIRES: connection locked, inside the caller's write transaction.
Result<void> change_industry(db::Db& db, const IndustryProfile& profile, const modules::ModuleSet& chosen,
                             bool add_defaults, std::int64_t admin_id, Instant now, const std::string& at);

}  // namespace tdm::industries
