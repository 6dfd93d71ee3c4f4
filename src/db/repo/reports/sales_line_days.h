// The period summary's line figures, and the sales per product of the item report and the line
// count of the bill list, from the invoice lines as the shop keeps them summed per business day,
// kind, product and variant (the table sales_line_days) and per calendar year and product
// (sales_line_years), which triggers move with every write to the lines and to their bills: read
// from a row per day and group, or per year and product, instead of a pass over every line and
// its bill.
//
// Invariants:
//  1. The figures are those of the period's groups of lines (period_line_groups) classified as the
//     period summary classifies them: the same products and variants, the same product filter.
//  2. A period holding a row whose figures are not kept exactly (a step past 64 bits) has no
//     stored figures; a sum past 64 bits fails the read, as SQL's SUM does.
// REQUIRES: connection locked. Read only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/reports/per_product_sums.h"
#include "db/repo/reports/reports.h"

namespace tdm::repo {

struct LineFigures {
    std::int64_t lineDiscountPaisa = 0;  // every line's own discount, whatever its product
    // The lines the product filter lets through:
    std::int64_t lineSalesPaisa = 0;         // their totals
    std::int64_t itemizedDiscountPaisa = 0;  // as LineGroup's
    std::int64_t costPaisa = 0;              // as LineGroup's
    std::int64_t tyreSalesPaisa = 0;         // products with a tyre size
    std::int64_t partSalesPaisa = 0;         // products with a part number
    std::int64_t packageSalesPaisa = 0;      // package lines
    std::int64_t labourPaisa = 0;            // service lines without a product
    std::int64_t variantSalesPaisa = 0;      // variants other than a product's default one
};

// The line figures of the period's live invoices, or nothing as invariant 2 says. Only the
// filter's dates and product restrictions are read: the customer, user and staff are not kept apart.
Result<std::optional<LineFigures>> stored_line_figures(db::Db& db, const ReportFilter& filter);

// A run of days, "YYYY-MM-DD" both, whose kept lines are added to a period's, or taken away from
// them: a period is read as the runs' signed sum (a year's rows less the days it holds past the
// period cost far fewer rows than the days within it).
struct KeptRun {
    std::string from;
    std::string to;
    bool takenAway = false;
};

// Every line of the live invoices of the runs' days summed per product (quantity, sales, cost) as
// line_sums_per_product_or_description sums them: a run of one whole calendar year is read from
// its year rows, any other from its day rows. Nothing when the runs hold lines without a product
// (summed per description there, which the rows do not keep), a row as invariant 2 says, or a sum
// that leaves 64 bits on the way. Only the runs' dates are read: no product filter, and the
// customer, user and staff are not kept apart.
Result<std::optional<PerProductSums>> kept_sums_per_product(db::Db& db, const std::vector<KeptRun>& runs);

// The number of lines of the live invoices of the runs' days, read as kept_sums_per_product reads them.
Result<std::int64_t> kept_line_count(db::Db& db, const std::vector<KeptRun>& runs);

}  // namespace tdm::repo
