// The period summary's line figures from the invoice lines as the shop keeps them summed per
// business day, kind, product and variant (the table sales_line_days, which triggers move with
// every write to the lines and to their bills), summed in one statement instead of a pass over
// every line and its bill.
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

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/reports/reports.h"

namespace tdm::repo {

struct LineFigures {
    std::int64_t lineDiscountPaisa = 0;      // every line's own discount, whatever its product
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

}  // namespace tdm::repo
