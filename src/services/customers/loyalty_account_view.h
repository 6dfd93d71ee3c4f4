// What a customer's loyalty box shows: card, points, what they are worth and the latest
// bookings. Points are summed from the ledger's rows, not taken from the account's stored
// balance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/customers/loyalty_accounts.h"

namespace tdm::customers {

struct LoyaltyView {
    std::int64_t customerId = 0;
    std::string cardNo;  // "" when the customer has no card
    std::int64_t points = 0;
    std::int64_t valuePaisa = 0;
    std::int64_t minRedeemPoints = 0;
    std::vector<repo::LoyaltyEntry> history;  // newest first, at most 200
};
TDM_DOCS(LoyaltyView, "A customer's loyalty card, points and latest bookings.",
         {"valuePaisa", "What the points are worth at the counter now."},
         {"minRedeemPoints", "The fewest points one sale may redeem."},
         {"history", "The latest bookings, newest first, at most 200."})
TDM_RECORD(LoyaltyView, customerId, cardNo, points, valuePaisa, minRedeemPoints, history)

// A customer without an account (or no customer at all) has no card, 0 points and no history.
// REQUIRES: connection locked (in the caller's transaction when it writes).
Result<LoyaltyView> loyalty_view(db::Db& db, std::int64_t customer_id);

}  // namespace tdm::customers
