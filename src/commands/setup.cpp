// Setup commands: industry_catalog, complete_setup, preview_industry_change,
// apply_industry_change.
#include "commands/setup.h"

#include "commands/admin.h"
#include "commands/printing.h"
#include "commands/region.h"
#include "commands/write.h"
#include "core/image.h"
#include "core/text_checks.h"
#include "db/repo/catalog/lookups.h"
#include "db/repo/access/users.h"
#include "util/log.h"
#include "services/audit.h"
#include "services/access/secrets.h"
#include "util/text.h"
#include "util/ulid.h"

namespace tdm::commands::setup {

namespace {

constexpr const char* kSetupTarget = "tdm_lib::commands::setup";
constexpr std::int64_t kMaxRateBp = 10000;

IndustryCard card_of(const industries::IndustryProfile& p) {
    IndustryCard card;
    card.id = p.id;
    card.version = p.version;
    card.group = p.group;
    card.icon = p.icon;
    card.layout = p.layout;
    card.startScreen = p.start_screen;
    card.pageSize = repo::parse_page_size(p.page_size);
    card.modules = modules::module_list(modules::modules_from_ids(p.modules));
    for (const auto& c : p.categories) card.categoryNames.push_back(c.name);
    for (const auto& s : p.services) card.serviceNames.push_back(s.name);
    for (const auto& k : p.packages) card.packageNames.push_back(k.name);
    card.freeServices = p.free_services;
    card.productFields = p.product_fields;
    card.customerFields = p.customer_fields;
    return card;
}

// Everything complete_setup checks and makes before it takes the connection lock.
struct CheckedSetup {
    repo::ShopProfile shop;
    repo::RegionalSettings region;
    std::optional<Image> logo;
    const industries::IndustryProfile* profile = nullptr;
    modules::ModuleSet modules;
    std::string adminName;
    std::string adminUsername;
    std::string invoicePrefix;
};

Result<CheckedSetup> check_setup(const SetupInput& input) {
    CheckedSetup c;
    c.shop = TRY(admin::validate_shop_profile(input.shop));
    c.region = TRY(region::validate_regional_settings(input.region));
    if (input.logoDataUrl && !input.logoDataUrl->empty()) c.logo = TRY(validate_image_data_url(*input.logoDataUrl));
    c.profile = TRY(industries::find_industry(input.industry));
    // gst and credit follow the invoice step's switches, whatever the module list says.
    auto chosen = modules::expand_module_requirements(TRY(modules::parse_module_set(input.modules)));

    chosen = modules::toggle_module(chosen, Module::gst, input.invoice.gstEnabled);
    c.modules = modules::toggle_module(chosen, Module::credit, input.invoice.creditAllowed);
    c.adminName = TRY(require_text(input.adminName, text_limits::kUserName, "errors.nameRequired"));
    c.adminUsername = repo::normalize_username(input.adminUsername);
    TRY(repo::validate_username(c.adminUsername));
    TRY(access::validate_secret(input.adminAuthKind, input.adminSecret));
    c.invoicePrefix = TRY(printing::clean_invoice_prefix(input.invoice.invoicePrefix));
    if (input.invoice.gstRateBp < 0 || input.invoice.gstRateBp > kMaxRateBp) {
        return AppError::validation("errors.gstRate");
    }
    return c;
}

// Trimmed; blank names, names over 40 characters and names holding a NUL are dropped without an
// error.
std::vector<std::string> clean_payment_method_names(const std::vector<std::string>& names) {
    std::vector<std::string> kept;
    for (const auto& name : names) {
        std::string trimmed = text::trim(name);
        if (trimmed.empty() || contains_nul(trimmed) || text::char_count(trimmed) > text_limits::kPaymentTypeName) {
            continue;
        }
        kept.push_back(std::move(trimmed));
    }
    return kept;
}

bool names_row(const std::vector<std::string>& names, const repo::PaymentType& row) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& name) { return text::equal_ignoring_ascii_case(name, row.name); });
}

