// The cash drawer of each business date of a period, read with one statement per source table
// grouped by date (db/repo/reports/cash_day_rows.h) instead of the cash summary's fifteen
// statements per day. The figures equal
// ledger::summarize's opening, cash in, cash out and expected cash for each date, and the close
// is the one ledger code treats as closed (a reopened day has none).
// REQUIRES: connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::reports {

struct DayCash {
    std::string date;
    std::int64_t openingPaisa = 0;
    std::int64_t cashInPaisa = 0;
    std::int64_t cashOutPaisa = 0;
    std::int64_t expectedPaisa = 0;
    // Set when the day is closed (not reopened).
    std::optional<std::int64_t> countedPaisa;
    std::optional<std::int64_t> differencePaisa;
};

// Every date from `days.front()` to `days.back()`, in order; `days` are consecutive calendar dates
// ("YYYY-MM-DD"). "errors.amountTooLarge" where ledger::summarize would fail with it.
Result<std::vector<DayCash>> cash_by_day(db::Db& db, const std::vector<std::string>& days);

}  // namespace tdm::reports
