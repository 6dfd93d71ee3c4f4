// Loyalty accounts: loyalty_account, set_loyalty_card, adjust_loyalty. All three answer the
// customer's LoyaltyView; points are summed from the ledger's rows at each call, not taken from
// the account's stored balance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/guard.h"
#include "core/record.h"
#include "core/result.h"
#include "db/repo/customers/loyalty_accounts.h"
#include "services/app_state.h"

namespace tdm::commands::loyalty {

// A customer's loyalty box: card, points, their worth and the latest bookings.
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

// Reads only: a customer without an account (or no customer at all) answers no card, 0 points
// and an empty history, and nothing is created.
Result<LoyaltyView> loyalty_account(AppState& state, std::int64_t customerId);
// Gives the customer a card number of at most 30 characters, or clears it with an empty one;
// "errors.loyaltyCard" when another customer's account holds it. Makes the account when missing.
Result<LoyaltyView> set_loyalty_card(AppState& state, const Caller& caller, std::int64_t customerId,
                                     std::string cardNo);
// Books a correction of at most 1,000,000 points either way that leaves the points at 0 or
// above, with the reason as its note; "errors.loyaltyPoints" otherwise.
Result<LoyaltyView> adjust_loyalty(AppState& state, const Caller& caller, std::int64_t customerId,
                                   std::int64_t points, std::string reason);

}  // namespace tdm::commands::loyalty