// The two wallet rows follow the list both ways; any other row is only ever switched on by it.
// System rows are never touched.
Result<void> apply_setup_payment_methods(db::Db& db, const std::vector<std::string>& methods, const std::string& at) {
    auto names = clean_payment_method_names(methods);
    auto existing = TRY(repo::load_payment_types(db));
    for (const auto& row : existing) {
        bool named = names_row(names, row);
        bool wallet = row.code == "jazzcash" || row.code == "easypaisa";
        if (named && !row.isActive && !row.isSystem) {
            TRY(repo::update_payment_type(db, row.id, row.name, row.isCash, true, at));
        } else if (wallet && !named && row.isActive) {
            TRY(repo::update_payment_type(db, row.id, row.name, row.isCash, false, at));
        }
    }
    for (const auto& name : names) {
        bool known = std::any_of(existing.begin(), existing.end(),
                                 [&](const repo::PaymentType& row) { return text::equal_ignoring_ascii_case(name, row.name); });
        if (known) continue;
        // Reloaded so that the codes of types added by earlier names count as taken.
        auto stored = TRY(repo::load_payment_types(db));
        TRY(repo::insert_payment_type(db, repo::derive_payment_type_code(name, stored), name, false, at));
    }
    return {};
}

Result<void> store_invoice_step(db::Db& db, const SetupInput& input, const CheckedSetup& c, const std::string& at) {
    auto settings = TRY(repo::load_invoice_settings(db));
    settings.pageSize = input.invoice.pageSize;
    settings.invoicePrefix = c.invoicePrefix;
    settings.gstRateBp = input.invoice.gstRateBp;
    settings.gstMode = input.invoice.gstMode;
    settings.serviceChargesEnabled = input.invoice.serviceChargesEnabled;
    settings.sellZeroStock = input.invoice.sellZeroStock;
    settings.roundToRupee = c.region.moneyDecimals == 0;
    return repo::write_invoice_settings(db, settings, at, std::nullopt);
}

Result<void> refuse_second_setup(db::Db& db) {
    if (TRY(repo::is_setup_complete(db))) return AppError(ErrorKind::AlreadySetUp);
    // Any user row, active or not, means the shop was set up.
    if (TRY(repo::count_users(db)) > 0) return AppError(ErrorKind::AlreadySetUp);
    return {};
}

}  // namespace

Json wire_write(const ModuleInfo& v) {
    return Json{{"id", wire::write(v.id)}, {"requires", wire::write(v.requiredModules)}};
}

std::string wire_read(const Json& j, ModuleInfo& out) {
    if (!j.is_object()) return wire::invalid_type(j, "struct ModuleInfo");
    for (const char* key : {"id", "requires"}) {
        if (!j.contains(key)) return "missing field `" + std::string(key) + "`";
    }
    auto fault = wire::read(j["id"], out.id);
    if (fault.empty()) fault = wire::read(j["requires"], out.requiredModules);
    return fault;
}

