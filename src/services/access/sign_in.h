// Signing in and out and changing one's own secret, each with the audit entry attributed to the
// user it is about.
// REQUIRES (all): connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/instant.h"
#include "core/result.h"
#include "core/session.h"
#include "db/connection.h"

namespace tdm::access {

// verify_secret_with_lockout, then the "login" entry for the verified user. A refusal is answered
// as that function answers it, and must be committed the same way.
Result<UserPublic> sign_in(db::Db& db, std::int64_t user_id, std::string_view secret, Instant now);

// The "logout" entry with the reason the session ended ("manual" or "idle").
Result<void> sign_out(db::Db& db, std::int64_t user_id, const std::string& reason, const std::string& at);

// Replaces the user's own secret (set_user_secret) and writes the "secret_reset" entry via "self".
Result<void> change_own_secret(db::Db& db, std::int64_t user_id, AuthKind kind, const std::string& hash,
                               const std::string& at);

}  // namespace tdm::access
