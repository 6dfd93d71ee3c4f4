// Held bills: unfinished sales parked at the counter and taken back later, with the limits on what
// one parked bill may hold.
// REQUIRES (all): connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/invoice/held_bills.h"

namespace tdm::invoice {

// Parks a bill and answers every held bill, the new one last. "errors.tooLong" when the payload
// passes 200,000 bytes or the trimmed label its length.
Result<std::vector<repo::HeldBill>> hold_bill(db::Db& db, const std::string& label, const std::string& payload,
                                              const std::string& now_text, std::int64_t user_id);
// Answers the bill and removes it; NotFound when no such bill is held (any more).
Result<repo::HeldBill> take_held_bill(db::Db& db, std::int64_t id);

}  // namespace tdm::invoice
