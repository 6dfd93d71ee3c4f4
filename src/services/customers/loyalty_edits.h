// Changes made by hand to a customer's loyalty account: the card number and a correction of the
// points. Either makes the account when the customer has none yet.
#pragma once

#include <cstdint>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::customers {

// NotFound for a customer id that names no customer, deleted ones included.
// REQUIRES: connection locked.
Result<void> require_loyalty_customer(db::Db& db, std::int64_t customer_id);

// Gives the customer the card number (trimmed, at most its length), or clears it with an empty
// one; "errors.loyaltyCard" when another customer holds it.
// REQUIRES: connection locked, inside the caller's write transaction.
Result<void> set_loyalty_card(db::Db& db, std::int64_t customer_id, const std::string& card_no, const std::string& at);

// Adds (or, below 0, takes) 1..1,000,000 points noted with the reason; the balance never goes
// below 0 ("errors.loyaltyPoints"). Writes one "loyalty_adjust" audit entry.
// REQUIRES: connection locked, inside the caller's write transaction.
Result<void> adjust_loyalty_points(db::Db& db, std::int64_t customer_id, std::int64_t points, const std::string& why,
                                   const std::string& at, std::int64_t user_id);

}  // namespace tdm::customers
