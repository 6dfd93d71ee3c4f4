// One whole built report kept on the connection: behind a first-rows answer of a report that has
// no reader of its first rows (engine.h, build_first_rows), for the screen's call for every row,
// and for the calls that read a report in stretches of rows, so that a report is built once, not
// once per call.
//
// Invariants:
//  1. What is kept answers only the same report, filter and cost visibility. Taking it leaves
//     nothing behind; finding it leaves it kept.
//  2. Any row the connection writes (also one rolled back) drops it, so a kept report is never
//     older than the data it would be built from.
//  3. At most one report is kept per connection; keeping another replaces it.
//  4. Every keep gets a build number never given before on this connection, so answers cut from
//     two builds can be told apart.
// REQUIRES: used with the connection locked, like the connection itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/report_table.h"
#include "db/connection.h"
#include "db/repo/reports/reports.h"

namespace tdm::reports {

class KeptReport : public db::RowCache {
public:
    void row_written(std::string_view, std::int64_t) override { clear(); }

    void keep(report_table::ReportId id, const repo::ReportFilter& filter, bool may_see_cost,
              report_table::Report report);
    // The kept report when it is the one asked for; nothing otherwise. Either way nothing stays.
    std::optional<report_table::Report> take(report_table::ReportId id, const repo::ReportFilter& filter,
                                             bool may_see_cost);
    // The kept report when it is the one asked for, left kept; null otherwise. Valid until the
    // next call on this object or row written.
    const report_table::Report* find(report_table::ReportId id, const repo::ReportFilter& filter,
                                     bool may_see_cost) const;
    // The build number of what is kept (meaningful only while something is).
    std::int64_t build() const { return build_; }
    void clear() { kept_.reset(); }

private:
    struct Kept {
        report_table::ReportId id;
        repo::ReportFilter filter;
        bool may_see_cost;
        report_table::Report report;
    };
    bool matches(report_table::ReportId id, const repo::ReportFilter& filter, bool may_see_cost) const;
    std::optional<Kept> kept_;
    std::int64_t build_ = 0;
};

}  // namespace tdm::reports
