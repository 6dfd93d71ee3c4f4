#include "services/reports/kept_report.h"

#include <utility>

namespace tdm::reports {

void KeptReport::keep(ReportId id, const repo::ReportFilter& filter, bool may_see_cost, Report report) {
    kept_ = Kept{id, filter, may_see_cost, std::move(report)};
}

std::optional<Report> KeptReport::take(ReportId id, const repo::ReportFilter& filter, bool may_see_cost) {
    std::optional<Kept> kept = std::move(kept_);
    kept_.reset();
    if (!kept || kept->id != id || kept->may_see_cost != may_see_cost || !(kept->filter == filter)) return std::nullopt;
    return std::move(kept->report);
}

}  // namespace tdm::reports
