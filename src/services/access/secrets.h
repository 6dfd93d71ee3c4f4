// Sign-in secrets and the admin recovery code: the form a new PIN or password must have, the
// one-way Argon2id hash that is stored in its place, the stored secret's replacement, the
// verification of a typed secret with the lockout that follows repeated failures, and the audit
// entries about a user.
//
// Invariants:
//  1. No secret, recovery code or hash is ever logged, answered or stored in the clear.
//  2. Every hash gets 16 fresh salt bytes from the secure random source, so two hashes of one
//     secret differ.
//  3. A user is locked for 120 s at the fifth consecutive wrong secret; the count then restarts.
//     Replacing the secret ends a lock at once.
//
// hash_secret and verify_secret touch no shared state: run them before taking the connection
// lock. The functions taking a Db run inside the caller's write transaction, under its lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/instant.h"
#include "core/result.h"
#include "core/session.h"
#include "db/connection.h"
#include "util/json.h"

namespace tdm::access {

// A PIN is exactly four ASCII digits ("errors.pinFormat"); a password is 6 to 64 characters
// with no white space at either end ("errors.passwordFormat").
Result<void> validate_secret(AuthKind kind, std::string_view secret);

// The Argon2id PHC string ("$argon2id$v=19$m=19456,t=2,p=1$<salt>$<hash>", 97 characters) of
// the secret's bytes as typed. Fails with Internal "argon2 hash: ..." only.
Result<std::string> hash_secret(std::string_view secret);

// True when `phc` is a PHC string of an Argon2 variant (argon2d, argon2i, argon2id) that the
// secret matches under the parameters the string names; anything unparsable never matches.
bool verify_secret(std::string_view secret, std::string_view phc);

// Replaces a user's secret and ends any lock (count 0, no lock). An unknown id changes nothing.
// REQUIRES: connection locked.
Result<void> set_user_secret(db::Db& db, std::int64_t user_id, AuthKind kind, const std::string& hash,
                             const std::string& at, std::int64_t acting_user_id);

// Checks a typed secret against the stored user `user_id`, with the lockout.
//  - verified: the user; the count is cleared and last_login_at stamped (no audit entry: each
//    caller audits the success in its own terms);
//  - refused: InvalidPin (no such user, inactive, wrong secret) or AccountLocked (locked, or this
//    failure set the lock). The refusal may have counted a failure and audited "login_failed":
//    the caller must COMMIT before returning it (see is_refusal);
//  - any other error is a database failure; the caller rolls back.
// REQUIRES: connection locked.
Result<UserPublic> verify_secret_with_lockout(db::Db& db, std::int64_t user_id, std::string_view secret, Instant now);
// True for the two refusals of verify_secret_with_lockout, which must be committed.
bool is_refusal(const AppError& error);

// An entry about `subject_id` made by `acting_id` (user administration).
// REQUIRES: connection locked.
Result<void> audit_user_change(db::Db& db, const std::string& at, std::int64_t acting_id, const std::string& action,
                               std::int64_t subject_id, std::optional<Json> before, std::optional<Json> after);
// An entry attributed to the user it is about (sign-in, sign-out, own secret change).
// REQUIRES: connection locked.
Result<void> audit_user_event(db::Db& db, const std::string& at, std::int64_t user_id, const std::string& action,
                              std::optional<Json> after);

// The app-meta key holding the hash of the normalised admin recovery code.
inline constexpr const char* kRecoveryHashKey = "admin_recovery_hash";

// A fresh recovery code in its display form: 12 symbols of "ABCDEFGHJKLMNPQRSTUVWXYZ23456789"
// in three groups of four joined by "-" (e.g. "K7QM-3XHT-PW9A"), drawn from the secure random
// source.
std::string new_recovery_code();

// The comparable form of a typed or generated code: its ASCII letters and digits only, in order,
// letters upper-cased. Never fails.
std::string normalize_code(std::string_view code);

// What is stored under kRecoveryHashKey for a code: hash_secret of its normal form.
Result<std::string> hash_recovery_code(std::string_view code);

}  // namespace tdm::access
