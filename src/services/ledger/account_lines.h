// Removing one line of a customer's account: an opening balance or a line of customer_payments.
// REQUIRES: connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::ledger {

// Soft-deletes the live opening balance (`kind` "opening") or payment line `id` (NotFound
// otherwise), brings the customer's stored balance to the live one and answers the customer. Money
// taken with a sale is refused ("errors.paymentWithInvoice"), and so is a payment of a closed day.
// Writes one "delete_entry" audit entry on the customer.
Result<std::int64_t> delete_account_line(db::Db& db, const std::string& kind, std::int64_t id, const std::string& why,
                                         const std::string& at, std::int64_t user_id);

}  // namespace tdm::ledger
