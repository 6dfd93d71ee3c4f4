// The statements of the money reports whose rows are read as they stand: what customers owe now,
// the receipts of a period, and expenses and other revenue per category.
//
// The row readers fill the report's columns (read_report_cells); the caller gives the columns in
// the order of the statement's result:
//   receivable_rows        customer, phone, balance
//   recovery_rows          date, customer, paymentType, reference, by, amount
//   expense_category_rows  category, entries, amount (revenue_category_rows alike)
// REQUIRES (all): connection locked. Read only.
#pragma once

#include <vector>

#include "core/report_table.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/reports/reports.h"

namespace tdm::repo {

// Now, not for the dates: live customers who owe (advances are not netted), largest first.
Result<std::vector<report_table::Row>> receivable_rows(db::Db& db, const ReportFilter& filter,
                                                       const std::vector<report_table::Column>& columns);
// Live receipts (not refunds or adjustments) of the period, those taken with an invoice included
// and shown with its number as the reference; by date, then id.
Result<std::vector<report_table::Row>> recovery_rows(db::Db& db, const ReportFilter& filter,
                                                     const std::vector<report_table::Column>& columns);
// The stored live expenses of the period per category, largest first (recurring expenses that
// fell due count once the cash book has copied them).
Result<std::vector<report_table::Row>> expense_category_rows(db::Db& db, const ReportFilter& filter,
                                                             const std::vector<report_table::Column>& columns);
// The live other revenue of the period per category, largest first.
Result<std::vector<report_table::Row>> revenue_category_rows(db::Db& db, const ReportFilter& filter,
                                                             const std::vector<report_table::Column>& columns);

}  // namespace tdm::repo
