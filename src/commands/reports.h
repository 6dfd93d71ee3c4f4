// Report commands: list_reports, run_report, report_rows, report_summary, export_report. All stand behind
// canSeeReports (the table's guard), only read, and open no transaction.
//
// The purchase-price right (an admin, or a user holding canAddInventory) decides what a report
// shows: without it the three cost reports are neither listed nor built, every other report loses
// its cost and profit columns, and the summary's cost and profit figures read 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/report_table.h"
#include "core/result.h"
#include "db/repo/reports/reports.h"
#include "services/app_state.h"
#include "services/reports/period_summary.h"

namespace tdm::commands::reports_commands {

// Rows [from, from + count) of one built report, with that build's totals and its number of rows.
// `build` names the build they were cut from: rows of two answers with the same `build` belong to
// one report; a write in between starts a new build with a new number.
struct ReportRows {
    std::vector<report_table::Row> rows;
    std::vector<report_table::Cell> totals;
    std::int64_t rowCount = 0;
    std::int64_t build = 0;
};
TDM_RECORD(ReportRows, rows, totals, rowCount, build)

// The reports the user may open, in catalogue order: a report whose module is off (or whose
// switch cannot be read) is left out, and so are the three cost reports without the right.
Result<std::vector<report_table::ReportInfo>> list_reports(AppState& state, const Caller& caller);

// One report as the screen shows it. Errors: ModuleOff, Forbidden (a cost report without the
// right), "errors.dateFormat", "errors.dateRange".
// With `firstRows`, only the report's first that many rows (none for a count below 1) and
// otherwise the same answer: its totals are still those of every row, so a screen can show a long
// report's top at once and read the rest after. Without it the answer holds every row.
Result<report_table::Report> run_report(AppState& state, const Caller& caller, report_table::ReportId id,
                                        repo::ReportFilter filter, std::optional<std::int64_t> firstRows);

// A stretch of the report run_report answers whole, read from the report kept on the connection
// (built and kept by the first such call, dropped by any row written), so that a screen can read a
// year's report in short answers instead of one long one. Rows past the end are left out (none
// for a count below 1). Errors: those of run_report.
Result<ReportRows> report_rows(AppState& state, const Caller& caller, report_table::ReportId id,
                               repo::ReportFilter filter, std::int64_t from, std::int64_t count);

// The forty figures of the filter's period. Errors: "errors.dateFormat", "errors.dateRange".
Result<reports::Summary> report_summary(AppState& state, const Caller& caller, repo::ReportFilter filter);

// Writes one report, as run_report builds it for the caller, to `path` as CSV or XLSX with the
// screen's texts; answers the number of report rows. Besides run_report's errors: Forbidden
// without canDownloadPurchases (group "purchasing") or canDownloadSales (any other group), checked
// first; "errors.exportFailed" when the headers do not match the report's columns or the file
// cannot be written (the connection is not held while writing).
Result<std::int64_t> export_report(AppState& state, const Caller& caller, report_table::ReportId id,
                                   repo::ReportFilter filter, report_table::ExportFormat format,
                                   report_table::ExportLabels labels, std::string path);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::reports_commands
