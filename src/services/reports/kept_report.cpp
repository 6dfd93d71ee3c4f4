/*
 * Holds one built report with the arguments it was built for, and hands it out only when id,
 * filter and cost visibility all match.
 */
#include "services/reports/kept_report.h"

#include <utility>

namespace tdm::reports {

using report_table::Report;
using report_table::ReportId;

void KeptReport::keep(ReportId id, const repo::ReportFilter& filter, bool may_see_cost, Report report) {
    kept_ = Kept{id, filter, may_see_cost, std::move(report)};
    // Neither clear nor take sets this back, so a later keep gets a new number.
    ++build_;
}

bool KeptReport::matches(ReportId id, const repo::ReportFilter& filter, bool may_see_cost) const {
    return kept_ && kept_->id == id && kept_->may_see_cost == may_see_cost && kept_->filter == filter;
}

const Report* KeptReport::find(ReportId id, const repo::ReportFilter& filter, bool may_see_cost) const {
    return matches(id, filter, may_see_cost) ? &kept_->report : nullptr;
}

std::optional<Report> KeptReport::take(ReportId id, const repo::ReportFilter& filter, bool may_see_cost) {
    const bool asked_for = matches(id, filter, may_see_cost);
    // Matching comes first because it reads kept_; a moved-from optional still counts as holding a
    // value, hence the reset.
    std::optional<Kept> kept = std::move(kept_);
    kept_.reset();
    if (!asked_for) return std::nullopt;
    return std::move(kept->report);
}

}  // namespace tdm::reports
