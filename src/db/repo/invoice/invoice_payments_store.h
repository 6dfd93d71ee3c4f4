// What the invoice engine reads about payments beside the invoice's own rows: a payment type by
// its code, and what an invoice was paid in store credit. (What was collected with an invoice is
// invoice_collected_paisa in invoices.h.)
//
// REQUIRES (all): connection locked. Nothing here writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// The payment type with exactly that code (switched off or not), or none.
Result<std::optional<std::int64_t>> payment_type_id_by_code(db::Db& db, std::string_view code);
// The sum of the invoice's payments in the "store_credit" type (0 when none).
Result<std::int64_t> invoice_store_credit_paid_paisa(db::Db& db, std::int64_t invoice_id);

}  // namespace tdm::repo
