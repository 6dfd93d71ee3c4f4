#include "services/reports/engine.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "services/modules.h"
#include "services/reports/catalogue.h"
#include "services/reports/report_dates.h"
#include "services/reports/report_def.h"

namespace tdm::reports {

namespace {

// dateTo may lie at most this many days after dateFrom: 3,661 calendar days in all.
constexpr int kMaxSpanDays = 3660;

constexpr std::array<std::string_view, 5> kCostKeys = {"cost", "profit", "margin", "grossProfit", "netProfit"};

bool is_cost_key(const std::string& key) {
    return std::find(kCostKeys.begin(), kCostKeys.end(), key) != kCostKeys.end();
}

// Removes the cost and profit columns and their cells; true when any was removed.
bool hide_cost(Table& table) {
    std::vector<bool> keep;
    for (const auto& column : table.columns) keep.push_back(!is_cost_key(column.key));
    if (std::all_of(keep.begin(), keep.end(), [](bool k) { return k; })) return false;
    auto kept = [&](auto& cells) {
        std::size_t out = 0;
        for (std::size_t n = 0; n < cells.size(); ++n) {
            if (!keep[n]) continue;
            // A kept cell before the first removed one stays where it is: moving it onto itself
            // would empty it.
            if (out != n) cells[out] = std::move(cells[n]);
            ++out;
        }
        cells.resize(out);
    };
    kept(table.columns);
    for (auto& row : table.rows) kept(row);
    return true;
}

std::vector<Cell> totals_row(const Table& table) {
    std::vector<Cell> totals(table.columns.size());
    for (std::size_t col = 0; col < table.columns.size(); ++col) {
        if (col == 0) {
            totals[col].text = std::to_string(table.rows.size());
        } else if (table.columns[col].total) {
            std::int64_t sum = 0;
            for (const auto& row : table.rows) sum += row[col].value.value_or(0);
            totals[col].value = sum;
        }
    }
    return totals;
}

}  // namespace

Result<void> check_report_access(db::Db& db, ReportId id, const repo::ReportFilter& filter, bool may_see_cost) {
    if (auto module = report_module(id)) TRY(modules::require_module(db, *module));
    if (report_needs_cost_right(id) && !may_see_cost) return AppError::forbidden();
    auto from = parse_report_date(filter.dateFrom);
    if (!from) return AppError::validation("errors.dateFormat");
    auto to = parse_report_date(filter.dateTo);
    if (!to) return AppError::validation("errors.dateFormat");
    auto span = (date::sys_days{*to} - date::sys_days{*from}).count();
    if (span < 0 || span > kMaxSpanDays) return AppError::validation("errors.dateRange");
    return {};
}

Result<Report> build(db::Db& db, ReportId id, const repo::ReportFilter& filter, bool may_see_cost) {
    auto build_rows = report_registry().find(id);
    if (!build_rows) return AppError::internal(std::string("report not built: ") + to_text(id));
    auto table = TRY(build_rows(db, filter));
    Report report;
    report.id = id;
    report.costHidden = !may_see_cost && hide_cost(table);
    report.totals = totals_row(table);
    report.columns = std::move(table.columns);
    report.rows = std::move(table.rows);
    report.dateFrom = filter.dateFrom;
    report.dateTo = filter.dateTo;
    report.undated = report_undated(id);
    return report;
}

}  // namespace tdm::reports
