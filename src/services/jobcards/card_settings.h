// The job cards' own settings: the mechanics' commission rate on labour and the customer's answer
// to an estimate.
// REQUIRES (all): connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::jobcards {

// Stores the commission rate in basis points with one "labour_commission" audit entry;
// "errors.commission" outside 0..10000.
Result<void> set_labour_commission(db::Db& db, std::int64_t bp, const std::string& at, std::int64_t user_id);

// Stores the customer's answer (pending, approved or rejected) whatever the card's status, with
// one "estimate" audit entry; an unknown card changes no row (its entry is still written).
Result<void> answer_estimate(db::Db& db, std::int64_t id, const std::string& answer, const std::string& at,
                             std::int64_t user_id);

}  // namespace tdm::jobcards
