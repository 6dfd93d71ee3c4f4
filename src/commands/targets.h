// Sales targets: sales_targets, save_sales_targets. Both need the module "targets".
#pragma once

#include <cstdint>
#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/result.h"
#include "db/repo/reports/sales_targets.h"
#include "services/app_state.h"

namespace tdm::commands::targets_commands {

// Every live staff member with a target in the year, and every active sales person, by name,
// with the twelve monthly targets and what each achieved per month.
Result<std::vector<repo::TargetRow>> sales_targets(AppState& state, std::int32_t year);
// Sets one staff member's twelve targets of a year (0 removes a month) and answers the year's list.
Result<std::vector<repo::TargetRow>> save_sales_targets(AppState& state, const Caller& caller, std::int64_t staffId,
                                                        std::int32_t year, std::vector<std::int64_t> targetsPaisa);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::targets_commands
