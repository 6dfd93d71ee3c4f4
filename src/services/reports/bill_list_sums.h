// The bill list's count and totals over a long period, read in slices of whole days at once, as
// the item report's lines are (item_line_sums.h): the caller's connection reads the first slice
// while read-only side connections read the others, and the slices' sums are added up. A year's
// totals read every bill's row and count its lines, several times the first rows' own read.
//
// Invariants:
//  1. The answer is that of one aggregate over the whole filter (repo::bill_list_sums): the slices
//     cover the period's days each once; a sum past 64 bits fails as SQL's SUM does.
//  2. A period shorter than two slices, and any read inside a transaction, stay one aggregate on
//     the caller's connection.
// REQUIRES: connection locked.
#pragma once

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/reports/reports.h"
#include "db/repo/reports/sales_report_rows.h"

namespace tdm::reports {

Result<repo::BillListSums> bill_list_sums(db::Db& db, const repo::ReportFilter& filter);

}  // namespace tdm::reports
