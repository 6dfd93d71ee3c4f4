// Saving a payment type: unique names, and the code a new type is stored under; the ids of the
// built-in types the money rules of several families name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::catalog {

// The id of the payment type with that code ('cash', 'store_credit'); a missing cash row is a
// Database error ("no payment type with code cash").
// REQUIRES: connection locked.
Result<std::int64_t> cash_payment_type_id(db::Db& db);
// None when the shop has no 'store_credit' type (the store-credit check is then skipped).
// REQUIRES: connection locked.
Result<std::optional<std::int64_t>> store_credit_payment_type_id(db::Db& db);

// No id adds an active type with a code made from its name; an id changes that stored type, else
// NotFound (a built-in type keeps its cash flag and stays active). "errors.paymentTypeTaken" when
// another type holds the name ignoring ASCII case. Writes one "save" audit entry with the values
// as sent. Answers the type's id.
// REQUIRES: connection locked, inside the caller's write transaction.
Result<std::int64_t> save_payment_type(db::Db& db, std::optional<std::int64_t> id, const std::string& name,
                                       bool is_cash, bool is_active, const std::string& at, std::int64_t user_id);

}  // namespace tdm::catalog
