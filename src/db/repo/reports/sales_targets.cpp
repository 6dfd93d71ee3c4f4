/*
 * Keeps the monthly targets in sales_targets and lists the staff to show for a year. One read
 * spreads a staff member's year over twelve slots, another returns the stored months as they are;
 * writes touch one month at a time, by upsert or delete. The caller chooses between
 * put_month_target and remove_month_target, since a target of zero is expressed by the absence of
 * a row.
 */
#include "db/repo/reports/sales_targets.h"

#include "db/contracts.h"
#include "db/row_reader.h"
#include "util/invariant_check.h"

namespace tdm::repo {

namespace {

// The same EXISTS stands in both OR groups, so the condition comes down to: has a target in the
// year, or is both active and a sales_person. An inactive person with a target in 2024 is listed
// for 2024, but not for 2025 without one. ?1 occurs twice and is bound once.
constexpr const char* kTargetStaff =
    "SELECT id, name FROM staff WHERE deleted_at IS NULL AND (is_active = 1 OR EXISTS (SELECT 1 FROM sales_targets t "
    "WHERE t.staff_id = staff.id AND t.year = ?1)) AND (role = 'sales_person' OR EXISTS (SELECT 1 FROM sales_targets t "
    "WHERE t.staff_id = staff.id AND t.year = ?1)) ORDER BY name";

constexpr const char* kMonthTargets = "SELECT month, target_paisa FROM sales_targets WHERE staff_id = ?1 AND year = ?2";

constexpr const char* kStaffMonthTargets = "SELECT year, month, target_paisa FROM sales_targets WHERE staff_id = ?1";

// ?7 fills both timestamps on insert, while a conflict takes it for updated_at only and drops the
// uuid passed in. SQLite accepts this conflict target only with a unique index or key on exactly
// these three columns.
constexpr const char* kPutTarget =
    "INSERT INTO sales_targets (uuid, staff_id, year, month, quarter, target_paisa, created_at, updated_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7) ON CONFLICT(staff_id, year, month) DO UPDATE SET "
    "target_paisa = excluded.target_paisa, updated_at = excluded.updated_at";

constexpr const char* kRemoveTarget = "DELETE FROM sales_targets WHERE staff_id = ?1 AND year = ?2 AND month = ?3";

}  // namespace

Result<std::vector<TargetStaff>> target_staff(db::Db& db, std::int32_t year) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kTargetStaff));
    stmt.bind_all(year);
    std::vector<TargetStaff> staff;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        TargetStaff person;
        person.id = r.integer();
        person.name = r.text();
        TRY(r.done("sales target staff"));
        staff.push_back(std::move(person));
    }
    return staff;
}

Result<MonthAmounts> month_targets(db::Db& db, std::int64_t staff_id, std::int32_t year) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kMonthTargets));
    stmt.bind_all(staff_id, year);
    // The braces zero all twelve slots, which is what gives a month without a row its 0; the loop
    // writes only the months found.
    MonthAmounts targets{};
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        const auto month = r.integer();
        const auto target = r.integer();
        TRY(r.done("sales_targets"));
        // The schema holds month to 1..12.
        targets[static_cast<std::size_t>(month - 1)] = target;
    }
    return targets;
}

Result<std::vector<StaffMonthTarget>> staff_month_targets(db::Db& db, std::int64_t staff_id) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kStaffMonthTargets));
    stmt.bind(1, staff_id);
    std::vector<StaffMonthTarget> months;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        StaffMonthTarget month;
        month.year = static_cast<std::int32_t>(r.integer());
        month.month = static_cast<std::int32_t>(r.integer());
        month.targetPaisa = r.integer();
        TRY(r.done("sales_targets"));
        months.push_back(month);
    }
    return months;
}

Result<void> put_month_target(db::Db& db, const std::string& uuid, std::int64_t staff_id, std::int32_t year, int month,
                              std::int64_t target_paisa, const std::string& now_text) {
    TDM_ASSERT(target_paisa > 0, "a month target that is not positive");
    TDM_REQUIRES_LOCK(db);
    // Integer division maps months 1 to 3 to quarter 1, and month 12 to 11 / 3 + 1 = 4. This holds
    // only for a month in 1..12.
    const int quarter = (month - 1) / 3 + 1;
    return db.run(kPutTarget, uuid, staff_id, year, month, quarter, target_paisa, now_text);
}

// A month without a row matches nothing, which is no SQL error, so it need not be looked up before
// removal.
Result<void> remove_month_target(db::Db& db, std::int64_t staff_id, std::int32_t year, int month) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kRemoveTarget, staff_id, year, month);
}

}  // namespace tdm::repo
