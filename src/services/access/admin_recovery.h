// A forgotten admin secret replaced with the recovery code shown at set-up; each use of the code
// replaces it with the next one.
// REQUIRES: connection locked, inside the caller's write transaction; every refusal rolls back.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::access {

// Checks the code against the stored hash and that `username` names an active admin; any of
// these wrong is the one "errors.recoveryInvalid", so none of them is revealed. Then checks the
// new secret's form for the admin's sign-in kind, stores its hash, stores `next_code_hash` as the
// code's and audits "secret_reset" via the recovery code.
Result<void> recover_admin(db::Db& db, std::string_view username, std::string_view recovery_code,
                           std::string_view new_secret, const std::string& next_code_hash, const std::string& at);

}  // namespace tdm::access
