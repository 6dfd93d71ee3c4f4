// Held bills: hold_bill, list_held, take_held.
//
// Parked bills belong to the shop, not to a user, and are not audited. They pass neither the
// write gate nor the closed-day check: a cashier can park and recall a bill while the clock
// awaits an admin's confirmation or after the day was closed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/result.h"
#include "db/repo/invoice/held_bills.h"
#include "services/app_state.h"

namespace tdm::commands::held_bills_commands {

// Parks a bill; answers every held bill, the new one last.
Result<std::vector<repo::HeldBill>> hold_bill(AppState& state, const Caller& caller, std::string label,
                                              std::string payload);
Result<std::vector<repo::HeldBill>> list_held(AppState& state);
// Answers the bill and removes it; NotFound when no such bill is held (any more).
Result<repo::HeldBill> take_held(AppState& state, std::int64_t id);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::held_bills_commands
