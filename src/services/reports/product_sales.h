// Sales of invoice lines grouped by a key that depends on the line's product alone (its preferred
// supplier, its tyre size), answering exactly as grouped_sales_rows does for such a key.
//
// The lines of the filter's invoices are summed per product in one pass (repo::line_sums_per_product)
// and the key is then looked up once per product. A GROUP BY over the key would sort every line of
// the period (330,000 for a busy year) and evaluate the key's joins on each, which costs several
// times the pass itself.
// REQUIRES: connection locked.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/reports/reports.h"
#include "db/repo/reports/sales_line_sums.h"
#include "services/reports/report_def.h"

namespace tdm::reports {

// `key` is read for the products the product filter lets through (repo::product_keys_of); a product
// without a key row has its lines left out. Lines without a product count under a NULL key
// when `keep_lines_without_product` and no product restriction is set. Columns and order as
// grouped_sales_rows: label, qty, sales, cost, profit, margin; sales descending, then key.
Result<Table> product_keyed_sales_rows(db::Db& db, const repo::ReportFilter& filter, repo::ProductKey key,
                                       bool keep_lines_without_product, std::string_view label);

// The item sales report: the filter's lines grouped by the product's "name (code)", a line without
// a product by its description, answering exactly as grouped_sales_rows does with
// repo::kLinesByProduct (lines are summed per product, a long period in slices read at once
// (item_line_sums.h); each sold product's key is read once, by id when it sold few of the
// catalogue: a long period's beside its lines where a side connection can be opened, a short
// period's after them).
Result<Table> product_sales_rows(db::Db& db, const repo::ReportFilter& filter);
// Its first `count` rows and its totals' figures (report_def.h), with only those rows ordered and made.
Result<TableTop> product_sales_first_rows(db::Db& db, const repo::ReportFilter& filter, std::size_t count);

}  // namespace tdm::reports
