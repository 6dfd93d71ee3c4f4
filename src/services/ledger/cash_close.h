// Closing a business day: the counted notes checked against the shop's denominations, then, in
// the caller's transaction, the catch-up work that start-up also runs (due recurring expenses,
// loyalty-point expiry, the reminder schedule) so the closed figures include everything due that
// day, the cash summary, and the stored close with its snapshot.
//
// Counted cash and note totals are summed in 128 bits: a total that cannot be stored is refused
// with "errors.amountTooLarge", never wrapped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/ledger/cashbook.h"
#include "services/ledger/cash_summary.h"

namespace tdm::ledger {

inline constexpr std::int64_t kMostCashPaisa = 10'000'000'000;

// A drawer amount: 0..kMostCashPaisa.
inline bool cash_amount_allowed(std::int64_t amount) { return amount >= 0 && amount <= kMostCashPaisa; }

struct CloseDayInput {
    std::optional<std::string> businessDate;
    std::int64_t countedPaisa = 0;
    std::optional<std::vector<repo::Denomination>> denominations;
    std::string note;
};
TDM_DOCS(CloseDayInput, "The cash counted at the end of a business day.",
         {"businessDate", "null means today; past days only for the owner or a manager."},
         {"countedPaisa", "0 to 10,000,000,000."},
         {"denominations", "How many of each note and coin were counted; null when not counted note by note."},
         {"note", "At most 300 characters."})
TDM_RECORD(CloseDayInput, businessDate, countedPaisa, denominations, note)

// The counted notes as the JSON to store, or none when none were given. Each value must be one of
// `allowed` ("errors.denominations"), each count 0..100,000 ("errors.denominations"), and the
// notes must add up to `counted` ("errors.denominationsMismatch").
Result<std::optional<std::string>> counted_notes_json(const std::optional<std::vector<repo::Denomination>>& notes,
                                                      std::int64_t counted, const std::vector<std::int64_t>& allowed);

// The count of a close checked before its day: the amount ("errors.paymentAmount"), then the
// counted notes against the shop's denominations, answered as the JSON to store (none when none
// were given). REQUIRES: connection locked.
Result<std::optional<std::string>> checked_close_count(db::Db& db, const CloseDayInput& input);

struct StoredClose {
    CashSummary summary;
    std::int64_t differencePaisa = 0;
};
// Steps of a close after its date is resolved: the closed-day check, the catch-up, the summary and
// the stored row, and one "close" audit entry with the count, the date, the difference and the
// expected cash. REQUIRES: connection locked, inside the caller's write transaction.
Result<StoredClose> close_business_day(db::Db& db, const std::string& date, const CloseDayInput& input,
                                       const std::optional<std::string>& notes_json, std::int64_t user_id,
                                       const std::string& now_text);

// Reopens a closed day with one "reopen" audit entry; "errors.dayNotClosed" for a day that is not
// closed.
// REQUIRES: connection locked, inside the caller's write transaction.
Result<void> reopen_business_day(db::Db& db, const std::string& date, const std::string& why, const std::string& at,
                                 std::int64_t user_id);

}  // namespace tdm::ledger
