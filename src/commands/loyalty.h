// Loyalty accounts: loyalty_account, set_loyalty_card, adjust_loyalty. All three answer the
// customer's LoyaltyView.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/result.h"
#include "services/app_state.h"
#include "services/customers/loyalty_account_view.h"

namespace tdm::commands::loyalty_commands {

using tdm::customers::LoyaltyView;

// Reads only: a customer without an account (or no customer at all) answers no card, 0 points
// and an empty history, and nothing is created.
Result<LoyaltyView> loyalty_account(AppState& state, std::int64_t customerId);
// Gives the customer a card number of at most 30 characters, or clears it with an empty one;
// "errors.loyaltyCard" when another customer's account holds it. Makes the account when missing.
Result<LoyaltyView> set_loyalty_card(AppState& state, const Caller& caller, std::int64_t customerId,
                                     std::string cardNo);
// Books a correction of at most 1,000,000 points either way that leaves the points at 0 or
// above, with the reason as its note; "errors.loyaltyPoints" otherwise.
Result<LoyaltyView> adjust_loyalty(AppState& state, const Caller& caller, std::int64_t customerId, std::int64_t points,
                                   std::string reason);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::loyalty_commands
