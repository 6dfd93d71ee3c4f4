// The item report's lines summed per product and per description, over a long period read in
// slices of whole days at once: the caller's connection reads the first slice while read-only side
// connections (db/search/side_connection.h) read the others, and the slices' sums are added up.
// A year's 600,000 lines cost several times a short report's whole answer in one pass; they are
// reads only, so the shop's writes wait on none of them.
//
// Invariants:
//  1. The sums are those of one pass (repo::line_sums_per_product_or_description over the whole
//     filter): the slices cover the period's days each once and every slice walks the lines as the
//     whole period would, so each line is read once; a sum past 64 bits fails as SQL's SUM does.
//  2. A period of fewer than two slices' worth of days, one whose lines are read all at once
//     (repo::LineWalk::all_lines), and any read inside a transaction (whose side connections would
//     not see its writes) stay one pass on the caller's connection.
// REQUIRES: connection locked (the side connections see only what is committed, and nothing is
// written while the lock is held).
#pragma once

#include <vector>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/reports/reports.h"
#include "db/repo/reports/sales_line_sums.h"

namespace tdm::reports {

// Fewer days than this per slice are not worth a connection and a thread of their own.
inline constexpr int kLeastDaysPerSlice = 28;

// The filter's period cut into at most `most` runs of whole days, each at least kLeastDaysPerSlice
// long (one run when the period is shorter than two, or a date does not parse), in order, each as
// the filter with its dates narrowed; the runs meet without a gap or an overlap.
std::vector<repo::ReportFilter> period_slices(const repo::ReportFilter& filter, unsigned most);

// Adds `more` into `sums`; a sum past 64 bits fails as SQL's SUM does.
Result<void> add_line_sums(repo::LineSums& sums, const repo::LineSums& more);

Result<repo::ProductOrDescriptionLineSums> item_line_sums(db::Db& db, const repo::ReportFilter& filter);

}  // namespace tdm::reports
