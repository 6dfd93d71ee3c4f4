#include "commands/quick_sale.h"

#include "commands/command.h"
#include "services/access/cost_visibility.h"

namespace tdm::commands::quick_sale_commands {

namespace {

constexpr std::int64_t kMostButtons = 30;

}  // namespace

Result<std::vector<repo::ProductRow>> quick_sale_items(AppState& state, const Caller& caller) {
    const bool show_costs = TRY(access::can_see_costs(state, caller.user));
    repo::ProductFilter filter;
    filter.quickSale = true;
    filter.limit = kMostButtons;
    auto conn = state.lock_db();
    auto page = TRY(repo::search_product_rows(*conn, filter, show_costs));
    return std::move(page.rows);
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    return {
        bind_command<&quick_sale_items>("quick_sale_items", kSession).reads(),
    };
}

}  // namespace tdm::commands::quick_sale_commands
