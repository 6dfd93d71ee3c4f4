// The starting data of an industry: the reminder-rule defaults and the categories, services,
// wash packages and free services a new shop of that trade starts with. Called by the first-run
// setup and the industry change (inside their transactions) and by the preview of an industry
// change (inside its savepoint, to count what would be added).
//
// Invariants:
//  1. Nothing is ever removed or changed: a name that already exists (ASCII letters compared
//     without case; soft-deleted categories and products do not count) is skipped.
//  2. Profile prices are whole rupees: x100 into paisa in Pakistan, x0 everywhere else.
//  3. Neither operation writes an audit entry; the callers record the counts in theirs.
// REQUIRES: connection locked, inside the caller's write transaction (or its savepoint).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/instant.h"
#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"
#include "services/industries/industries.h"
#include "services/modules.h"

namespace tdm::industries {

// What applying a profile's starting data added (shown after setup or an industry change).
struct DefaultsAdded {
    std::int64_t categories = 0;
    std::int64_t services = 0;
    std::int64_t packages = 0;
    std::int64_t freeServices = 0;
};
TDM_RECORD(DefaultsAdded, categories, services, packages, freeServices)

// Rewrites the service_due, rotation_due, dormant and product_due rules from the profile's
// [reminders] and the modules that will be on; credit_due is never touched.
Result<void> apply_reminder_defaults(db::Db& db, const IndustryProfile& profile, const modules::ModuleSet& on,
                                     const std::string& at);

// Adds what is missing of the profile's starting data. Validation "errors.unknownUnit" before
// anything is written when no unit has the profile's default_unit code. `now` makes the new
// rows' ULIDs; `at` is stored as given.
Result<DefaultsAdded> apply_industry_defaults(db::Db& db, const IndustryProfile& profile, const modules::ModuleSet& on,
                                              Instant now, const std::string& at, std::optional<std::int64_t> user_id);

}  // namespace tdm::industries
