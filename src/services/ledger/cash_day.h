// One business day of the cash drawer as the cash screen shows it: the summary, every movement
// with its document, the manual entries, the shifts with the cash each should hand over, and the
// day's close. Every command that changes the day answers with this record, built inside its
// transaction so it already shows the change.
// REQUIRES (all): connection locked.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/instant.h"
#include "core/record.h"
#include "core/result.h"
#include "core/session.h"
#include "db/connection.h"
#include "db/repo/ledger/cashbook.h"
#include "db/repo/ledger/cashbook_totals.h"
#include "services/ledger/cash_summary.h"

namespace tdm::ledger {

struct CashDay {
    std::string businessDate;
    bool isToday = false;
    CashSummary summary;
    std::vector<repo::CashMove> movements;
    std::vector<repo::CashEntry> entries;
    std::optional<repo::DayClose> close;
    std::vector<repo::Shift> shifts;
};
TDM_DOCS(CashDay, "One business day of the cash drawer.",
         {"movements", "Every cash movement of the day in time order."},
         {"entries", "The day's live cash-book entries, openings included, in the order added."},
         {"close", "The day's close whatever its status; null when never closed."},
         {"shifts", "The day's shifts in order of their start."})
TDM_RECORD(CashDay, businessDate, isToday, summary, movements, entries, close, shifts)

// `now_text` ends the window of a shift that is still open.
Result<CashDay> cash_day_view(db::Db& db, const std::string& date, const std::string& today,
                              const std::string& now_text);

// The business date a cash command acts on: today when none is given; "errors.dateFormat" for a
// text that is no calendar date, "errors.dateInFuture" after today, Forbidden for a cashier
// asking for an earlier day (checked in that order).
Result<std::string> resolve_business_day(db::Db& db, Role role, const std::optional<std::string>& date, Instant now);

// The calendar date of exactly "YYYY-MM-DD" written back canonically; none otherwise.
std::optional<std::string> canonical_date(std::string_view text);

}  // namespace tdm::ledger
