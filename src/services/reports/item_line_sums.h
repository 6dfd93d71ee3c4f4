// The item report's lines summed per product and per description: from the sums the shop keeps per
// year and day (repo::kept_sums_per_product over kept_runs.h's runs) where the filter and the
// period's lines allow, else over a long period read in slices at once (sliced_read.h). A year's
// 600,000 lines cost several times a short report's whole answer in one pass.
//
// Invariants:
//  1. The sums are those of one pass (repo::line_sums_per_product_or_description over the whole
//     filter): the kept sums are those of every line of the period's live invoices, read only
//     without a customer, user or staff restriction; every slice walks the lines as the whole
//     period would, so each line is read once.
//  2. A period whose lines are read all at once (repo::LineWalk::all_lines) stays one pass, as do
//     those sliced_read.h keeps whole.
// REQUIRES: connection locked.
#pragma once

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/reports/reports.h"
#include "db/repo/reports/sales_line_sums.h"

namespace tdm::reports {

// Adds `more` into `sums`; a sum past 64 bits fails as SQL's SUM does.
Result<void> add_line_sums(repo::LineSums& sums, const repo::LineSums& more);

Result<repo::ProductOrDescriptionLineSums> item_line_sums(db::Db& db, const repo::ReportFilter& filter);

}  // namespace tdm::reports
