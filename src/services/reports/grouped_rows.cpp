#include "services/reports/grouped_rows.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace tdm::reports {

namespace {

constexpr const char* kEmDash = "\u2014";

// One row per line: the key, then quantity, sales and cost. The lines are summed per key here
// rather than by GROUP BY: sorting every line of a year by its key costs more than the query.
std::string line_sql(std::string_view key, std::string_view join, std::string_view extra) {
    std::string sql = "SELECT ";
    sql += key;
    sql += ", it.qty_milli, it.line_total_paisa, ";
    sql += repo::line_cost_sql();
    sql += " FROM invoice_items it JOIN invoices i ON i.id = it.invoice_id LEFT JOIN products p ON p.id = "
           "it.product_id ";
    sql += join;
    sql += " WHERE ";
    sql += repo::kInvoiceFilter;
    sql += " AND ";
    sql += repo::kProductFilter;
    sql += " ";
    sql += extra;
    return sql;
}

struct Sums {
    std::int64_t qty = 0;
    std::int64_t sales = 0;
    std::int64_t cost = 0;
};

// A NULL key is its own group, apart from an empty text, as with GROUP BY.
using Groups = std::unordered_map<std::optional<std::string>, Sums>;

Result<Groups> sum_lines(db::Db& db, const std::string& sql, const repo::ReportFilter& filter) {
    auto stmt = TRY(repo::prepare_report(db, sql, filter));
    Groups groups;
    while (TRY(stmt.step())) {
        auto& sums = groups[stmt.get_opt_text(0)];
        auto value = [&](int col) { return stmt.is_null(col) ? std::int64_t{0} : stmt.get_int(col); };
        if (!add_checked(sums.qty, value(1)) || !add_checked(sums.sales, value(2)) ||
            !add_checked(sums.cost, value(3))) {
            return AppError::database("report: integer overflow");
        }
    }
    return groups;
}

}  // namespace

Result<Table> grouped_sales_rows(db::Db& db, const repo::ReportFilter& filter, std::string_view key,
                                 std::string_view join, std::string_view extra, std::string_view label) {
    Table table;
    table.columns = {plain(std::string(label), ColKind::text), totalled("qty", ColKind::qty),
                     totalled("sales", ColKind::money),        totalled("cost", ColKind::money),
                     totalled("profit", ColKind::money),       plain("margin", ColKind::percent)};
    auto groups = TRY(sum_lines(db, line_sql(key, join, extra), filter));
    std::vector<std::pair<std::optional<std::string>, Sums>> ordered(groups.begin(), groups.end());
    // Sales descending, then key ascending (NULL first, texts bytewise), as ORDER BY would give.
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
        if (a.second.sales != b.second.sales) return a.second.sales > b.second.sales;
        return a.first < b.first;
    });
    for (auto& [name, sums] : ordered) {
        std::string text = name.value_or("");
        table.rows.push_back({text_cell(text.empty() ? kEmDash : std::move(text)), value_cell(sums.qty),
                              value_cell(sums.sales), value_cell(sums.cost), value_cell(sums.sales - sums.cost),
                              value_cell(basis_points(sums.sales - sums.cost, sums.sales))});
    }
    return table;
}

std::vector<Row> drop_zero_rows(std::vector<Row> rows) {
    std::vector<Row> kept;
    for (auto& row : rows) {
        if (row[7].value != std::optional<std::int64_t>(0)) kept.push_back(std::move(row));
    }
    return kept;
}

}  // namespace tdm::reports
