// Setup commands: industry_catalog, complete_setup, preview_industry_change,
// apply_industry_change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/result.h"
#include "core/session.h"
#include "db/repo/settings.h"
#include "services/app_state.h"
#include "services/industries/defaults.h"
#include "services/industries/first_run_setup.h"
#include "services/industries/industries.h"
#include "services/industries/industry_change.h"
#include "services/industries/view.h"
#include "services/modules.h"

namespace tdm::commands::setup_commands {

// One card in the setup grid and in Settings -> Business profile.
struct IndustryCard {
    std::string id;
    std::int64_t version = 0;
    std::string group;
    std::string icon;
    industries::PosLayout layout = industries::PosLayout::retail;
    industries::StartScreen startScreen = industries::StartScreen::pos;
    repo::PageSize pageSize = repo::PageSize::a5;
    // On by default (requirements included).
    std::vector<Module> modules;
    std::vector<std::string> categoryNames;
    std::vector<std::string> serviceNames;
    std::vector<std::string> packageNames;
    std::vector<std::string> freeServices;
    std::vector<std::string> productFields;
    std::vector<std::string> customerFields;
};
TDM_RECORD(IndustryCard, id, version, group, icon, layout, startScreen, pageSize, modules, categoryNames, serviceNames,
           packageNames, freeServices, productFields, customerFields)

// A module's rules, so the screens can follow requirements without their own copy. On the wire
// {"id", "requires"}; written by hand because "requires" is a C++ keyword.
struct ModuleInfo {
    Module id = Module::vehicles;
    std::vector<Module> requiredModules;
};
Json wire_write(const ModuleInfo& v);
std::string wire_read(const Json& j, ModuleInfo& out);
inline std::string wire_name(const ModuleInfo*) { return "ModuleInfo"; }
void wire_describe(::tdm::command_catalog::TypeRegistry& r, const ModuleInfo*);

struct IndustryCatalog {
    std::vector<IndustryCard> industries;
    std::vector<ModuleInfo> modules;
};
TDM_RECORD(IndustryCatalog, industries, modules)

using industries::SetupInput;
using industries::SetupInvoiceInput;

struct SetupResult {
    std::int64_t adminUserId = 0;
    // Shown once; resets the admin PIN or password if it is forgotten.
    std::string recoveryCode;
    industries::DefaultsAdded defaultsAdded;
};
TDM_DOCS(SetupResult, "", {"recoveryCode", "Shown once; resets the admin PIN or password if it is forgotten."})
TDM_RECORD(SetupResult, adminUserId, recoveryCode, defaultsAdded)

struct IndustryChangeInput {
    std::string industry;
    std::vector<std::string> modules;
    bool addDefaults = false;
};
TDM_RECORD(IndustryChangeInput, industry, modules, addDefaults)

using industries::IndustryChangePreview;

// No guard and no database: the same answer before and after setup.
Result<IndustryCatalog> industry_catalog();
// No guard: the one command that creates a user without a signed-in admin. Everything is checked
// before the transaction; a shop already set up (or holding any user) is refused with
// AlreadySetUp only after the checks pass.
Result<SetupResult> complete_setup(AppState& state, SetupInput input);
// A dry run inside a savepoint: afterwards the database holds exactly what it held before.
Result<IndustryChangePreview> preview_industry_change(AppState& state, const Caller& caller, std::string industry);
Result<industries::BusinessProfileView> apply_industry_change(AppState& state, const Caller& caller,
                                                              IndustryChangeInput input);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::setup_commands
