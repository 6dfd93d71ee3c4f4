/*
 * Walks the report table by id and collects the entries whose module is on and whose cost right,
 * if needed, the caller holds. A failed module read hides that report without failing the list.
 */
#include "services/reports/report_list.h"

#include "db/contracts.h"
#include "services/modules.h"
#include "services/reports/catalogue.h"

namespace tdm::reports {

using report_table::kReportCount;
using report_table::ReportId;
using report_table::ReportInfo;

namespace {

// A module that cannot be read counts as off.
bool module_on(db::Db& db, ReportId id) {
    auto module = report_module(id);
    // A report tied to no module is offered without a database read.
    if (!module) return true;
    auto on = modules::is_module_on(db, *module);
    return on && *on;
}

}  // namespace

Result<std::vector<ReportInfo>> offered_reports(db::Db& db, bool may_see_cost) {
    TDM_REQUIRES_LOCK(db);
    std::vector<ReportInfo> list;
    for (int n = 0; n < kReportCount; ++n) {
        // The cast relies on report ids running from 0 without gaps.
        const auto id = static_cast<ReportId>(n);
        if (!module_on(db, id)) continue;
        if (report_needs_cost_right(id) && !may_see_cost) continue;
        list.push_back({id, std::string(report_group(id)), report_undated(id)});
    }
    return list;
}

}  // namespace tdm::reports
