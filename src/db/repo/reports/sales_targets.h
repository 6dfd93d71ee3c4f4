// The store of the sales people's monthly targets: one sales_targets row per staff member, year
// and month that has a target above 0.
//
// Invariants:
//  1. At most one row per (staff_id, year, month) (unique key); a month without a row has the
//     target 0, and no row holds 0: saving 0 removes the month's row.
//  2. A row keeps its uuid, quarter and created_at when its target changes.
// REQUIRES (all): connection locked.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

inline constexpr int kMonthsInYear = 12;
using MonthAmounts = std::array<std::int64_t, kMonthsInYear>;

// One sales person's year on the targets screen.
struct TargetRow {
    std::int64_t staffId = 0;
    std::string staff;
    std::vector<std::int64_t> targetsPaisa;
    std::vector<std::int64_t> achievedPaisa;
};
TDM_DOCS(TargetRow, "", {"targetsPaisa", "Index 0 = January."})
TDM_RECORD(TargetRow, staffId, staff, targetsPaisa, achievedPaisa)

struct TargetStaff {
    std::int64_t id = 0;
    std::string name;
};

// The live staff listed for a year, by name: those with a target in that year, and the active
// sales people.
Result<std::vector<TargetStaff>> target_staff(db::Db& db, std::int32_t year);
// The twelve targets of a staff member's year, January first; 0 where no row is stored.
Result<MonthAmounts> month_targets(db::Db& db, std::int64_t staff_id, std::int32_t year);

// One stored month's target of a staff member.
struct StaffMonthTarget {
    std::int32_t year = 0;
    std::int32_t month = 0;
    std::int64_t targetPaisa = 0;
};
// Every stored month of a staff member, of every year, in no set order.
Result<std::vector<StaffMonthTarget>> staff_month_targets(db::Db& db, std::int64_t staff_id);

// Writes the month's target (REQUIRES: target_paisa > 0), creating the row or changing it.
Result<void> put_month_target(db::Db& db, const std::string& uuid, std::int64_t staff_id, std::int32_t year, int month,
                              std::int64_t target_paisa, const std::string& now_text);
Result<void> remove_month_target(db::Db& db, std::int64_t staff_id, std::int32_t year, int month);

}  // namespace tdm::repo
