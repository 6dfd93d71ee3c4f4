#include "services/reports/report_def.h"

namespace tdm::reports {

const ReportRegistry& report_registry() {
    static const ReportRegistry registry = [] {
        ReportRegistry r;
        register_sales_reports(r);
        register_purchasing_stock_reports(r);
        register_money_reports(r);
        register_staff_module_reports(r);
        return r;
    }();
    return registry;
}

Column plain(std::string key, ColKind kind) { return Column{std::move(key), kind, false}; }
Column totalled(std::string key, ColKind kind) { return Column{std::move(key), kind, true}; }

Cell text_cell(std::string text) { return Cell{std::move(text), std::nullopt}; }
Cell value_cell(std::int64_t value) { return Cell{std::nullopt, value}; }

bool add_checked(std::int64_t& sum, std::int64_t value) { return !__builtin_add_overflow(sum, value, &sum); }

std::int64_t basis_points(std::int64_t numerator, std::int64_t denominator) {
    if (denominator == 0) return 0;
    return static_cast<std::int64_t>(static_cast<__int128>(numerator) * 10000 / denominator);
}

Result<std::vector<Row>> query_rows(db::Db& db, std::string_view sql, const repo::ReportFilter& filter,
                                    const std::vector<Column>& columns) {
    auto stmt = TRY(repo::prepare_report(db, sql, filter));
    std::vector<Row> rows;
    while (TRY(stmt.step())) {
        Row row;
        row.reserve(columns.size());
        for (std::size_t n = 0; n < columns.size(); ++n) {
            int col = static_cast<int>(n);
            if (stmt.is_null(col)) return AppError::database("report: NULL in column " + columns[n].key);
            bool textual = columns[n].kind == ColKind::text || columns[n].kind == ColKind::date;
            row.push_back(textual ? text_cell(stmt.get_text(col)) : value_cell(stmt.get_int(col)));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

Result<Table> query_table(db::Db& db, std::string_view sql, const repo::ReportFilter& filter,
                          std::vector<Column> columns) {
    auto rows = TRY(query_rows(db, sql, filter, columns));
    return Table{std::move(columns), std::move(rows)};
}

}  // namespace tdm::reports
