// The call log of the due list: the outcome of one reminder call. The log is not business data:
// no audit entry and no closed-day check.
// REQUIRES: connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/ledger/due_list.h"

namespace tdm::ledger {

// Marks the reminder called (NotFound for no such reminder), dismissing it for "not_interested",
// and stores the outcome with a note of at most 200 characters.
Result<void> record_call_outcome(db::Db& db, std::int64_t schedule_id, repo::Outcome outcome, const std::string& note,
                                 const std::string& at, std::optional<std::int64_t> user_id);

}  // namespace tdm::ledger
