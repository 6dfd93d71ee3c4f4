/*
 * Works out which modules are on together, and reads and writes that choice as switch rows. The
 * small table in module_requires drives both set operations: expanding pulls in what a member
 * needs, and toggling off drops what can no longer stand, each looping until a pass changes
 * nothing. Text ids enter through module_from_id; parse_module_set refuses an unknown one, while
 * modules_from_ids and enabled_modules skip it. apply_module_set stores the set as given, so a
 * caller wanting a closed set expands it first.
 */
#include "services/modules.h"

#include "db/contracts.h"
#include "db/repo/module_switches.h"

namespace tdm::modules {

namespace {

// Looks at direct requirements only; toggle_module repeats the check after each removal, which is
// how a longer chain would be followed.
bool lacks_requirement(const ModuleSet& set, Module module) {
    for (Module needed : module_requires(module)) {
        if (!set.count(needed)) return true;
    }
    return false;
}

}  // namespace

const std::array<Module, 21>& all_modules() {
    static const std::array<Module, 21> kAll =
        {Module::vehicles,     Module::service_due,   Module::services,    Module::job_cards, Module::tyre_specs,
         Module::part_numbers, Module::wash_packages, Module::loose_units, Module::variants,  Module::batches_expiry,
         Module::serials,      Module::quick_sale,    Module::loyalty,     Module::exchanges, Module::coupons,
         Module::commission,   Module::targets,       Module::credit,      Module::gst,       Module::purchase_orders,
         Module::warehouses};
    return kAll;
}

std::optional<Module> module_from_id(std::string_view id) {
    Module m{};
    if (from_text(id, m)) return m;
    return std::nullopt;
}

std::vector<Module> module_requires(Module module) {
    switch (module) {
        case Module::service_due: return {Module::vehicles};
        case Module::job_cards: return {Module::vehicles, Module::services};
        case Module::wash_packages: return {Module::services};
        default: return {};
    }
}

std::vector<Module> module_list(const ModuleSet& set) { return {set.begin(), set.end()}; }

Json module_set_json(const ModuleSet& set) {
    Json out = Json::array();
    for (Module m : set) out.push_back(to_text(m));
    return out;
}

Result<ModuleSet> parse_module_set(const std::vector<std::string>& ids) {
    ModuleSet set;
    for (const auto& id : ids) {
        auto m = module_from_id(id);
        if (!m) return AppError::validation("errors.unknownModule");
        set.insert(*m);
    }
    return set;
}

ModuleSet modules_from_ids(const std::vector<std::string>& ids) {
    ModuleSet set;
    for (const auto& id : ids) {
        if (auto m = module_from_id(id)) set.insert(*m);
    }
    return expand_module_requirements(set);
}

ModuleSet expand_module_requirements(const ModuleSet& set) {
    ModuleSet out = set;
    // Each pass adds what it found missing and then looks again, because an added module may have
    // needs of its own. From {job_cards} the first pass adds vehicles and services; the second
    // finds nothing missing and returns.
    while (true) {
        ModuleSet missing;
        for (Module m : out) {
            for (Module needed : module_requires(m)) {
                if (!out.count(needed)) missing.insert(needed);
            }
        }
        if (missing.empty()) return out;
        out.insert(missing.begin(), missing.end());
    }
}

ModuleSet toggle_module(const ModuleSet& set, Module module, bool on) {
    ModuleSet out = set;
    if (on) {
        out.insert(module);
        return expand_module_requirements(out);
    }
    out.erase(module);
    while (true) {
        // Collected first and erased after the loop, since erasing the current element of a
        // std::set invalidates the iterator the loop stands on. Switching services off takes
        // job_cards and wash_packages with it in one pass.
        ModuleSet broken;
        for (Module m : out) {
            if (lacks_requirement(out, m)) broken.insert(m);
        }
        if (broken.empty()) return out;
        for (Module m : broken) out.erase(m);
    }
}

Result<bool> is_module_on(db::Db& db, Module module) {
    TDM_REQUIRES_LOCK(db);
    auto on = TRY(repo::module_switch(db, to_text(module)));
    // A module with no stored value counts as off.
    return on.value_or(0) != 0;
}

Result<void> require_module(db::Db& db, Module module) {
    TDM_REQUIRES_LOCK(db);
    if (!TRY(is_module_on(db, module))) return AppError(ErrorKind::ModuleOff);
    return {};
}

Result<ModuleSet> enabled_modules(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    ModuleSet set;
    for (const auto& id : TRY(repo::enabled_module_ids(db))) {
        if (auto m = module_from_id(id)) set.insert(*m);
    }
    return set;
}

Result<void> apply_module_set(db::Db& db, const ModuleSet& set, const std::string& at, std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    for (Module m : all_modules()) {
        TRY(repo::save_module_switch(db, to_text(m), set.count(m) > 0, at, user_id));
    }
    return {};
}

}  // namespace tdm::modules
