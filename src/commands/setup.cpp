// Setup commands: industry_catalog, complete_setup, preview_industry_change,
// apply_industry_change.
#include "commands/setup.h"

#include "commands/command.h"
#include "commands/printing.h"
#include "commands/write.h"
#include "services/access/secrets.h"
#include "services/industries/industry_change.h"
#include "util/log.h"

namespace tdm::commands::setup_commands {

namespace {

constexpr const char* kSetupTarget = "tdm_lib::commands::setup";

// Flattens a profile into what the grid shows. Categories, services and packages are reduced to
// their names, and the lists are copied because the profile is const and is read again for the
// next catalog.
IndustryCard card_of(const industries::IndustryProfile& p) {
    IndustryCard card;
    card.id = p.id;
    card.version = p.version;
    card.group = p.group;
    card.icon = p.icon;
    card.layout = p.layout;
    card.startScreen = p.start_screen;
    card.pageSize = repo::parse_page_size(p.page_size);
    // The ids go through a module set before they become a list, so the card carries Module values
    // and not the profile's raw ids.
    card.modules = modules::module_list(modules::modules_from_ids(p.modules));
    for (const auto& c : p.categories) card.categoryNames.push_back(c.name);
    for (const auto& s : p.services) card.serviceNames.push_back(s.name);
    for (const auto& k : p.packages) card.packageNames.push_back(k.name);
    card.freeServices = p.free_services;
    card.productFields = p.product_fields;
    card.customerFields = p.customer_fields;
    return card;
}

}  // namespace

// The key "requires" carries requiredModules. wire_read and wire_describe spell the same two keys,
// so a change to one of the three must be made in all.
Json wire_write(const ModuleInfo& v) {
    return Json{{"id", wire::write(v.id)}, {"requires", wire::write(v.requiredModules)}};
}

// Returns the fault as text; an empty string means success. Both keys are checked before either
// value is read, so an object with only "id" gives "missing field `requires`". If reading
// "requires" fails, out.id may already be written, so use out only when the result is empty.
std::string wire_read(const Json& j, ModuleInfo& out) {
    if (!j.is_object()) return wire::invalid_type(j, "struct ModuleInfo");
    for (const char* key : {"id", "requires"}) {
        if (!j.contains(key)) return "missing field `" + std::string(key) + "`";
    }
    auto fault = wire::read(j["id"], out.id);
    if (fault.empty()) fault = wire::read(j["requires"], out.requiredModules);
    return fault;
}

// Module is described first because the two fields refer to it by name. When reserve declines the
// name, the function stops there and adds no second description.
void wire_describe(command_catalog::TypeRegistry& r, const ModuleInfo*) {
    wire::describe<Module>(r);
    if (!r.reserve("ModuleInfo")) return;
    command_catalog::TypeDescription d;
    d.name = "ModuleInfo";
    d.kind = "record";
    d.fields = {{"id", "Module", false, {}}, {"requires", "Module[]", false, {}}};
    r.finish(std::move(d));
}

Result<IndustryCatalog> industry_catalog() {
    IndustryCatalog catalog;
    for (const auto& profile : industries::industry_profiles()) catalog.industries.push_back(card_of(profile));
    for (Module m : modules::all_modules()) catalog.modules.push_back(ModuleInfo{m, modules::module_requires(m)});
    return catalog;
}

// The order matters: check the input, make the hashes, then lock, store and commit. A failed check
// costs no hashing, and any failure before the commit returns without reaching it.
Result<SetupResult> complete_setup(AppState& state, SetupInput input) {
    Instant now = state.now();
    auto checked = TRY(industries::check_setup(input));
    // The costly hashes are made before the connection lock is taken.
    industries::SetupSecrets secrets;
    secrets.adminSecretHash = TRY(access::hash_secret(input.adminSecret));
    // The plain code lives only in this variable and goes out in the result; store_setup is given
    // just its hash.
    std::string recovery_code = access::new_recovery_code();
    secrets.recoveryCodeHash = TRY(access::hash_recovery_code(recovery_code));

    auto conn = state.lock_db();
    auto tx = TRY(db::WriteTx::begin(*conn));
    auto done = TRY(industries::store_setup(*conn, input, checked, secrets, now));
    TRY(tx.commit());
    // Logged after the commit, so a failed setup leaves no such line. It names the industry
    // profile and none of the secrets.
    log::info(kSetupTarget, "setup completed as " + checked.profile->id);
    return SetupResult{done.adminUserId, recovery_code, done.defaultsAdded};
}

Result<IndustryChangePreview> preview_industry_change(AppState& state, const Caller& caller, std::string industry) {
    const auto* profile = TRY(industries::find_industry(industry));
    // No write gate: an industry change works while the clock awaits an admin's confirmation.
    auto conn = state.lock_db();
    // The preview runs against the real tables, so it needs a write transaction although its table
    // entry is marked as a read. The commit below closes that transaction once the dry run has
    // been undone.
    auto tx = TRY(db::WriteTx::begin(*conn));
    auto preview = TRY(industries::preview_industry_change(*conn, *profile, caller.now));
    TRY(tx.commit());
    return preview;
}

Result<industries::BusinessProfileView> apply_industry_change(AppState& state, const Caller& caller,
                                                              IndustryChangeInput input) {
    const UserPublic& admin = caller.user;
    const auto* profile = TRY(industries::find_industry(input.industry));
    // Parsing comes first, so a bad module list is refused before the write starts. Expansion then
    // adds what the chosen modules require: if A requires B and the input lists only A, chosen
    // holds both.
    auto chosen = modules::expand_module_requirements(TRY(modules::parse_module_set(input.modules)));

    // No clock gate, as for the other business-profile settings.
    return run_write(state, caller, WriteGate::none, [&](WriteScope& w) -> Result<industries::BusinessProfileView> {
        TRY(industries::change_industry(w.db, *profile, chosen, input.addDefaults, admin.id, w.now, w.at));
        // Built inside the same write and after the change, so the answer already shows the new
        // industry and modules.
        return industries::build_business_profile_view(w.db);
    });
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    // The first two entries are public because they must work before any user exists.
    // complete_setup names no stale families, while apply_industry_change lists those whose
    // answers depend on the industry or its modules.
    return {
        bind_command<&industry_catalog>("industry_catalog", kPublic).reads(),
        bind_command<&complete_setup>("complete_setup", kPublic, {"input"}).writing({}),
        bind_command<&preview_industry_change>("preview_industry_change", kAdmin, {"industry"}).reads(),
        bind_command<&apply_industry_change>("apply_industry_change", kAdmin, {"input"})
            .writing({"businessProfile", "appStatus", "posContext", "reports", "productLookups", "units"}),
    };
}

}  // namespace tdm::commands::setup_commands
