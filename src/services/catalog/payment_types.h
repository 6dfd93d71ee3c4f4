// Saving a payment type: unique names, and the code a new type is stored under.
// REQUIRES: connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::shop_catalog {

// No id adds an active type with a code made from its name; an id changes that stored type, else
// NotFound (a built-in type keeps its cash flag and stays active). "errors.paymentTypeTaken" when
// another type holds the name ignoring ASCII case. Answers the type's id.
Result<std::int64_t> save_payment_type(db::Db& db, std::optional<std::int64_t> id, const std::string& name,
                                       bool is_cash, bool is_active, const std::string& at);

}  // namespace tdm::shop_catalog
