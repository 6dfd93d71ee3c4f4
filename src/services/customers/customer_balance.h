// A customer's balance: what the customer owes the shop (positive) or the advance and store
// credit the shop holds for the customer (negative), in paisa.
//
// customer_balance works it out live from the customer's money rows; update_customer_balance
// caches it in customers.balance_paisa. Every transaction that changes one of those rows (a sale
// saved, edited or deleted, a credit note, an exchange, a receipt, refund, adjustment or opening
// balance) calls update_customer_balance for the customer before it commits, so the cached column
// that lists, filters and reports read is current after every commit.
//
// REQUIRES (both): connection locked. update_customer_balance runs after the caller's own changes,
// in its open write transaction.
#pragma once

#include <cstdint>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::balance {

// Sums the live rows only; any id, even one without a customer row, is answered (0 when no rows).
Result<std::int64_t> customer_balance(db::Db& db, std::int64_t customer_id);
// Stores the live balance with updated_at = `now`, whatever the customer row's state; answers it.
Result<std::int64_t> update_customer_balance(db::Db& db, std::int64_t customer_id, const std::string& now);

}  // namespace tdm::balance
