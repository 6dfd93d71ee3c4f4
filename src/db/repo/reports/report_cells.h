// The one reader of report statements whose result columns are the report's columns: result
// column n fills report column n, as text for text and date columns and as an integer for the
// others (the kinds of core/report_table.h).
//
// Invariants:
//  1. A NULL where a cell is read fails the report (database error), so report statements
//     COALESCE what may be NULL.
//  2. The statement answers exactly as many columns as the report columns given; a statement and
//     its columns that drift apart fail at once.
// REQUIRES: connection locked.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/report_table.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/reports/reports.h"

namespace tdm::repo {

// Runs the report statement `sql` with the filter bound (prepare_report) and makes one report row
// per result row, in the statement's order.
Result<std::vector<report_table::Row>> read_report_cells(db::Db& db, std::string_view sql, const ReportFilter& filter,
                                                         const std::vector<report_table::Column>& columns);
// The same for a first-rows statement, with `limit` bound to its :limit.
Result<std::vector<report_table::Row>> read_report_cells(db::Db& db, std::string_view sql, const ReportFilter& filter,
                                                         const std::vector<report_table::Column>& columns,
                                                         std::int64_t limit);

}  // namespace tdm::repo
