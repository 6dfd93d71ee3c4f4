// Sales of invoice lines grouped by one key (category, product, brand, supplier, tyre size,
// vehicle, variant), each group with its quantity, sales, cost, profit and margin; and the row
// filter of the discounts report.
#pragma once

#include <string_view>
#include <vector>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/reports/reports.h"
#include "db/repo/reports/sales_line_sums.h"
#include "services/reports/report_def.h"

namespace tdm::reports {

// Lines of the live invoices of the filter that pass the product filter, summed per key of
// `grouping` (repo::line_sums_by_key; a NULL or '' key shows "—"), ordered by sales descending,
// then key ascending. Columns: label (text), qty, sales, cost, profit (totalled), margin (percent).
// REQUIRES: connection locked.
Result<Table> grouped_sales_rows(db::Db& db, const repo::ReportFilter& filter, const repo::LineGrouping& grouping,
                                 std::string_view label);

// The rows whose eighth cell (the discounts report's total discount) is not the value 0.
std::vector<report_table::Row> drop_zero_rows(std::vector<report_table::Row> rows);

}  // namespace tdm::reports
