// The money rows behind a customer's balance, summed per source, and the cached balance column
// (customers.balance_paisa) they are stored into.
//
// Each term is the sum over the customer's live rows of one source, signed as its effect on what
// the customer owes (+ owes more); adding them up, in checked arithmetic, is the caller's.
// REQUIRES (all): connection locked.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// In this order:
//  0 + opening balances
//  1 + unpaid part of each invoice
//  2 + bill payments taken from the advance (payment type "store_credit")
//  3 - receipts; + refunds of advance and signed adjustments
//  4 - credit notes refunded to the account or kept as store credit
//  5 + exchange differences kept as store credit
inline constexpr int kBalanceTermCount = 6;
using BalanceTerms = std::array<std::int64_t, kBalanceTermCount>;

// Any id, even one without a customer row, is answered (all terms 0 when it has no rows). A term
// past the int64 range is "errors.amountTooLarge".
Result<BalanceTerms> customer_balance_terms(db::Db& db, std::int64_t customer_id);

// Stores the balance into the customer's row with updated_at = `at`, whatever the row's state.
Result<void> store_customer_balance(db::Db& db, std::int64_t customer_id, std::int64_t balance_paisa,
                                    const std::string& at);

}  // namespace tdm::repo
