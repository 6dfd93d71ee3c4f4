/*
 * Gathers the report families' builders into one registry and supplies what builders make tables
 * from: columns, cells, checked sums, ratios and a reader that pairs columns with stored rows.
 */
#include "services/reports/report_def.h"

#include "db/contracts.h"

namespace tdm::reports {

using report_table::Cell;
using report_table::ColKind;
using report_table::Column;

const ReportRegistry& report_registry() {
    // Filled on the first call; concurrent first callers wait until it is complete.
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

// On overflow the wrapped result is still stored, so `sum` is unusable after false.
bool add_checked(std::int64_t& sum, std::int64_t value) { return !__builtin_add_overflow(sum, value, &sum); }

std::int64_t basis_points(std::int64_t numerator, std::int64_t denominator) {
    if (denominator == 0) return 0;
    // 1 of 3 gives 3333, -1 of 3 gives -3333.
    return static_cast<std::int64_t>(static_cast<__int128>(numerator) * 10000 / denominator);
}

Result<Table> read_table(db::Db& db, const repo::ReportFilter& filter, ReadRows read, std::vector<Column> columns) {
    TDM_REQUIRES_LOCK(db);
    // Must come before the return, which moves `columns` away.
    auto rows = TRY(read(db, filter, columns));
    return Table{std::move(columns), std::move(rows)};
}

}  // namespace tdm::reports
