// The whole report behind a first-rows answer of a report that has no reader of its first rows
// (engine.h, build_first_rows) and so was built whole for them, kept for the screen's call for
// every row that follows it, so that such a report is built once, not twice.
//
// Invariants:
//  1. What is kept answers only the same report, filter and cost visibility, and only once: the
//     call that takes it leaves nothing behind.
//  2. Any row the connection writes (also one rolled back) drops it, so a kept report is never
//     older than the data it would be built from.
//  3. At most one report is kept per connection; keeping another replaces it.
// REQUIRES: used with the connection locked, like the connection itself.
#pragma once

#include <optional>
#include <string_view>

#include "core/report.h"
#include "db/connection.h"
#include "db/repo/reports/reports.h"

namespace tdm::reports {

class KeptReport : public db::RowCache {
public:
    void row_written(std::string_view, std::int64_t) override { clear(); }

    void keep(ReportId id, const repo::ReportFilter& filter, bool may_see_cost, Report report);
    // The kept report when it is the one asked for; nothing otherwise. Either way nothing stays.
    std::optional<Report> take(ReportId id, const repo::ReportFilter& filter, bool may_see_cost);
    void clear() { kept_.reset(); }

private:
    struct Kept {
        ReportId id;
        repo::ReportFilter filter;
        bool may_see_cost;
        Report report;
    };
    std::optional<Kept> kept_;
};

}  // namespace tdm::reports
