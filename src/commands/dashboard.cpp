// The dashboard and analytics commands.
#include "commands/dashboard.h"

#include "commands/command.h"
#include "services/access/cost_visibility.h"
#include "services/business_day.h"

namespace tdm::commands::dashboard_commands {

Result<dashboard::Dashboard> dashboard(AppState& state, const Caller& caller) {
    auto conn = state.lock_db();
    const auto rights = TRY(dashboard::dashboard_rights(*conn, caller.user));
    const auto today = TRY(business_date(*conn, caller.now));
    return dashboard::read_dashboard(*conn, today, rights);
}

Result<dashboard::Analytics> analytics(AppState& state, const Caller& caller, dashboard::AnalyticsFilter filter) {
    const bool may_see_cost = TRY(access::can_see_costs(state, caller.user));
    auto conn = state.lock_db();
    return dashboard::read_analytics(*conn, filter, may_see_cost);
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    return {
        bind_command<&dashboard>("dashboard", kSession).reads(),
        bind_command<&analytics>("analytics", needs(access::Permission::canSeeAnalytics), {"filter"}).reads(),
    };
}

}  // namespace tdm::commands::dashboard_commands
