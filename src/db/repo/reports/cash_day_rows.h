// The cash drawer's rows per business date of a period, one statement per source table grouped by
// date instead of the cash summary's fifteen statements per day: the cash moved in and out, the
// openings entered, and the days closed.
//
// Invariants:
//  1. The moves are the cash lines of the cash summary (db/repo/ledger/cashbook_totals.cpp), each
//     summed per date over the period: a date's moves added up equal the summary's cash in and
//     cash out for that date.
//  2. A day closed is one the ledger treats as closed; a reopened day has no close.
// REQUIRES (all): connection locked. Read only. Dates are "YYYY-MM-DD", `from` and `to` included.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/reports/reports.h"

namespace tdm::repo {

// One source's cash into and out of the drawer on one date.
struct DayCashMove {
    std::string date;
    std::int64_t inPaisa = 0;
    std::int64_t outPaisa = 0;
};
// Every source's sums per date, source after source; a date may appear once per source (and the
// receipts and owner movements once per kind).
Result<std::vector<DayCashMove>> cash_moves_by_day(db::Db& db, const std::string& from, const std::string& to);

// The opening amounts entered in the cash book, summed per date.
Result<std::vector<DayValue>> cash_openings_by_day(db::Db& db, const std::string& from, const std::string& to);

struct ClosedDay {
    std::string date;
    std::int64_t countedPaisa = 0;
    std::int64_t differencePaisa = 0;
};
// The closed days of the period, in no set order.
Result<std::vector<ClosedDay>> closed_days(db::Db& db, const std::string& from, const std::string& to);

}  // namespace tdm::repo
