// The country step's payment methods ("UPI", "M-Pesa"...) matched against the shop's payment
// types at first-run setup.
#pragma once

#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::industries {

// Names are trimmed; blank names, names over 40 characters and names holding a NUL are dropped
// without an error, and names match types without regard to ASCII case. A named type that is
// switched off is switched on; the two wallet types follow the list both ways (switched off when
// not named); any other type is only ever switched on by it; system types are never touched. A
// name no type has becomes a new type.
// REQUIRES: connection locked, inside the caller's write transaction.
Result<void> apply_setup_payment_methods(db::Db& db, const std::vector<std::string>& methods, const std::string& at);

}  // namespace tdm::industries
