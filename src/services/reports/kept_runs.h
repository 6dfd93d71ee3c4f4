// A report period as runs of the days whose invoice lines the shop keeps summed (repo::KeptRun):
// each calendar year the period covers wholly, or holds more days of than it leaves out, is read
// from its year rows less the days of it outside the period; the period's other days from their
// day rows. A busy year sells most of a large catalogue on a few days each, so its day rows are
// as many as its lines while its year rows are one per product.
#pragma once

#include <vector>

#include "db/repo/reports/reports.h"
#include "db/repo/reports/sales_line_days.h"

namespace tdm::reports {

// Runs whose signed sum is the filter's days, each once; the filter's dates as one run of day rows
// when either is not a date. Only the dates are read.
std::vector<repo::KeptRun> kept_runs(const repo::ReportFilter& filter);

}  // namespace tdm::reports
