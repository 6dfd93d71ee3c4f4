// The 21 module switches of the business profile, the requirements between them, and the
// business-profile row (industry and profile version).
//
// Switching a module off hides its screens and makes its operations refuse with ModuleOff; it
// never deletes data. Called by nearly every command (is_module_on, require_module) and by the
// setup, the industry change and the switch command (the set operations and the writers).
//
// Invariants:
//  1. A ModuleSet iterates in Module order and holds each module once.
//  2. The writers of this file always write all 21 rows; a row keeps its updated_at and
//     updated_by when its enabled value does not change.
//  3. The set operations never fail; only the database operations do.
// REQUIRES (database operations): connection locked; writes run in the caller's transaction.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/business_profile.h"
#include "util/json.h"

namespace tdm {

enum class Module {
    vehicles,
    service_due,
    services,
    job_cards,
    tyre_specs,
    part_numbers,
    wash_packages,
    loose_units,
    variants,
    batches_expiry,
    serials,
    quick_sale,
    loyalty,
    exchanges,
    coupons,
    commission,
    targets,
    credit,
    gst,
    purchase_orders,
    warehouses,
};
TDM_ENUM(Module, vehicles, service_due, services, job_cards, tyre_specs, part_numbers, wash_packages, loose_units,
         variants, batches_expiry, serials, quick_sale, loyalty, exchanges, coupons, commission, targets, credit, gst,
         purchase_orders, warehouses)

namespace modules {

using ModuleSet = std::set<Module>;

// The 21 modules in Module order.
const std::array<Module, 21>& all_modules();
// The module whose id equals the text exactly (case-sensitive, no trimming), or none.
std::optional<Module> module_from_id(std::string_view id);
// The modules it requires, in table order (empty for 18 of the 21).
std::vector<Module> module_requires(Module module);

// The set as a list and as its JSON array of ids, both in Module order.
std::vector<Module> module_list(const ModuleSet& set);
Json module_set_json(const ModuleSet& set);

// Validation "errors.unknownModule" at the first text that is no module id. Adds no
// requirement.
Result<ModuleSet> parse_module_set(const std::vector<std::string>& ids);
// The closed set of the texts that are module ids; other texts are skipped.
ModuleSet modules_from_ids(const std::vector<std::string>& ids);
// The set plus everything its members require, repeatedly.
ModuleSet expand_module_requirements(const ModuleSet& set);
// On: add and close. Off: remove, then remove every member missing a requirement, repeatedly.
ModuleSet toggle_module(const ModuleSet& set, Module module, bool on);

Result<bool> is_module_on(db::Db& db, Module module);
// ModuleOff when the module is switched off.
Result<void> require_module(db::Db& db, Module module);
// The modules that are on; stored ids that name no module are skipped.
Result<ModuleSet> enabled_modules(db::Db& db);
// Writes all 21 rows: enabled for the members, off for the rest.
Result<void> apply_module_set(db::Db& db, const ModuleSet& set, const std::string& at, std::int64_t user_id);

// The industry row beside the switches, read and written by the setup, the industry change and
// the status and support screens under these names.
using repo::BusinessProfile;
using repo::load_business_profile;
using repo::update_business_profile;

}  // namespace modules
}  // namespace tdm
