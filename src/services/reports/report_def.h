// How one report is defined and registered.
//
// The catalogue (catalogue.h) fixes each id's group, module, undated flag and whether it needs
// the purchase-price right; a family file only says how the id's table is made. To add a
// report's rows:
//   1. In the family's file (sales_reports.cpp, purchasing_stock_reports.cpp, money_reports.cpp,
//      staff_module_reports.cpp) write `Result<Table> my_rows(db::Db& db, const repo::ReportFilter& f)`
//      returning the columns (plain()/totalled()) and rows (text_cell()/value_cell()), in the
//      report's own row order. The statements live in the report stores (db/repo/reports/);
//      read_table() below covers the common "one result row is one report row" case.
//   2. Add `registry.add(ReportId::my_id, &my_rows);` to the family's register_* function.
//   3. Only for a report long enough that building it whole keeps the screen waiting: a reader of
//      its first rows and totals (BuildFirstRows), added with registry.add_first_rows.
// The builder never hides columns or forms totals: build() does both for every report, so a
// builder always returns its full table (cost and profit columns included) and needs no rights.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/report_table.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/reports/reports.h"

namespace tdm::reports {

// The columns and rows one report builder answers.
struct Table {
    std::vector<report_table::Column> columns;
    std::vector<report_table::Row> rows;
};

// REQUIRES: connection locked (the lock is held from the access check to the end of build).
using BuildRows = Result<Table> (*)(db::Db& db, const repo::ReportFilter& filter);

// A long report's first rows and what its totals row is made of, read without building the rest.
// `table` holds the columns (all of them, as the report's builder answers) and the first rows of
// the builder's table; `rowCount` is the number of rows of the whole table and `sums` holds, for
// each totalled column, the sum of that column over them (any value for the other columns).
struct TableTop {
    Table table;
    std::int64_t rowCount = 0;
    std::vector<std::int64_t> sums;
};
// `count` is at least 0. REQUIRES: connection locked.
using BuildFirstRows = Result<TableTop> (*)(db::Db& db, const repo::ReportFilter& filter, std::size_t count);

// The builders of the reports, one slot per id, and for a few long reports a reader of their first
// rows beside it.
class ReportRegistry {
public:
    void add(report_table::ReportId id, BuildRows build_rows) { builders_[static_cast<int>(id)] = build_rows; }
    // The report's first rows answer exactly as its builder's first rows and totals would.
    void add_first_rows(report_table::ReportId id, BuildFirstRows build_first_rows) {
        first_rows_[static_cast<int>(id)] = build_first_rows;
    }
    // Null when no builder was registered for the id.
    BuildRows find(report_table::ReportId id) const { return builders_[static_cast<int>(id)]; }
    // Null when the report's first rows are only had by building it whole.
    BuildFirstRows find_first_rows(report_table::ReportId id) const { return first_rows_[static_cast<int>(id)]; }

private:
    BuildRows builders_[report_table::kReportCount] = {};
    BuildFirstRows first_rows_[report_table::kReportCount] = {};
};

// The registry with every family registered, made once.
const ReportRegistry& report_registry();

// Each family registers its reports from its own file.
void register_sales_reports(ReportRegistry& registry);
void register_purchasing_stock_reports(ReportRegistry& registry);
void register_money_reports(ReportRegistry& registry);
void register_staff_module_reports(ReportRegistry& registry);

// Column constructors: a plain column, and one whose sum goes into the totals row.
report_table::Column plain(std::string key, report_table::ColKind kind);
report_table::Column totalled(std::string key, report_table::ColKind kind);

report_table::Cell text_cell(std::string text);
report_table::Cell value_cell(std::int64_t value);

// Adds `value` to `sum`; false on 64-bit overflow, where SQL's SUM fails the report too.
bool add_checked(std::int64_t& sum, std::int64_t value);

// numerator × 10,000 / denominator with a 128-bit intermediate, truncated toward zero; 0 when
// the denominator is 0.
std::int64_t basis_points(std::int64_t numerator, std::int64_t denominator);

// A store reader of report rows: it fills the cells of `columns` by their kinds, in the order
// of its statement's result columns (repo::read_report_cells).
using ReadRows = Result<std::vector<report_table::Row>> (*)(db::Db& db, const repo::ReportFilter& filter,
                                                            const std::vector<report_table::Column>& columns);
// The table of `columns` with the rows `read` answers for the filter.
// REQUIRES: connection locked.
Result<Table> read_table(db::Db& db, const repo::ReportFilter& filter, ReadRows read,
                         std::vector<report_table::Column> columns);

}  // namespace tdm::reports
