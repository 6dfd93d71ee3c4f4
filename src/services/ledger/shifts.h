// Shifts at the cash drawer: at most one is open in the whole shop, and it is ended with the cash
// expected at that instant stored beside the count.
// REQUIRES (all): connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/instant.h"
#include "core/result.h"
#include "core/session.h"
#include "db/connection.h"

namespace tdm::ledger {

// Opens a shift on `today` for the user: "errors.dayClosed" for a closed day, "errors.shiftOpen"
// while another shift is open.
Result<void> start_shift(db::Db& db, const std::string& today, std::int64_t user_id, const std::string& at);

struct ShiftCount {
    std::int64_t countedPaisa = 0;
    std::optional<std::int64_t> handedToUserId;
    std::string note;  // as typed
};
struct EndedShift {
    std::int64_t id = 0;
    std::string businessDate;  // the shift's own, as a calendar date
    std::int64_t expectedPaisa = 0;
};
// Ends the one open shift ("errors.noShift" when none); a cashier ends only a shift the cashier
// started (Forbidden). The count is 0..kMostCashPaisa ("errors.paymentAmount"), the note at most
// 200 characters, and the drawer goes to an existing user (an inactive one too) or to nobody.
// Writes one "end_shift" audit entry with the count and the cash expected.
Result<EndedShift> end_shift(db::Db& db, std::int64_t user_id, Role role, const ShiftCount& count, Instant now,
                             const std::string& at);

}  // namespace tdm::ledger
