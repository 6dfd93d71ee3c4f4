// The records a built report is made of, as they cross the wire: the 32 report ids, the column
// kinds, columns, cells, the report itself, one entry of the report list, and what an export of a
// report is asked for (the file format and the screen's translated texts).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.h"

namespace tdm::report_table {

// The fixed catalogue, in the order of the report list.
enum class ReportId {
    sales,
    daily,
    categories,
    products,
    brands,
    customers,
    discounts,
    tax,
    returns,
    purchases,
    supplier_sales,
    supplier_payments,
    liabilities,
    receivables,
    recovery,
    expenses,
    revenue,
    cash,
    commission,
    profit_loss,
    stock_value,
    serials,
    tyre_sizes,
    parts_by_vehicle,
    wash_packages,
    memberships,
    labour,
    targets,
    coupons,
    loyalty,
    exchanges,
    variants,
};
TDM_ENUM(ReportId, sales, daily, categories, products, brands, customers, discounts, tax, returns, purchases,
         supplier_sales, supplier_payments, liabilities, receivables, recovery, expenses, revenue, cash, commission,
         profit_loss, stock_value, serials, tyre_sizes, parts_by_vehicle, wash_packages, memberships, labour, targets,
         coupons, loyalty, exchanges, variants)

inline constexpr int kReportCount = 32;

// How the cells of a column are held: text and date in `text`, the others in `value`.
// "int" is a C++ keyword, so its enumerator is `count`; the wire text stays "int".
enum class ColKind { text, date, money, qty, count, percent };

const char* to_text(ColKind kind);
std::string wire_read(const Json& j, ColKind& out);
inline Json wire_write(const ColKind& v) { return to_text(v); }
inline std::string wire_name(const ColKind*) { return "ColKind"; }
void wire_describe(command_catalog::TypeRegistry& r, const ColKind*);

struct Column {
    std::string key;
    ColKind kind = ColKind::text;
    bool total = false;
};
TDM_DOCS(Column, "", {"key", "i18n key `reports.cols.<key>`."})
TDM_RECORD(Column, key, kind, total)

struct Cell {
    std::optional<std::string> text;
    std::optional<std::int64_t> value;
};
TDM_RECORD(Cell, text, value)

using Row = std::vector<Cell>;

struct Report {
    ReportId id = ReportId::sales;
    std::vector<Column> columns;
    std::vector<Row> rows;
    std::vector<Cell> totals;
    std::string dateFrom;
    std::string dateTo;
    bool undated = false;
    bool costHidden = false;
};
TDM_DOCS(Report, "One built report.",
         {"costHidden", "Cost and profit columns left out for users who may not see purchase prices."})
TDM_RECORD(Report, id, columns, rows, totals, dateFrom, dateTo, undated, costHidden)

struct ReportInfo {
    ReportId id = ReportId::sales;
    std::string group;
    bool undated = false;
};
TDM_RECORD(ReportInfo, id, group, undated)

enum class ExportFormat { csv, xlsx };
TDM_ENUM(ExportFormat, csv, xlsx)

// The screen's texts for an exported report, already translated.
struct ExportLabels {
    std::string title;
    std::string subtitle;
    std::vector<std::string> headers;
    std::string total;
};
TDM_DOCS(ExportLabels, "The screen's texts for an exported report.", {"title", "The report's name (workbook only)."},
         {"subtitle", "The date or date range under the title (workbook only)."},
         {"headers", "One header per report column, in column order, after cost hiding."},
         {"total", "Caption of the totals row; replaces its first cell."})
TDM_RECORD(ExportLabels, title, subtitle, headers, total)

}  // namespace tdm::report_table
