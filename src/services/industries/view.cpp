/*
 * Builds the read-only picture of the shop's business profile and defines how a module's state
 * travels as JSON. The view joins the stored profile, the built-in profile of the same id, the
 * state of the modules and the live catalogue counts. The caller must already hold the connection
 * lock for all of these reads.
 */
#include "services/industries/view.h"

#include "db/contracts.h"
#include "db/repo/catalog/catalog_counts.h"
#include "services/industries/industries.h"

namespace tdm::industries {

// The JSON key is "requires", a reserved word in C++20, while the field is requiredModules. The
// keys here must match those in wire_read and wire_describe.
Json wire_write(const ModuleState& v) {
    return Json{{"id", wire::write(v.id)}, {"enabled", v.enabled}, {"requires", wire::write(v.requiredModules)}};
}

std::string wire_read(const Json& j, ModuleState& out) {
    if (!j.is_object()) return wire::invalid_type(j, "struct ModuleState");
    // All three keys are looked for before any value is read, so a missing field is reported ahead
    // of a wrong type. An empty text means success.
    for (const char* key : {"id", "enabled", "requires"}) {
        if (!j.contains(key)) return "missing field `" + std::string(key) + "`";
    }
    auto fault = wire::read(j["id"], out.id);
    if (fault.empty()) fault = wire::read(j["enabled"], out.enabled);
    if (fault.empty()) fault = wire::read(j["requires"], out.requiredModules);
    return fault;
}

void wire_describe(command_catalog::TypeRegistry& r, const ModuleState*) {
    // Module is described first because the fields below refer to it by name.
    wire::describe<Module>(r);
    if (!r.reserve("ModuleState")) return;
    command_catalog::TypeDescription d;
    d.name = "ModuleState";
    d.kind = "record";
    d.fields = {{"id", "Module", false, {}}, {"enabled", "bool", false, {}}, {"requires", "Module[]", false, {}}};
    r.finish(std::move(d));
}

Result<CatalogCounts> load_catalog_counts(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    CatalogCounts c;
    c.categories = TRY(repo::count_live_categories(db));
    c.products = TRY(repo::count_live_stock_products(db));
    c.services = TRY(repo::count_live_service_products(db));
    c.packages = TRY(repo::count_live_package_products(db));
    c.freeServices = TRY(repo::count_active_free_services(db));
    return c;
}

Result<BusinessProfileView> build_business_profile_view(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto profile = TRY(modules::load_business_profile(db));
    auto on = TRY(modules::enabled_modules(db));
    BusinessProfileView view;
    view.industry = profile.industry;
    // A failed lookup does not fail the view; latestVersion just keeps its initial value.
    view.profileVersion = profile.profileVersion;
    // An industry that no built-in profile has (the empty one before setup) has no latest version.
    if (auto found = find_industry(profile.industry)) view.latestVersion = (*found)->version;
    // Goes through all modules rather than the enabled ones, so those switched off are listed too,
    // with enabled false.
    for (Module m : modules::all_modules()) {
        view.modules.push_back(ModuleState{m, on.count(m) > 0, modules::module_requires(m)});
    }
    view.counts = TRY(load_catalog_counts(db));
    return view;
}

}  // namespace tdm::industries
