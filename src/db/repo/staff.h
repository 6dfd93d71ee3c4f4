// The staff store: the people who appear on the shop's documents (sales people, service men,
// mechanics, washers), as the screens send and receive them, and the look-ups of other families
// that a staff id still names someone.
//
// Invariants:
//  1. phone_key is always the key of the stored phone under the shop's country rule; the writers
//     recompute it, callers never pass it.
//  2. Staff are never deleted, only switched off; deleted rows (from older versions) are invisible
//     to the lists and the loads.
//
// REQUIRES (all): connection locked. The writers check nothing themselves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

enum class StaffRole { sales_person, service_man, mechanic, washer, other };
TDM_ENUM(StaffRole, sales_person, service_man, mechanic, washer, other)

struct StaffData {
    std::string name;
    StaffRole role = StaffRole::service_man;
    std::string phone;
    std::string cnic;
    std::optional<std::int64_t> userId;  // the app user this person signs in as, if any
    std::optional<std::string> joiningDate;
    bool isActive = true;
};
TDM_RECORD(StaffData, name, role, phone, cnic, userId, joiningDate, isActive)

struct StaffMember {
    std::int64_t id = 0;
    StaffData data;
    std::optional<std::string> userName;
};
TDM_RECORD(StaffMember, id, data, userName)

// Stored texts read leniently: an unknown role is service_man.
StaffRole parse_staff_role(std::string_view text);

// Live staff, active ones first, each group by name (ASCII case ignored).
Result<std::vector<StaffMember>> list_staff_rows(db::Db& db, bool include_inactive);
// NotFound when no live staff row has the id.
Result<StaffMember> load_staff_member(db::Db& db, std::int64_t staff_id);
// Whether the id names a live, active staff member (any role).
Result<bool> is_active_staff(db::Db& db, std::int64_t staff_id);
Result<std::int64_t> insert_staff(db::Db& db, const StaffData& data, const std::string& now, std::int64_t user_id);
// NotFound when no live row changed.
Result<void> update_staff(db::Db& db, std::int64_t staff_id, const StaffData& data, const std::string& now,
                          std::int64_t user_id);
// Whether a live staff row (active or not) has the id.
Result<bool> live_staff_exists(db::Db& db, std::int64_t staff_id);
// True when a staff row has the id, active or not, deleted or not.
Result<bool> staff_exists(db::Db& db, std::int64_t staff_id);

}  // namespace tdm::repo
