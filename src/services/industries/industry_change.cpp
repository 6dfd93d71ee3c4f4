/*
 * Moves a shop to another industry, or works out what that move would do, within a write
 * transaction the caller has opened. change_industry reads the old profile and modules before
 * overwriting them, since the closing audit record needs both sides. preview_industry_change
 * inserts the starting data through the same apply_industry_defaults, so its counts follow the
 * rules of a real change.
 */
#include "services/industries/industry_change.h"

#include "db/contracts.h"
#include "services/audit.h"
#include "services/industries/defaults.h"

namespace tdm::industries {

Result<void> change_industry(db::Db& db, const IndustryProfile& profile, const modules::ModuleSet& chosen,
                             bool add_defaults, std::int64_t admin_id, Instant now, const std::string& at) {
    TDM_REQUIRES_WRITE_TX(db);
    auto old_profile = TRY(modules::load_business_profile(db));
    auto old_modules = TRY(modules::enabled_modules(db));
    TRY(modules::update_business_profile(db, profile.id, profile.version, at, admin_id));
    TRY(modules::apply_module_set(db, chosen, at, admin_id));
    // Runs even when add_defaults is false: the reminders belong to the change itself, and only
    // the starting data is optional.
    TRY(apply_reminder_defaults(db, profile, chosen, at));
    DefaultsAdded added;
    if (add_defaults) added = TRY(apply_industry_defaults(db, profile, chosen, now, at, admin_id));
    Json before{{"industry", old_profile.industry},
                {"modules", modules::module_set_json(old_modules)},
                {"version", old_profile.profileVersion}};
    Json after{{"defaultsAdded", wire::write(added)},
               {"industry", profile.id},
               {"modules", modules::module_set_json(chosen)},
               {"version", profile.version}};
    return audit::append_audit(db, audit::AuditRecord{at, admin_id, "industry_change", "business_profile", std::nullopt,
                                                      before, after, std::nullopt});
}

Result<IndustryChangePreview> preview_industry_change(db::Db& db, const IndustryProfile& profile, Instant now) {
    TDM_REQUIRES_WRITE_TX(db);
    auto proposed = modules::modules_from_ids(profile.modules);
    auto stored = TRY(modules::load_business_profile(db));
    auto current = TRY(modules::enabled_modules(db));
    Result<DefaultsAdded> counts = AppError::internal("preview not run");
    {
        // The starting data is really inserted, counted, and rolled back with the savepoint.
        auto dry_run = TRY(db::Preview::begin(db));
        // Kept without TRY, so the savepoint's scope closes before the error is looked at below.
        // It uses the profile's own modules, as if the admin had adjusted nothing.
        counts = apply_industry_defaults(db, profile, proposed, now, "preview", std::nullopt);
    }
    if (!counts) return counts.error();

    IndustryChangePreview preview;
    preview.from = stored.industry;
    preview.to = profile.id;
    preview.modules = modules::module_list(proposed);
    // With A and B proposed and B and C enabled, A is listed as added, C as removed and B in
    // neither list.
    for (Module m : proposed) {
        if (!current.count(m)) preview.modulesAdded.push_back(m);
    }
    for (Module m : current) {
        if (!proposed.count(m)) preview.modulesRemoved.push_back(m);
    }
    preview.defaultsToAdd = *counts;
    return preview;
}

}  // namespace tdm::industries
