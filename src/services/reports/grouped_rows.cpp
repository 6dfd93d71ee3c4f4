/*
 * Turns line sums per key into a report table: the groups are copied into a vector, sorted, and
 * written as one row each, with profit worked out here from sales and cost. A failed read or
 * subtraction ends the whole report with that error. A separate filter drops rows by one fixed
 * cell.
 */
#include "services/reports/grouped_rows.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "core/money.h"
#include "db/contracts.h"

namespace tdm::reports {

using report_table::ColKind;
using report_table::Row;

namespace {

constexpr const char* kEmDash = "\u2014";

}  // namespace

Result<Table> grouped_sales_rows(db::Db& db, const repo::ReportFilter& filter, const repo::LineGrouping& grouping,
                                 std::string_view label) {
    TDM_REQUIRES_LOCK(db);
    Table table;
    table.columns = {plain(std::string(label), ColKind::text), totalled("qty", ColKind::qty),
                     totalled("sales", ColKind::money),        totalled("cost", ColKind::money),
                     totalled("profit", ColKind::money),       plain("margin", ColKind::percent)};
    auto groups = TRY(repo::line_sums_by_key(db, filter, grouping));
    std::vector<std::pair<std::optional<std::string>, repo::LineSums>> ordered(groups.begin(), groups.end());
    // Sales descending, then key ascending (NULL first, texts bytewise), as ORDER BY would give.
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
        if (a.second.sales != b.second.sales) return a.second.sales > b.second.sales;
        // An empty optional compares less than one holding text, which is what puts the NULL key
        // first.
        return a.first < b.first;
    });
    for (auto& [name, sums] : ordered) {
        std::string text = name.value_or("");
        // Sales and cost each fit; their difference need not (a cost past the sales of the range).
        const std::int64_t profit = TRY(money::checked_sub(sums.sales, sums.cost));
        // A NULL key and an empty one show the same dash but are not merged here.
        table.rows.push_back({text_cell(text.empty() ? kEmDash : std::move(text)), value_cell(sums.qty),
                              value_cell(sums.sales), value_cell(sums.cost), value_cell(profit),
                              value_cell(basis_points(profit, sums.sales))});
    }
    return table;
}

std::vector<Row> drop_zero_rows(std::vector<Row> rows) {
    std::vector<Row> kept;
    for (auto& row : rows) {
        // Needs rows of at least eight cells. A cell without a value differs from 0, so its row is
        // kept.
        if (row[7].value != std::optional<std::int64_t>(0)) kept.push_back(std::move(row));
    }
    return kept;
}

}  // namespace tdm::reports
