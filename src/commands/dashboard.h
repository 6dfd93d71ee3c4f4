// The home dashboard and the analytics view. Both only read, open no transaction and hold the
// connection lock from their first query to their end, so one answer is one moment of the shop.
#pragma once

#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/result.h"
#include "services/app_state.h"
#include "services/dashboard/analytics.h"
#include "services/dashboard/dashboard.h"

namespace tdm::commands::dashboard_commands {

// Any signed-in user; what is filled follows the user's dashboard rights and the module switches.
Result<dashboard::Dashboard> dashboard(AppState& state, const Caller& caller);

// Behind canSeeAnalytics (the table's guard). Errors: "errors.dateFormat", "errors.dateRange".
Result<dashboard::Analytics> analytics(AppState& state, const Caller& caller, dashboard::AnalyticsFilter filter);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::dashboard_commands
