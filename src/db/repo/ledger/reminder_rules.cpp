/*
 * Reads and updates the per-kind reminder settings. Both full reads select the same seven columns
 * and pass each row through one reader, so the select lists and that reader must change together.
 * Nothing here inserts a rule: a kind without a row reads as switched off, and updating it changes
 * nothing.
 */
#include "db/repo/ledger/reminder_rules.h"

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

constexpr const char* kAllRules =
    "SELECT kind, is_enabled, days_before, interval_days, interval_km, threshold_paisa, min_age_days "
    "FROM reminder_rules ORDER BY kind";

constexpr const char* kOneRule =
    "SELECT kind, is_enabled, days_before, interval_days, interval_km, threshold_paisa, min_age_days "
    "FROM reminder_rules WHERE kind = ?1";

// Parameters are bound by number, so the kind is passed first although it stands last in the text.
constexpr const char* kUpdateRule = "UPDATE reminder_rules SET is_enabled = ?2, days_before = ?3, "
                                    "interval_days = ?4, interval_km = ?5, "
                                    "threshold_paisa = ?6, min_age_days = ?7, updated_at = ?8 WHERE kind = ?1";

constexpr const char* kDaysBefore = "SELECT days_before FROM reminder_rules WHERE kind = ?1";

// Braces evaluate left to right, so each call takes the next selected column. The last four share
// a type; swapping two would still compile and mix up the settings.
ReminderRule read_rule(db::RowReader& r) {
    return {r.text(), r.flag(), r.integer(), r.opt_integer(), r.opt_integer(), r.opt_integer(), r.opt_integer()};
}

}  // namespace

Result<std::vector<ReminderRule>> list_reminder_rules(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kAllRules));
    std::vector<ReminderRule> rules;
    while (TRY(stmt.step())) rules.push_back(TRY(db::read_whole_row(stmt, read_rule, "reminder_rules")));
    return rules;
}

Result<ReminderRule> load_reminder_rule(db::Db& db, ReminderKind kind) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kOneRule));
    stmt.bind_all(std::string(to_text(kind)));
    if (!TRY(stmt.step())) {
        // The defaults give a disabled rule with zero days and no optional values.
        ReminderRule off;
        off.kind = to_text(kind);
        return off;
    }
    return db::read_whole_row(stmt, read_rule, "reminder_rules");
}

Result<void> update_reminder_rule(db::Db& db, const ReminderRule& r, const std::string& now_text) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kUpdateRule, r.kind, r.isEnabled, r.daysBefore, r.intervalDays, r.intervalKm, r.thresholdPaisa,
                  r.minAgeDays, now_text);
}

Result<std::int64_t> reminder_days_before(db::Db& db, std::string_view kind) {
    TDM_REQUIRES_LOCK(db);
    auto days = TRY(db.query_int(kDaysBefore, kind));
    return days.value_or(0);
}

}  // namespace tdm::repo
