// Saving staff members: a linked user must be a user row that can be read.
// REQUIRES (all): connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/staff.h"

namespace tdm::purchasing {

struct StaffSaved {
    std::int64_t id = 0;
    std::optional<repo::StaffData> before;  // the stored fields an edit replaced; none for a new member
};

// Inserts a new staff member or rewrites one from already cleaned fields. "errors.staffUser" for
// a linked user that cannot be read; NotFound for an unknown id. Writes one "create" or "update"
// audit entry.
Result<StaffSaved> save_staff(db::Db& db, std::optional<std::int64_t> id, const repo::StaffData& data,
                              const std::string& now, std::int64_t user_id);

}  // namespace tdm::purchasing
