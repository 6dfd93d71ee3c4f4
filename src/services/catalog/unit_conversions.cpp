/*
 * Checks, saves and deletes conversions between two units. Callers run check_conversion first,
 * since save_conversion tests only what needs the database: that both units exist and that the
 * pair is free. Update and delete both fetch the old row through find_shop_conversion, which
 * supplies the not-found error, the audit's before state and the value returned to the caller.
 */
#include "services/catalog/unit_conversions.h"

#include <algorithm>

#include "core/wire.h"
#include "db/contracts.h"
#include "services/audit.h"

namespace tdm::catalog {

namespace {

constexpr std::int64_t kLargestFactorMilli = 1'000'000'000'000;

// Searches the full list of shop conversions, so an id outside that list is not found.
Result<repo::ConversionRow> find_shop_conversion(db::Db& db, std::int64_t id) {
    auto rows = TRY(repo::list_shop_conversions(db));
    auto it = std::find_if(rows.begin(), rows.end(), [&](const repo::ConversionRow& r) { return r.id == id; });
    if (it == rows.end()) return AppError::not_found();
    return *it;
}

}  // namespace

Result<void> check_conversion(const repo::ConversionInput& input) {
    if (input.fromUnitId == input.toUnitId || input.factorMilli < 1 || input.factorMilli > kLargestFactorMilli) {
        return AppError::validation("errors.conversion");
    }
    return {};
}

Result<SavedConversion> save_conversion(db::Db& db, std::optional<std::int64_t> id, const repo::ConversionInput& input,
                                        const std::string& at, std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    // Two different stored units give a count of 2. If either id is unknown the count falls short,
    // and the save stops before anything is written.
    if (TRY(repo::count_units(db, input.fromUnitId, input.toUnitId)) != 2) {
        return AppError::validation("errors.conversion");
    }
    // The id is passed along so that a conversion can keep its own pair when only its factor
    // changes.
    if (TRY(repo::shop_conversion_pair_taken(db, input.fromUnitId, input.toUnitId, id))) {
        return AppError::validation("errors.conversionTaken");
    }
    SavedConversion saved;
    if (id) {
        // Read before the update, while the row still holds its old values.
        auto before = TRY(find_shop_conversion(db, *id));
        TRY(repo::update_shop_conversion(db, *id, input, at));
        saved = SavedConversion{*id, std::move(before)};
    } else {
        saved = SavedConversion{TRY(repo::insert_shop_conversion(db, input, at)), std::nullopt};
    }
    audit::AuditEntry entry{id ? "update" : "create", "unit_conversion", saved.id, std::nullopt,
                            wire::write(input),       std::nullopt};
    if (saved.before) entry.before = wire::write(*saved.before);
    TRY(audit::write_audit(db, at, user_id, entry));
    return saved;
}

Result<repo::ConversionRow> delete_conversion(db::Db& db, std::int64_t id, const std::string& reason,
                                              const std::string& at, std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    // Fetched first because the row is gone after the delete, and an unknown id ends here with
    // nothing deleted or audited.
    auto before = TRY(find_shop_conversion(db, id));
    TRY(repo::delete_shop_conversion(db, id));
    TRY(audit::write_audit(db, at, user_id,
                           {"delete", "unit_conversion", id, wire::write(before), std::nullopt, reason}));
    return before;
}

}  // namespace tdm::catalog
