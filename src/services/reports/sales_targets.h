// Each staff member's monthly sales targets for a year: their limits and their saving.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/instant.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::reports {

// Twelve targets for a year from 2000 to 2100, each from 0 to 1,000,000,000.00 in paisa;
// "errors.target" otherwise.
Result<void> check_sales_targets(std::int32_t year, const std::vector<std::int64_t>& targets_paisa);

// Stores the twelve months of checked targets; a month of 0 has no target row.
// "errors.staffGone" unless the staff member is a live user. Writes one "targets" audit entry
// with the twelve months and the year.
// REQUIRES: connection locked, inside the caller's write transaction.
Result<void> save_sales_targets(db::Db& db, std::int64_t staff_id, std::int32_t year,
                                const std::vector<std::int64_t>& targets_paisa, Instant now, const std::string& at,
                                std::int64_t user_id);

}  // namespace tdm::reports
