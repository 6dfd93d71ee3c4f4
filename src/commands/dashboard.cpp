// The dashboard and analytics commands.
#include "commands/dashboard.h"

#include "db/repo/access/permissions.h"
#include "services/business_day.h"

namespace tdm::commands::dashboard_cmds {

Result<::tdm::dashboard::Dashboard> dashboard(AppState& state, const Caller& caller) {
    auto conn = state.lock_db();
    const auto rights = TRY(::tdm::dashboard::dashboard_rights(*conn, caller.user));
    const auto today = TRY(business_date(*conn, caller.now));
    return ::tdm::dashboard::read_dashboard(*conn, today, rights);
}

Result<::tdm::dashboard::Analytics> analytics(AppState& state, const Caller& caller,
                                              ::tdm::dashboard::AnalyticsFilter filter) {
    auto conn = state.lock_db();
    bool may_see_cost = caller.user.role == Role::admin;
    if (!may_see_cost) may_see_cost = TRY(repo::load_permissions(*conn, caller.user.id)).canAddInventory;
    return ::tdm::dashboard::read_analytics(*conn, filter, may_see_cost);
}

}  // namespace tdm::commands::dashboard_cmds
