// The trading sums of each business date of a period, one statement per figure grouped by date:
// invoices, the cost of their lines, credit notes, the cost they returned to stock, expenses and
// other revenue. Each date's sums equal the period summary's sums of the same figures
// (period_summary_sums.h) for a filter narrowed to that one date.
//
// Invariants:
//  1. Only dates with rows of the figure are answered, in no set order; a NULL sum reads 0.
//  2. The invoice and credit-note sums honour the customer, user and staff restrictions, the
//     costs also the product restrictions, as the period summary honours them; expenses and other
//     revenue take none.
// REQUIRES (all): connection locked. Read only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/reports/reports.h"

namespace tdm::repo {

// One date's count of documents and the sums of their totals and tax.
struct DayDocumentSums {
    std::string date;
    std::int64_t count = 0;
    std::int64_t totalPaisa = 0;
    std::int64_t taxPaisa = 0;
};

// Live invoices per date.
Result<std::vector<DayDocumentSums>> invoice_sums_by_day(db::Db& db, const ReportFilter& filter);
// Cost of goods sold per invoice date: stock-product lines at their stored cost.
Result<std::vector<DayValue>> line_cost_by_day(db::Db& db, const ReportFilter& filter);
// Live credit notes per date.
Result<std::vector<DayDocumentSums>> return_sums_by_day(db::Db& db, const ReportFilter& filter);
// Restocked stock-product lines of those credit notes at the invoice line's cost, per note date.
Result<std::vector<DayValue>> return_cost_by_day(db::Db& db, const ReportFilter& filter);
// Live expenses, and other revenue, per date.
Result<std::vector<DayValue>> expenses_by_day(db::Db& db, const ReportFilter& filter);
Result<std::vector<DayValue>> other_revenue_by_day(db::Db& db, const ReportFilter& filter);

}  // namespace tdm::repo
