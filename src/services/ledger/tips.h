// Tips given to staff on an invoice, and paying a staff member's unpaid tips out of the drawer.
// Both refuse a closed business day.
// REQUIRES (all): connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::ledger {

// A tip of 1..kMostCashPaisa ("errors.paymentAmount") for an active staff member
// ("errors.staffGone") on a live invoice (NotFound) of an open day, with one "tip" audit entry.
Result<void> add_tip(db::Db& db, std::int64_t invoice_id, std::int64_t staff_id, std::int64_t amount_paisa,
                     const std::string& at, std::int64_t user_id);

// Pays the staff member every unpaid tip on `today` with one "pay_tips" audit entry; answers how
// many, "errors.noTips" for none.
Result<std::int64_t> pay_tips(db::Db& db, std::int64_t staff_id, const std::string& today, const std::string& at,
                              std::int64_t user_id);

}  // namespace tdm::ledger
