/*
 * Joins each change of sign-in state to its audit entry, leaving the checks and the secret's
 * storage to the functions in secrets. Both writes belong to the caller's transaction.
 */
#include "services/access/sign_in.h"

#include "db/contracts.h"
#include "services/access/secrets.h"

namespace tdm::access {

Result<UserPublic> sign_in(db::Db& db, std::int64_t user_id, std::string_view secret, Instant now) {
    TDM_REQUIRES_WRITE_TX(db);
    // A refusal returns here, before the "login" entry; any failure entry has already been written
    // by the called function.
    auto verified = TRY(verify_secret_with_lockout(db, user_id, secret, now));
    TRY(audit_user_event(db, instant_text(now), verified.id, "login", std::nullopt));
    return verified;
}

Result<void> sign_out(db::Db& db, std::int64_t user_id, const std::string& reason, const std::string& at) {
    TDM_REQUIRES_WRITE_TX(db);
    return audit_user_event(db, at, user_id, "logout", Json{{"reason", reason}});
}

Result<void> change_own_secret(db::Db& db, std::int64_t user_id, AuthKind kind, const std::string& hash,
                               const std::string& at) {
    TDM_REQUIRES_WRITE_TX(db);
    // The user is both the owner of the secret and the one acting.
    TRY(set_user_secret(db, user_id, kind, hash, at, user_id));
    return audit_user_event(db, at, user_id, "secret_reset", Json{{"via", "self"}});
}

}  // namespace tdm::access
