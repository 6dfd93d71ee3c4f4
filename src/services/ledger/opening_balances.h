// What a customer owed, or had in advance, before the shop's records began: one opening balance
// line on the account, dated no later than today.
// REQUIRES: connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/instant.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::ledger {

struct OpeningRequest {
    std::int64_t customerId = 0;
    std::int64_t amountPaisa = 0;
    std::string asOfDate;  // as typed
    std::string note;      // as typed
};
struct StoredOpening {
    std::int64_t openingId = 0;
    std::string asOfDate;  // written back canonically
};
// Checked in order: a live customer ("errors.customerGone"), an "YYYY-MM-DD" date
// ("errors.dateFormat"), an amount other than 0 ("errors.openingBalance") within one entry's
// bounds, a date not after today ("errors.openingBalance"), a note of at most 200 characters. The
// customer's stored balance follows the new line. Writes one "opening_balance" audit entry.
Result<StoredOpening> add_opening_balance(db::Db& db, const OpeningRequest& request, Instant now, const std::string& at,
                                          std::int64_t user_id);

}  // namespace tdm::ledger
