// The two lists a shop follows its dues up with: the receipts booked over a span of business
// dates, and the payments customers promised, those already overdue among them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/instant.h"
#include "core/result.h"
#include "db/repo/ledger/accounts.h"

namespace tdm::db {
class Db;
}

namespace tdm::ledger {

// Receipts booked from one business date to another, each written exactly "YYYY-MM-DD", the span
// at most 3660 days.
// REQUIRES: connection locked.
Result<std::vector<repo::RecoveryRow>> recovered_payments(db::Db& db, const std::string& date_from,
                                                          const std::string& date_to);

// Promised payments up to `days` ahead of the business date at `now` (clamped to 0..365), overdue
// ones included and marked so.
// REQUIRES: connection locked.
Result<std::vector<repo::PromiseRow>> promised_payments(db::Db& db, Instant now, std::int64_t days);

}  // namespace tdm::ledger
