// The counter's quick-sale buttons: quick_sale_items.
#pragma once

#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/result.h"
#include "db/search/products_search.h"
#include "services/app_state.h"

namespace tdm::commands::quick_sale_commands {

// The sellable lines of active products flagged for the buttons, by name, at most 30; answered
// whether or not the quick_sale module is on (the screen decides whether to show them).
Result<std::vector<repo::ProductRow>> quick_sale_items(AppState& state, const Caller& caller);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::quick_sale_commands
