// The reports a user is offered.
#pragma once

#include <vector>

#include "core/report_table.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::reports {

// Every report in id order, less those whose module is off and, without the right to see costs,
// those that need it. REQUIRES: connection locked.
Result<std::vector<report_table::ReportInfo>> offered_reports(db::Db& db, bool may_see_cost);

}  // namespace tdm::reports
