/*
 * Writes a profile's starting categories, services, packages, free services and reminder rules to
 * the database. apply_industry_defaults looks each entry up by name and inserts only what is not
 * found, so it can run again on a filled shop, and its counts cover new entries only.
 * apply_reminder_defaults looks nothing up and submits its four rules on each call. Both run
 * inside the caller's write transaction; when a step fails, earlier inserts are still pending
 * there, so the caller must roll back.
 */
#include "services/industries/defaults.h"

#include "core/phone.h"
#include "db/contracts.h"
#include "db/repo/catalog/categories.h"
#include "db/repo/catalog/lookups.h"
#include "db/repo/catalog/products_store.h"
#include "db/repo/catalog/starter_catalog.h"
#include "db/repo/reminder_defaults.h"
#include "db/repo/settings.h"
#include "util/ulid.h"

namespace tdm::industries {

namespace {

// Categories are looked up by these names, so a profile that lists one itself has its own entry
// reused, colour included.
constexpr const char* kServicesCategory = "Services";
constexpr const char* kServicesColor = "#565E6F";
constexpr const char* kPackagesCategory = "Wash Packages";
constexpr const char* kPackagesColor = "#1F2A66";
constexpr const char* kFallbackVehicleType = "car";
constexpr std::int64_t kFallbackDormantDays = 60;

// Who writes the starting data and when.
struct Stamp {
    Instant now;
    // Refers to the caller's string, so a Stamp must not outlive the call that built it.
    const std::string& at;
    std::optional<std::int64_t> user_id;
};

Result<void> update_rule(db::Db& db, std::string_view kind, bool enabled, std::optional<std::int64_t> days,
                         std::optional<std::int64_t> km, const std::string& at) {
    return repo::apply_reminder_rule_default(db, kind, enabled, days, km, at);
}

// The product is formed in 128 bits, where two 64-bit values can't overflow, and range-checked
// before narrowing. 800 rupees at factor 100 gives 80000.
Result<std::int64_t> scaled_price(std::int64_t rupees, std::int64_t factor) {
    __int128 paisa = static_cast<__int128>(rupees) * factor;
    if (paisa > INT64_MAX || paisa < INT64_MIN) return AppError::internal("profile price out of range");
    return static_cast<std::int64_t>(paisa);
}

Result<std::int64_t> insert_default_category(db::Db& db, const std::string& name, const std::string& color,
                                             bool allow_purchase, const Stamp& stamp) {
    return repo::insert_starter_category(db, name, color, allow_purchase,
                                         {new_ulid(stamp.now), stamp.at, stamp.user_id});
}

// A category that already exists is answered as it is; the colour applies only to a new one, which
// is created with purchasing not allowed.
Result<std::int64_t> ensure_default_category(db::Db& db, const std::string& name, const std::string& color,
                                             const Stamp& stamp) {
    if (auto found = TRY(repo::category_id_by_name(db, name))) return *found;
    return insert_default_category(db, name, color, false, stamp);
}

Result<std::int64_t> insert_default_product(db::Db& db, std::int64_t category_id, const char* kind,
                                            const std::string& name, std::int64_t unit_id, std::int64_t price_paisa,
                                            const Stamp& stamp) {
    const std::int64_t product_id = TRY(repo::insert_starter_product(db, kind, name, category_id, unit_id,
                                                                     {new_ulid(stamp.now), stamp.at, stamp.user_id}));
    // The price is stored on the variant, which needs the new product's id, so the product goes in
    // first.
    TRY(repo::insert_starter_variant(db, new_ulid(stamp.now), product_id, price_paisa, stamp.at));
    return product_id;
}

// The price for the vehicle type; else the first vehicle type's in key order; else none.
std::optional<std::int64_t> default_package_price(const PackageDefault& package, const std::string& vehicle_type) {
    if (auto it = package.prices.find(vehicle_type); it != package.prices.end()) return it->second;
    if (package.prices.empty()) return std::nullopt;
    return package.prices.begin()->second;
}

Result<std::int64_t> add_services(db::Db& db, const IndustryProfile& profile, std::int64_t unit_id, std::int64_t factor,
                                  const Stamp& stamp) {
    std::int64_t added = 0;
    auto category_id = TRY(ensure_default_category(db, kServicesCategory, kServicesColor, stamp));
    for (const auto& service : profile.services) {
        // Only the name is passed to the lookup, so a product of that name blocks the insert
        // whatever its kind or category.
        if (TRY(repo::product_id_by_name(db, service.name))) continue;
        auto price = TRY(scaled_price(service.price, factor));
        TRY(insert_default_product(db, category_id, "service", service.name, unit_id, price, stamp));
        ++added;
    }
    return added;
}

Result<std::int64_t> add_packages(db::Db& db, const IndustryProfile& profile, std::int64_t unit_id, std::int64_t factor,
                                  const Stamp& stamp) {
    std::int64_t added = 0;
    auto category_id = TRY(ensure_default_category(db, kPackagesCategory, kPackagesColor, stamp));
    std::string vehicle_type = profile.default_vehicle_type.value_or(kFallbackVehicleType);
    for (const auto& package : profile.packages) {
        if (TRY(repo::product_id_by_name(db, package.name))) continue;
        // A package without prices still becomes a product, at 0 and with no prices per vehicle.
        auto price = TRY(scaled_price(default_package_price(package, vehicle_type).value_or(0), factor));
        auto product_id = TRY(insert_default_product(db, category_id, "package", package.name, unit_id, price, stamp));
        TRY(repo::mark_wash_package(db, product_id));
        // The default type is stored here too: bike 200 and car 500 with default car give a
        // variant price of 50000 plus vehicle prices of 20000 and 50000.
        for (const auto& [vehicle, rupees] : package.prices) {
            TRY(repo::set_package_price(db, product_id, vehicle, TRY(scaled_price(rupees, factor))));
        }
        ++added;
    }
    return added;
}

// With five names of which the second is taken, the others get positions 1, 3, 4 and 5 and the
// answer is 4.
Result<std::int64_t> add_free_services(db::Db& db, const IndustryProfile& profile, const Stamp& stamp) {
    std::int64_t added = 0;
    std::int64_t position = 0;
    for (const auto& name : profile.free_services) {
        ++position;  // skipped names keep their place, so sort orders follow the profile
        if (TRY(repo::free_service_name_taken(db, name))) continue;
        TRY(repo::insert_free_service(db, name, position, stamp.at));
        ++added;
    }
    return added;
}

}  // namespace

Result<void> apply_reminder_defaults(db::Db& db, const IndustryProfile& profile, const modules::ModuleSet& on,
                                     const std::string& at) {
    TDM_REQUIRES_WRITE_TX(db);
    const auto& r = profile.reminders;
    bool service_due = on.count(Module::service_due) > 0;
    TRY(update_rule(db, "service_due", service_due, r.service_interval_days, std::nullopt, at));
    // Tests whether a distance is present, not its value, so a rotation_km of 0 would still switch
    // the rule on.
    TRY(update_rule(db, "rotation_due", r.rotation_km && service_due, std::nullopt, r.rotation_km, at));
    TRY(update_rule(db, "dormant", true, r.dormant_days.value_or(kFallbackDormantDays), std::nullopt, at));
    return update_rule(db, "product_due", true, std::nullopt, std::nullopt, at);
}

Result<DefaultsAdded> apply_industry_defaults(db::Db& db, const IndustryProfile& profile, const modules::ModuleSet& on,
                                              Instant now, const std::string& at, std::optional<std::int64_t> user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    // Resolved before the first insert, so an unknown unit fails with nothing written.
    auto unit_id = TRY(repo::unit_id_by_code(db, profile.default_unit));
    if (!unit_id) return AppError::validation("errors.unknownUnit");
    // 100 paisa to the rupee; outside Pakistan the factor 0 turns every profile price into 0.
    std::int64_t factor = TRY(repo::shop_is_pk(db)) ? 100 : 0;
    Stamp stamp{now, at, user_id};
    DefaultsAdded added;

    // Must run before the services and packages, which reuse a category of the right name if this
    // loop has added it. A category they create themselves is not in this count.
    for (const auto& category : profile.categories) {
        if (TRY(repo::category_id_by_name(db, category.name))) continue;
        TRY(insert_default_category(db, category.name, category.color, category.allow_purchase, stamp));
        ++added.categories;
    }
    // The test for an empty list matters because add_services creates its category before looking
    // at any service.
    if (on.count(Module::services) && !profile.services.empty()) {
        added.services = TRY(add_services(db, profile, *unit_id, factor, stamp));
    }
    if (on.count(Module::wash_packages) && !profile.packages.empty()) {
        added.packages = TRY(add_packages(db, profile, *unit_id, factor, stamp));
    }
    if (on.count(Module::services)) added.freeServices = TRY(add_free_services(db, profile, stamp));
    return added;
}

}  // namespace tdm::industries
