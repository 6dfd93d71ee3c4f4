/*
 * Loads and overwrites the single business_profile row, id 1; a load maps its two columns in
 * SELECT order, and an update replaces both together with the time and user of the change.
 */
#include "db/repo/business_profile.h"

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

constexpr std::string_view kLoadProfile = "SELECT industry, profile_version FROM business_profile WHERE id = 1";
constexpr std::string_view kUpdateProfile =
    "UPDATE business_profile SET industry = ?1, profile_version = ?2, updated_at = ?3, updated_by = ?4\n"
    "WHERE id = 1";

}  // namespace

Result<BusinessProfile> load_business_profile(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kLoadProfile));
    // The row exists even before setup, with an empty industry, so its absence is a database fault
    // and not NotFound.
    if (!TRY(stmt.step())) return AppError::database("Query returned no rows");
    db::RowReader r(stmt);
    BusinessProfile profile;
    profile.industry = r.text();
    profile.profileVersion = r.integer();
    TRY(r.done("business_profile"));
    return profile;
}

Result<void> update_business_profile(db::Db& db, const std::string& industry, std::int64_t version,
                                     const std::string& at, std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kUpdateProfile, industry, version, at, user_id);
}

}  // namespace tdm::repo