void wire_describe(catalog::TypeRegistry& r, const ModuleInfo*) {
    wire::describe<Module>(r);
    if (!r.reserve("ModuleInfo")) return;
    catalog::TypeDescription d;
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

Result<SetupResult> complete_setup(AppState& state, SetupInput input) {
    Instant now = state.now();
    auto checked = TRY(check_setup(input));
    // The costly hashes are made before the connection lock is taken.
    auto secret_hash = TRY(access::hash_secret(input.adminSecret));
    std::string recovery_code = access::new_recovery_code();
    auto recovery_hash = TRY(access::hash_recovery_code(recovery_code));
    std::string at = instant_text(now);

    auto conn = state.lock_db();
    auto tx = TRY(db::WriteTx::begin(*conn));
    TRY(refuse_second_setup(*conn));
    TRY(repo::save_shop_profile_row(*conn, checked.shop, at, std::nullopt));
    TRY(repo::save_regional_settings_row(*conn, checked.region, at, std::nullopt));
    TRY(apply_setup_payment_methods(*conn, input.paymentMethods, at));
    if (checked.logo) {
        TRY(repo::save_shop_logo(*conn, repo::Logo{checked.logo->bytes, checked.logo->mediaType}, at, std::nullopt));
    }
    TRY(store_invoice_step(*conn, input, checked, at));
    repo::NewUser admin_user;
    admin_user.uuid = new_ulid(now);
    admin_user.name = checked.adminName;
    admin_user.username = checked.adminUsername;
    admin_user.secretHash = secret_hash;
    admin_user.at = at;
    admin_user.authKind = input.adminAuthKind;
    admin_user.role = Role::admin;
    std::int64_t admin_id = TRY(repo::insert_user(*conn, admin_user));
    TRY(repo::write_app_meta(*conn, access::kRecoveryHashKey, recovery_hash));
    const auto& profile = *checked.profile;
    TRY(modules::update_business_profile(*conn, profile.id, profile.version, at, admin_id));
    TRY(modules::apply_module_set(*conn, checked.modules, at, admin_id));
    TRY(industries::apply_reminder_defaults(*conn, profile, checked.modules, at));
    industries::DefaultsAdded added;
    if (input.startingData) {
        added = TRY(industries::apply_industry_defaults(*conn, profile, checked.modules, now, at, admin_id));
    }
    TRY(repo::mark_setup_complete(*conn, at));
    auto counts = TRY(industries::load_catalog_counts(*conn));
    Json after{{"shopName", checked.shop.shopName},
               {"industry", profile.id},
               {"profileVersion", profile.version},
               {"modules", modules::module_set_json(checked.modules)},
               {"admin", checked.adminUsername},
               {"startingData", input.startingData},
               {"defaultsAdded", wire::write(added)},
               {"catalog", wire::write(counts)}};
    TRY(audit::append_audit(*conn, audit::AuditRecord{at, admin_id, "setup", "system", std::nullopt, std::nullopt,
                                                      after, std::nullopt}));
    TRY(tx.commit());
    log::info(kSetupTarget, "setup completed as " + profile.id);
    return SetupResult{admin_id, recovery_code, added};
}

Result<IndustryChangePreview> preview_industry_change(AppState& state, const Caller& caller, std::string industry) {
    const auto* profile = TRY(industries::find_industry(industry));
    auto proposed = modules::modules_from_ids(profile->modules);

    // No write gate: an industry change works while the clock awaits an admin's confirmation.
    auto conn = state.lock_db();
    auto tx = TRY(db::WriteTx::begin(*conn));
    auto stored = TRY(modules::load_business_profile(*conn));
    auto current = TRY(modules::enabled_modules(*conn));
    Result<industries::DefaultsAdded> counts = AppError::internal("preview not run");
    {
        // The starting data is really inserted, counted, and rolled back with the savepoint.
        auto dry_run = TRY(db::Preview::begin(*conn));
        counts = industries::apply_industry_defaults(*conn, *profile, proposed, caller.now, "preview", std::nullopt);
    }
    if (!counts) return counts.error();

    IndustryChangePreview preview;
    preview.from = stored.industry;
    preview.to = profile->id;
    preview.modules = modules::module_list(proposed);
    for (Module m : proposed) {
        if (!current.count(m)) preview.modulesAdded.push_back(m);
    }
    for (Module m : current) {
        if (!proposed.count(m)) preview.modulesRemoved.push_back(m);
    }
    preview.defaultsToAdd = *counts;
    TRY(tx.commit());
    return preview;
}

Result<industries::BusinessProfileView> apply_industry_change(AppState& state, const Caller& caller,
                                                              IndustryChangeInput input) {
    const UserPublic& admin = caller.user;
    const auto* profile = TRY(industries::find_industry(input.industry));
    auto chosen = modules::expand_module_requirements(TRY(modules::parse_module_set(input.modules)));

    // No clock gate, as for the other business-profile settings.
    return run_write(state, caller, WriteGate::none, [&](WriteScope& w) -> Result<industries::BusinessProfileView> {
        auto old_profile = TRY(modules::load_business_profile(w.db));
        auto old_modules = TRY(modules::enabled_modules(w.db));
        TRY(modules::update_business_profile(w.db, profile->id, profile->version, w.at, admin.id));
        TRY(modules::apply_module_set(w.db, chosen, w.at, admin.id));
        TRY(industries::apply_reminder_defaults(w.db, *profile, chosen, w.at));
        industries::DefaultsAdded added;
        if (input.addDefaults) {
            added = TRY(industries::apply_industry_defaults(w.db, *profile, chosen, w.now, w.at, admin.id));
        }
        Json before{{"industry", old_profile.industry},
                    {"modules", modules::module_set_json(old_modules)},
                    {"version", old_profile.profileVersion}};
        Json after{{"defaultsAdded", wire::write(added)},
                   {"industry", profile->id},
                   {"modules", modules::module_set_json(chosen)},
                   {"version", profile->version}};
        TRY(audit::append_audit(w.db, audit::AuditRecord{w.at, admin.id, "industry_change", "business_profile",
                                                          std::nullopt, before, after, std::nullopt}));
        return industries::build_business_profile_view(w.db);
    });
}

}  // namespace tdm::commands::setup
