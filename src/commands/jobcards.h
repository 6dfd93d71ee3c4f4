// Job cards: set_labour_commission, labour_commission.
#pragma once

#include <cstdint>

#include "commands/guard.h"
#include "core/result.h"
#include "services/app_state.h"

namespace tdm::commands::jobcards {

// The shop-wide labour commission rate in basis points (0 to 10,000); answers the stored rate.
// Passes no write gate: the rate can be changed while the clock awaits confirmation.
Result<std::int64_t> set_labour_commission(AppState& state, const Caller& caller, std::int64_t bp);
Result<std::int64_t> labour_commission(AppState& state);

}  // namespace tdm::commands::jobcards
