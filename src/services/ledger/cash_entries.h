// Manual movements of the cash drawer: an entry booked on today's business date, and the void of
// one. Both refuse a closed business day.
// REQUIRES (all): connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <string>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/ledger/cashbook.h"

namespace tdm::ledger {

struct CashEntryRequest {
    repo::CashKind kind = repo::CashKind::opening;
    std::int64_t amountPaisa = 0;
    std::string note;  // as typed
};
// Books the entry on `day`: the amount 0..kMostCashPaisa, 0 only for an opening
// ("errors.paymentAmount"); a note of at most 200 characters, required for other_in and other_out
// ("errors.cashNote"). An opening replaces the day's earlier one; an opening of 0 only clears it.
// Either way one "cash" audit entry is written with the amount and the kind.
Result<void> add_cash_entry(db::Db& db, const std::string& day, const CashEntryRequest& entry, const std::string& at,
                            std::int64_t user_id);

// Voids a live entry (NotFound otherwise), writes one "void" audit entry with the reason and
// answers the entry's business date as stored.
Result<std::string> void_cash_entry(db::Db& db, std::int64_t id, const std::string& why, const std::string& at,
                                    std::int64_t user_id);

}  // namespace tdm::ledger
