/*
 * Runs a single UPDATE keyed by kind, so a caller setting several rules calls it once for each,
 * inside one write transaction.
 */
#include "db/repo/reminder_defaults.h"

#include "db/contracts.h"

namespace tdm::repo {

namespace {

// COALESCE keeps the stored interval when NULL is bound, so this statement can set an interval but
// cannot clear one.
constexpr std::string_view kUpdateRule =
    "UPDATE reminder_rules SET is_enabled = ?2, interval_days = COALESCE(?3, interval_days),\n"
    "       interval_km = COALESCE(?4, interval_km), updated_at = ?5\n"
    "WHERE kind = ?1";

}  // namespace

Result<void> apply_reminder_rule_default(db::Db& db, std::string_view kind, bool enabled,
                                         std::optional<std::int64_t> interval_days,
                                         std::optional<std::int64_t> interval_km, const std::string& at) {
    TDM_REQUIRES_WRITE_TX(db);
    return db.run(kUpdateRule, kind, enabled, interval_days, interval_km, at);
}

}  // namespace tdm::repo
