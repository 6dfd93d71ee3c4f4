// Report commands: list_reports, run_report, report_rows, report_summary, export_report.
#include "commands/reports.h"

#include <algorithm>

#include "commands/command.h"
#include "db/repo/settings.h"
#include "export/csv.h"
#include "export/xlsx.h"
#include "services/access/cost_visibility.h"
#include "services/backup/shop_file_guard.h"
#include "services/reports/catalogue.h"
#include "services/reports/download_right.h"
#include "services/reports/engine.h"
#include "services/reports/kept_report.h"
#include "services/reports/report_list.h"

namespace tdm::commands::reports_commands {

namespace {

using report_table::ReportId;

// Holds by value all that the file writers need from the database, so the connection can be let go
// before writing starts.
struct BuiltExport {
    report_table::Report report;
    std::string date_format;
};

// Access check, build and date format share one lock, which ends when the function returns. The
// check comes first, so a refused report is never built.
Result<BuiltExport> build_for_export(AppState& state, ReportId id, const repo::ReportFilter& filter,
                                     bool may_see_cost) {
    auto conn = state.lock_db();
    TRY(reports::check_report_access(*conn, id, filter, may_see_cost));
    auto report = TRY(reports::build(*conn, id, filter, may_see_cost));
    auto date_format = TRY(repo::load_regional_settings(*conn)).dateFormat;
    return BuiltExport{std::move(report), std::move(date_format)};
}

}  // namespace

Result<std::vector<report_table::ReportInfo>> list_reports(AppState& state, const Caller& caller) {
    // can_see_costs is handed the state, not a connection, and is called before lock_db; the other
    // commands here keep the same order.
    const bool may_see_cost = TRY(access::can_see_costs(state, caller.user));
    auto conn = state.lock_db();
    return reports::offered_reports(*conn, may_see_cost);
}

// Answers by the cheapest way open: a whole report already kept, then a reader of the first rows
// alone, then a full build.
Result<report_table::Report> run_report(AppState& state, const Caller& caller, ReportId id, repo::ReportFilter filter,
                                        std::optional<std::int64_t> firstRows) {
    const bool may_see_cost = TRY(access::can_see_costs(state, caller.user));
    auto conn = state.lock_db();
    // The kept report is looked up by id, filter and cost right together, so a caller without the
    // right does not ask for one built with cost figures.
    auto& kept = conn->row_cache<reports::KeptReport>();
    if (!firstRows) {
        // Taking moves the report out instead of copying its rows. The access check is not
        // repeated, since a report is kept here only after that check passed for the same id,
        // filter and right.
        if (auto whole = kept.take(id, filter, may_see_cost)) return std::move(*whole);
    }
    TRY(reports::check_report_access(*conn, id, filter, may_see_cost));
    if (!firstRows) return reports::build(*conn, id, filter, may_see_cost);
    // A negative count becomes 0 before the cast; cast directly, -1 would turn into the largest
    // size_t and ask for every row.
    const auto count = static_cast<std::size_t>(std::max<std::int64_t>(*firstRows, 0));
    // An error returns at once through TRY; only an empty result, meaning no such reader, falls
    // through to the full build.
    if (auto first = TRY(reports::build_first_rows(*conn, id, filter, may_see_cost, count))) {
        return std::move(*first);
    }
    // A report without a reader of its first rows is built whole: its totals were taken over every
    // row, only the rows sent are cut, and the whole report waits for the call for every row that
    // the screen makes next.
    auto report = TRY(reports::build(*conn, id, filter, may_see_cost));
    // The rows are moved out first so that copying the report copies only its other members. With
    // 5000 rows and a count of 50, the copy starts with no rows, gets 50, and the 5000 are moved
    // back without being copied.
    std::vector<report_table::Row> rows = std::move(report.rows);
    report_table::Report first = report;
    first.rows.assign(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(std::min(count, rows.size())));
    // The rows must be back before keep, or the next call would be answered with an empty report.
    report.rows = std::move(rows);
    kept.keep(id, filter, may_see_cost, std::move(report));
    return first;
}

Result<ReportRows> report_rows(AppState& state, const Caller& caller, ReportId id, repo::ReportFilter filter,
                               std::int64_t from, std::int64_t count) {
    const bool may_see_cost = TRY(access::can_see_costs(state, caller.user));
    auto conn = state.lock_db();
    auto& kept = conn->row_cache<reports::KeptReport>();
    // Unlike take, find leaves the report in place and gives a pointer into it, so the next
    // stretch can be cut from the same build.
    const auto* report = kept.find(id, filter, may_see_cost);
    if (!report) {
        TRY(reports::check_report_access(*conn, id, filter, may_see_cost));
        kept.keep(id, filter, may_see_cost, TRY(reports::build(*conn, id, filter, may_see_cost)));
        // The new report was moved into the keeper, so the pointer has to be fetched again from
        // there.
        report = kept.find(id, filter, may_see_cost);
    }
    const auto size = static_cast<std::int64_t>(report->rows.size());
    // Both ends are clamped to the rows there are. With 120 rows, from 100 and count 50 give rows
    // 100 to 119; from 200 gives an empty stretch at 120, and a count of -1 an empty one at
    // `from`.
    const auto begin = std::clamp<std::int64_t>(from, 0, size);
    const auto end = std::clamp<std::int64_t>(begin + std::max<std::int64_t>(count, 0), begin, size);
    return ReportRows{{report->rows.begin() + begin, report->rows.begin() + end}, report->totals, size, kept.build()};
}

Result<reports::Summary> report_summary(AppState& state, const Caller& caller, repo::ReportFilter filter) {
    const bool may_see_cost = TRY(access::can_see_costs(state, caller.user));
    auto conn = state.lock_db();
    // The daily report needs no module and no right, so only the dates are checked.
    TRY(reports::check_report_access(*conn, ReportId::daily, filter, true));
    auto summary = TRY(reports::period_summary(*conn, filter));
    // period_summary takes no cost flag, so the cost figures are removed from its finished answer.
    return may_see_cost ? summary : reports::without_cost(summary);
}

Result<std::int64_t> export_report(AppState& state, const Caller& caller, ReportId id, repo::ReportFilter filter,
                                   report_table::ExportFormat format, report_table::ExportLabels labels,
                                   std::string path) {
    // The path is checked before anything else, so a refused target costs no build and is never
    // opened for writing.
    TRY(backup::refuse_shop_file(state.data_dir(), path));
    const bool may_see_cost = TRY(access::can_see_costs(state, caller.user));
    {
        // The inner block ends this lock before build_for_export takes its own.
        auto conn = state.lock_db();
        TRY(reports::require_download_right(*conn, caller.user, id));
    }
    auto built = TRY(build_for_export(state, id, filter, may_see_cost));
    // A caller without the cost right gets fewer columns, so headers made for the full report, say
    // 8 against 6 columns, are refused here before a file is started.
    if (labels.headers.size() != built.report.columns.size()) return AppError::validation("errors.exportFailed");
    if (format == report_table::ExportFormat::csv) {
        return exports::write_report_csv(path, built.report, labels, built.date_format);
    }
    return exports::write_report_xlsx(path, built.report, labels, built.date_format);
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    // export_report counts as a read because it changes no database rows. The permission here only
    // opens the reports; the right to download is checked inside the command.
    return {
        bind_command<&list_reports>("list_reports", needs(access::Permission::canSeeReports)).reads(),
        bind_command<&run_report>("run_report", needs(access::Permission::canSeeReports), {"id", "filter", "firstRows"})
            .reads(),
        bind_command<&report_rows>("report_rows", needs(access::Permission::canSeeReports),
                                   {"id", "filter", "from", "count"})
            .reads(),
        bind_command<&report_summary>("report_summary", needs(access::Permission::canSeeReports), {"filter"}).reads(),
        bind_command<&export_report>("export_report", needs(access::Permission::canSeeReports),
                                     {"id", "filter", "format", "labels", "path"})
            .reads(),
    };
}

}  // namespace tdm::commands::reports_commands
