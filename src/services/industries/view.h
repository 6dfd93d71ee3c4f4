// What the settings screens show of the business profile: the industry with its applied and
// built-in versions, the 21 module switches with their requirements, and the catalogue counts.
// Built by the business_profile and set_module commands and by the industry change (inside
// their transactions, after their writes); the counts also go into the setup's audit entry.
// REQUIRES: connection locked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"
#include "services/modules.h"

namespace tdm::industries {

// On the wire {"id", "enabled", "requires"}; written by hand because "requires" is a C++ keyword.
struct ModuleState {
    Module id = Module::vehicles;
    bool enabled = false;
    std::vector<Module> requiredModules;
};
Json wire_write(const ModuleState& v);
std::string wire_read(const Json& j, ModuleState& out);
inline std::string wire_name(const ModuleState*) { return "ModuleState"; }
void wire_describe(command_catalog::TypeRegistry& r, const ModuleState*);

// Counts shown on the business-profile and setup screens.
struct CatalogCounts {
    std::int64_t categories = 0;
    std::int64_t products = 0;  // kind 'stock' only
    std::int64_t services = 0;
    std::int64_t packages = 0;
    std::int64_t freeServices = 0;
};
TDM_RECORD(CatalogCounts, categories, products, services, packages, freeServices)

struct BusinessProfileView {
    std::string industry;
    std::int64_t profileVersion = 0;
    // Version of that profile built into this app (newer than profileVersion after an update).
    std::int64_t latestVersion = 0;
    std::vector<ModuleState> modules;  // always 21, in Module order
    CatalogCounts counts;
};
TDM_RECORD(BusinessProfileView, industry, profileVersion, latestVersion, modules, counts)

Result<CatalogCounts> load_catalog_counts(db::Db& db);
Result<BusinessProfileView> build_business_profile_view(db::Db& db);

}  // namespace tdm::industries
