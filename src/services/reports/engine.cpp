#include "services/reports/engine.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "db/contracts.h"
#include "services/modules.h"
#include "services/reports/catalogue.h"
#include "services/reports/report_dates.h"
#include "services/reports/report_def.h"

namespace tdm::reports {

using report_table::Cell;
using report_table::Column;
using report_table::Report;
using report_table::ReportId;

namespace {

// dateTo may lie at most this many days after dateFrom: 3,661 calendar days in all.
constexpr int kMaxSpanDays = 3660;

constexpr std::array<std::string_view, 5> kCostKeys = {"cost", "profit", "margin", "grossProfit", "netProfit"};

bool is_cost_key(const std::string& key) {
    return std::find(kCostKeys.begin(), kCostKeys.end(), key) != kCostKeys.end();
}

// Which columns the user sees: all but the cost and profit ones without the purchase-price right.
std::vector<bool> shown_columns(const std::vector<Column>& columns, bool may_see_cost) {
    std::vector<bool> shown;
    for (const auto& column : columns) shown.push_back(may_see_cost || !is_cost_key(column.key));
    return shown;
}

// Keeps the cells of the shown columns, in order.
template <typename T>
void keep_shown(std::vector<T>& cells, const std::vector<bool>& shown) {
    std::size_t out = 0;
    for (std::size_t n = 0; n < cells.size(); ++n) {
        if (!shown[n]) continue;
        // A kept cell before the first removed one stays where it is: moving it onto itself
        // would empty it.
        if (out != n) cells[out] = std::move(cells[n]);
        ++out;
    }
    cells.resize(out);
}

// Removes the cost and profit columns the user may not see, with their cells and sums; true when
// any was removed.
bool hide_cost(Table& table, std::vector<std::int64_t>& sums, bool may_see_cost) {
    const auto shown = shown_columns(table.columns, may_see_cost);
    if (std::all_of(shown.begin(), shown.end(), [](bool s) { return s; })) return false;
    keep_shown(table.columns, shown);
    for (auto& row : table.rows) keep_shown(row, shown);
    keep_shown(sums, shown);
    return true;
}

// Each column's sum over every row (0 for a column without a total). Sums wrap as the report's
// own addition always has.
std::vector<std::int64_t> column_sums(const Table& table) {
    std::vector<std::int64_t> sums(table.columns.size(), 0);
    for (std::size_t col = 0; col < table.columns.size(); ++col) {
        if (!table.columns[col].total) continue;
        std::uint64_t sum = 0;
        for (const auto& row : table.rows) sum += static_cast<std::uint64_t>(row[col].value.value_or(0));
        sums[col] = static_cast<std::int64_t>(sum);
    }
    return sums;
}

// The first cell counts the rows; a totalled column holds its sum.
std::vector<Cell> totals_row(const std::vector<Column>& columns, std::int64_t row_count,
                             const std::vector<std::int64_t>& sums) {
    std::vector<Cell> totals(columns.size());
    for (std::size_t col = 0; col < columns.size(); ++col) {
        if (col == 0) {
            totals[col].text = std::to_string(row_count);
        } else if (columns[col].total) {
            totals[col].value = sums[col];
        }
    }
    return totals;
}

Report report_of(ReportId id, const repo::ReportFilter& filter, Table table, std::int64_t row_count,
                 std::vector<std::int64_t> sums, bool may_see_cost) {
    Report report;
    report.id = id;
    report.costHidden = hide_cost(table, sums, may_see_cost);
    report.totals = totals_row(table.columns, row_count, sums);
    report.columns = std::move(table.columns);
    report.rows = std::move(table.rows);
    report.dateFrom = filter.dateFrom;
    report.dateTo = filter.dateTo;
    report.undated = report_undated(id);
    return report;
}

}  // namespace

Result<void> check_report_access(db::Db& db, ReportId id, const repo::ReportFilter& filter, bool may_see_cost) {
    TDM_REQUIRES_LOCK(db);
    if (auto module = report_module(id)) TRY(modules::require_module(db, *module));
    if (report_needs_cost_right(id) && !may_see_cost) return AppError::forbidden();
    const auto days = period_day_count(filter);
    if (!days) return AppError::validation("errors.dateFormat");
    const auto span = *days - 1;
    if (span < 0 || span > kMaxSpanDays) return AppError::validation("errors.dateRange");
    return {};
}

Result<Report> build(db::Db& db, ReportId id, const repo::ReportFilter& filter, bool may_see_cost) {
    TDM_REQUIRES_LOCK(db);
    auto build_rows = report_registry().find(id);
    if (!build_rows) return AppError::internal(std::string("report not built: ") + to_text(id));
    auto table = TRY(build_rows(db, filter));
    auto sums = column_sums(table);
    const auto row_count = static_cast<std::int64_t>(table.rows.size());
    return report_of(id, filter, std::move(table), row_count, std::move(sums), may_see_cost);
}

Result<std::optional<Report>> build_first_rows(db::Db& db, ReportId id, const repo::ReportFilter& filter,
                                               bool may_see_cost, std::size_t count) {
    TDM_REQUIRES_LOCK(db);
    auto build_first = report_registry().find_first_rows(id);
    if (!build_first) return std::optional<Report>();
    auto top = TRY(build_first(db, filter, count));
    return std::optional<Report>(
        report_of(id, filter, std::move(top.table), top.rowCount, std::move(top.sums), may_see_cost));
}

}  // namespace tdm::reports
