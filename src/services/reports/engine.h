// Running one report: the access check and build (the family's rows, cost hiding, totals row).
//
// Calling order: the purchase-price right is known (commands ask it before taking the lock);
// take the connection lock; check_report_access; build; release the lock.
// REQUIRES: connection locked for both.
#pragma once

#include <cstddef>
#include <optional>

#include "core/report_table.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/reports/reports.h"

namespace tdm::reports {

// In order: the report's module is on (ModuleOff); the purchase-price right for the three cost
// reports (Forbidden); both dates well-formed "YYYY-MM-DD" ("errors.dateFormat", dateFrom
// first); dateTo not before dateFrom and at most 3,660 days after it ("errors.dateRange").
Result<void> check_report_access(db::Db& db, report_table::ReportId id, const repo::ReportFilter& filter,
                                 bool may_see_cost);

// The report as the screen shows it: without the cost and profit columns ("cost", "profit",
// "margin", "grossProfit", "netProfit") when the user may not see purchase prices, and with its
// totals row.
Result<report_table::Report> build(db::Db& db, report_table::ReportId id, const repo::ReportFilter& filter,
                                   bool may_see_cost);

// The report as build answers it, but with only its first `count` rows, read without building the
// rest: the totals row still counts and sums every row. Nothing when the report has no reader of
// its first rows (report_def.h); then only building it whole gives them.
Result<std::optional<report_table::Report>> build_first_rows(db::Db& db, report_table::ReportId id,
                                                             const repo::ReportFilter& filter, bool may_see_cost,
                                                             std::size_t count);

}  // namespace tdm::reports
