// Sales of invoice lines grouped by one key (category, product, brand, supplier, tyre size,
// vehicle, variant), each group with its quantity, sales, cost, profit and margin; and the row
// filter of the discounts report.
#pragma once

#include <string_view>
#include <vector>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/reports/reports.h"
#include "services/reports/report_def.h"

namespace tdm::reports {

// Lines `it` of the live invoices `i` of the filter, products `p` LEFT JOINed, `join` after the
// fixed joins, `extra` ("AND ...", may be empty) after the invoice and product filters; summed
// per `key` (an SQL text expression, NULL or '' showing "—"), ordered by sales descending, then
// key ascending. Columns: label (text), qty, sales, cost, profit (totalled), margin (percent).
// REQUIRES: connection locked.
Result<Table> grouped_sales_rows(db::Db& db, const repo::ReportFilter& filter, std::string_view key,
                                 std::string_view join, std::string_view extra, std::string_view label);

// The rows whose eighth cell (the discounts report's total discount) is not the value 0.
std::vector<Row> drop_zero_rows(std::vector<Row> rows);

}  // namespace tdm::reports
