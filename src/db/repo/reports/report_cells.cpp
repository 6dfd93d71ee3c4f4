/*
 * Runs a report statement and collects its result as table rows. Both read_report_cells overloads
 * prepare the statement with the filter bound, the second with a row limit as well, and then share
 * the loop in read_cells. A failure while preparing, stepping or reading returns the error, and
 * the rows gathered so far are dropped.
 */
#include "db/repo/reports/report_cells.h"

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

Result<std::vector<report_table::Row>> read_cells(db::Stmt& stmt, const std::vector<report_table::Column>& columns) {
    std::vector<report_table::Row> rows;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        report_table::Row row;
        row.reserve(columns.size());
        for (const auto& column : columns) {
            const bool textual =
                column.kind == report_table::ColKind::text || column.kind == report_table::ColKind::date;
            // A cell holds either text or an integer, the other half staying empty. Each read
            // moves on to the next result column, so exactly one read must happen per report
            // column.
            row.push_back(textual ? report_table::Cell{r.text(), std::nullopt}
                                  : report_table::Cell{std::nullopt, r.integer()});
        }
        TRY(r.done("report row"));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

Result<std::vector<report_table::Row>> read_report_cells(db::Db& db, std::string_view sql, const ReportFilter& filter,
                                                         const std::vector<report_table::Column>& columns) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(prepare_report(db, sql, filter));
    return read_cells(stmt, columns);
}

Result<std::vector<report_table::Row>> read_report_cells(db::Db& db, std::string_view sql, const ReportFilter& filter,
                                                         const std::vector<report_table::Column>& columns,
                                                         std::int64_t limit) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(prepare_report(db, sql, filter, limit));
    return read_cells(stmt, columns);
}

}  // namespace tdm::repo
