#include "db/repo/reports/sales_line_days.h"

#include <string>

namespace tdm::repo {

namespace {

// A stored group `d` the product filter lets through; one without a product (0) fails it as soon
// as one of its restrictions is set.
const std::string kPasses = sql_concat("((:category IS NULL AND :brand IS NULL AND :supplier IS NULL) OR d.product_id IN "
                                       "(SELECT p.id FROM products p WHERE ",
                                       kProductFilter, "))");

std::string passing_sum(std::string_view also) {
    return sql_concat(", SUM(CASE WHEN ", kPasses, also, " THEN d.line_total_paisa END)");
}

// The exactness first (1 for a period without rows), then the figures in LineFigures' order.
const std::string kStoredFigures = sql_concat(
    "SELECT COALESCE(MIN(d.exact), 1), SUM(d.line_discount_paisa)", passing_sum(""),
    ", SUM(CASE WHEN ", kPasses, " THEN d.itemized_paisa END), SUM(CASE WHEN ", kPasses, " THEN d.cost_paisa END)",
    passing_sum(" AND d.product_id IN (SELECT product_id FROM tyre_specs)"),
    passing_sum(" AND d.product_id IN (SELECT product_id FROM part_numbers)"), passing_sum(" AND d.kind = 'package'"),
    passing_sum(" AND d.kind = 'service' AND d.product_id = 0"),
    passing_sum(" AND d.variant_id IN (SELECT id FROM product_variants WHERE is_default = 0)"),
    " FROM sales_line_days d WHERE d.business_date BETWEEN :from AND :to");

}  // namespace

Result<std::optional<LineFigures>> stored_line_figures(db::Db& db, const ReportFilter& filter) {
    const auto row = TRY(query_int_row(db, kStoredFigures, filter));
    if (row.at(0) == 0) return std::nullopt;
    return LineFigures{row[1], row[2], row[3], row[4], row[5], row[6], row[7], row[8], row[9]};
}

}  // namespace tdm::repo
