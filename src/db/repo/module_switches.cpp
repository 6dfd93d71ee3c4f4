/*
 * Reads and writes the on/off switch of each module. A save inserts the row or updates the one
 * already there, so callers need not check first.
 */
#include "db/repo/module_switches.h"

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

constexpr std::string_view kModuleEnabled = "SELECT enabled FROM business_modules WHERE module = ?1";
// Matches exactly 1, the value save_module_switch writes for on.
constexpr std::string_view kEnabledModules = "SELECT module FROM business_modules WHERE enabled = 1 ORDER BY module";
// The CASE tests see the old row, even though enabled is assigned first. If user 4 switched a
// module on and user 9 saves it as on again, user 4 and the old time stay; saving it as off
// records user 9.
constexpr std::string_view kUpsertModule =
    "INSERT INTO business_modules (module, enabled, updated_at, updated_by) VALUES (?1, ?2, ?3, ?4)\n"
    "ON CONFLICT(module) DO UPDATE SET enabled = excluded.enabled,\n"
    "    updated_at = CASE WHEN business_modules.enabled = excluded.enabled\n"
    "                      THEN business_modules.updated_at ELSE excluded.updated_at END,\n"
    "    updated_by = CASE WHEN business_modules.enabled = excluded.enabled\n"
    "                      THEN business_modules.updated_by ELSE excluded.updated_by END";

}  // namespace

Result<std::optional<std::int64_t>> module_switch(db::Db& db, std::string_view module_id) {
    TDM_REQUIRES_LOCK(db);
    return db.query_int(kModuleEnabled, module_id);
}

Result<std::vector<std::string>> enabled_module_ids(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kEnabledModules));
    return db::text_column(stmt, "enabled modules");
}

Result<void> save_module_switch(db::Db& db, std::string_view module_id, bool enabled, const std::string& at,
                                std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kUpsertModule, module_id, enabled ? 1 : 0, at, user_id);
}

}  // namespace tdm::repo
