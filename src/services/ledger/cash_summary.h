// The cash summary of one business day: the opening cash, the fifteen cash lines in their fixed
// order, their totals, the cash expected in the drawer and, for information, the takings by
// payment types that are not cash.
//
// The opening is the day's entered opening when it has one, else the counted cash of the last day
// closed before it (a reopened day is passed over), else 0. Computed on demand, never stored,
// except the snapshot a day close keeps.
// REQUIRES: connection locked (in the caller's transaction when it writes, so its own rows are
// seen).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/ledger/cashbook_totals.h"

namespace tdm::ledger {

enum class OpeningSource { entered, carried, none };
TDM_DOCS(OpeningSource, "Where the opening cash comes from.",
         {"entered", "An opening amount was entered for this day."},
         {"carried", "Carried forward from the last closed day's counted cash."})
TDM_ENUM(OpeningSource, entered, carried, none)

struct CashLine {
    repo::CashLineKind kind = repo::CashLineKind::sales;
    std::int64_t amountPaisa = 0;
    std::int64_t count = 0;
};
TDM_DOCS(CashLine, "One line of the cash summary.", {"amountPaisa", "Signed: + into the drawer, - out of it."},
         {"count", "Source rows in the total (for sales: cash payment rows, not invoices)."})
TDM_RECORD(CashLine, kind, amountPaisa, count)

struct CashSummary {
    std::string businessDate;
    std::int64_t openingPaisa = 0;
    OpeningSource openingSource = OpeningSource::none;
    std::optional<std::string> openingFrom;
    std::vector<CashLine> lines;
    std::int64_t cashInPaisa = 0;
    std::int64_t cashOutPaisa = 0;
    std::int64_t expectedPaisa = 0;
    std::vector<repo::NonCash> nonCash;
};
TDM_DOCS(CashSummary, "How much cash should be in the drawer on one business day.",
         {"openingFrom", "The closed day whose counted cash was carried; null unless carried."},
         {"lines", "All fifteen lines in their fixed order."},
         {"cashOutPaisa", "The out lines together, as a positive amount."}, {"expectedPaisa", "opening + in - out"})
TDM_RECORD(CashSummary, businessDate, openingPaisa, openingSource, openingFrom, lines, cashInPaisa, cashOutPaisa,
           expectedPaisa, nonCash)

// "errors.amountTooLarge" when the totals cannot be stored in 64 bits.
Result<CashSummary> summarize(db::Db& db, const std::string& date);

}  // namespace tdm::ledger
