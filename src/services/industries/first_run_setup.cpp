/*
 * Turns the answers of the set-up steps into a working shop in two phases. check_setup validates
 * and normalises the input without a database and returns a CheckedSetup; store_setup takes that,
 * together with hashes made beforehand, and writes it through one connection. The first admin's
 * row is inserted midway, because the business profile, modules, starting data and audit entry are
 * recorded under its id. The transaction belongs to the caller, so an error returned halfway
 * relies on the caller rolling back.
 */
#include "services/industries/first_run_setup.h"

#include "core/text_checks.h"
#include "db/contracts.h"
#include "db/repo/access/users.h"
#include "services/access/secrets.h"
#include "services/access/usernames.h"
#include "services/audit.h"
#include "services/catalog/invoice_settings.h"
#include "services/industries/regional_settings.h"
#include "services/industries/setup_payment_methods.h"
#include "services/industries/shop_profile.h"
#include "services/industries/view.h"
#include "util/ulid.h"

namespace tdm::industries {

namespace {

// In basis points, so 10000 is 100 percent and a rate of 17 percent is entered as 1700.
constexpr std::int64_t kMaxRateBp = 10000;

Result<void> refuse_second_setup(db::Db& db) {
    if (TRY(repo::is_setup_complete(db))) return AppError(ErrorKind::AlreadySetUp);
    // Any user row, active or not, means the shop was set up.
    if (TRY(repo::count_users(db)) > 0) return AppError(ErrorKind::AlreadySetUp);
    return {};
}

// Loads the current settings first and overwrites only what the step asks for, so the other
// invoice settings keep their values.
Result<void> store_invoice_step(db::Db& db, const SetupInput& input, const CheckedSetup& c, const std::string& at) {
    auto settings = TRY(repo::load_invoice_settings(db));
    settings.pageSize = input.invoice.pageSize;
    settings.invoicePrefix = c.invoicePrefix;
    settings.gstRateBp = input.invoice.gstRateBp;
    settings.gstMode = input.invoice.gstMode;
    settings.serviceChargesEnabled = input.invoice.serviceChargesEnabled;
    settings.sellZeroStock = input.invoice.sellZeroStock;
    // Follows the region, not the invoice step: a currency with 0 decimals turns rounding on, one
    // with 2 stores false.
    settings.roundToRupee = c.region.moneyDecimals == 0;
    return repo::write_invoice_settings(db, settings, at, std::nullopt);
}

// Returns the new row's id, which the later writes of store_setup need as their acting user. Only
// hashes arrive here; the plain secret was checked in check_setup.
Result<std::int64_t> store_first_admin(db::Db& db, const SetupInput& input, const CheckedSetup& c,
                                       const SetupSecrets& secrets, Instant now, const std::string& at) {
    repo::NewUser admin_user;
    admin_user.uuid = new_ulid(now);
    admin_user.name = c.adminName;
    admin_user.username = c.adminUsername;
    admin_user.secretHash = secrets.adminSecretHash;
    admin_user.at = at;
    admin_user.authKind = input.adminAuthKind;
    admin_user.role = Role::admin;
    std::int64_t admin_id = TRY(repo::insert_user(db, admin_user));
    TRY(repo::write_app_meta(db, access::kRecoveryHashKey, secrets.recoveryCodeHash));
    return admin_id;
}

}  // namespace

Result<CheckedSetup> check_setup(const SetupInput& input) {
    CheckedSetup c;
    c.shop = TRY(validate_shop_profile(input.shop));
    c.region = TRY(validate_regional_settings(input.region));
    // An empty string counts as no logo, so only real content can fail the image check.
    if (input.logoDataUrl && !input.logoDataUrl->empty()) c.logo = TRY(validate_image_data_url(*input.logoDataUrl));
    // Points into the list held by industry_profiles(), which lives as long as the process, so
    // CheckedSetup owns no profile.
    c.profile = TRY(find_industry(input.industry));
    auto chosen = modules::expand_module_requirements(TRY(modules::parse_module_set(input.modules)));
    // The switches come after the requirements are expanded, so they have the last word: a list
    // naming gst with gstEnabled false ends without gst.
    chosen = modules::toggle_module(chosen, Module::gst, input.invoice.gstEnabled);
    c.modules = modules::toggle_module(chosen, Module::credit, input.invoice.creditAllowed);
    c.adminName = TRY(require_text(input.adminName, text_limits::kUserName, "errors.nameRequired"));
    // Normalised before validation, so the form that is checked is also the one stored and
    // audited.
    c.adminUsername = access::normalize_username(input.adminUsername);
    TRY(access::validate_username(c.adminUsername));
    TRY(access::validate_secret(input.adminAuthKind, input.adminSecret));
    c.invoicePrefix = TRY(catalog::clean_invoice_prefix(input.invoice.invoicePrefix));
    // Checked even when GST is switched off, since the rate is stored either way.
    if (input.invoice.gstRateBp < 0 || input.invoice.gstRateBp > kMaxRateBp) {
        return AppError::validation("errors.gstRate");
    }
    return c;
}

Result<SetupDone> store_setup(db::Db& db, const SetupInput& input, const CheckedSetup& checked,
                              const SetupSecrets& secrets, Instant now) {
    TDM_REQUIRES_WRITE_TX(db);
    const std::string at = instant_text(now);
    // Must precede the first write, because store_first_admin adds the very user row this looks
    // for.
    TRY(refuse_second_setup(db));
    TRY(repo::save_shop_profile_row(db, checked.shop, at, std::nullopt));
    TRY(repo::save_regional_settings_row(db, checked.region, at, std::nullopt));
    TRY(apply_setup_payment_methods(db, input.paymentMethods, at));
    if (checked.logo) {
        TRY(repo::save_shop_logo(db, repo::Logo{checked.logo->bytes, checked.logo->mediaType}, at, std::nullopt));
    }
    TRY(store_invoice_step(db, input, checked, at));
    const std::int64_t admin_id = TRY(store_first_admin(db, input, checked, secrets, now, at));
    // Dereferenced unchecked: `checked` has to come from a successful check_setup, which is what
    // fills the pointer.
    const auto& profile = *checked.profile;
    TRY(modules::update_business_profile(db, profile.id, profile.version, at, admin_id));
    TRY(modules::apply_module_set(db, checked.modules, at, admin_id));
    TRY(apply_reminder_defaults(db, profile, checked.modules, at));
    // Stays at zero counts when no starting data is wanted, and is still audited and returned.
    DefaultsAdded added;
    if (input.startingData) added = TRY(apply_industry_defaults(db, profile, checked.modules, now, at, admin_id));
    TRY(repo::mark_setup_complete(db, at));
    // Counted after the starting data went in, so the audit entry shows the catalog the shop
    // begins with.
    auto counts = TRY(load_catalog_counts(db));
    Json after{{"shopName", checked.shop.shopName},   {"industry", profile.id},
               {"profileVersion", profile.version},   {"modules", modules::module_set_json(checked.modules)},
               {"admin", checked.adminUsername},      {"startingData", input.startingData},
               {"defaultsAdded", wire::write(added)}, {"catalog", wire::write(counts)}};
    TRY(audit::append_audit(db, audit::AuditRecord{at, admin_id, "setup", "system", std::nullopt, std::nullopt, after,
                                                   std::nullopt}));
    return SetupDone{admin_id, added};
}

}  // namespace tdm::industries
