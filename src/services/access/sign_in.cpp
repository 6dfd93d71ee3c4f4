#include "services/access/sign_in.h"

#include "services/access/secrets.h"
#include "util/invariant_check.h"

namespace tdm::access {

Result<UserPublic> sign_in(db::Db& db, std::int64_t user_id, std::string_view secret, Instant now) {
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    TDM_ASSERT(db.in_write_transaction(), "a writer called outside its caller's write transaction");
    auto verified = TRY(verify_secret_with_lockout(db, user_id, secret, now));
    TRY(audit_user_event(db, instant_text(now), verified.id, "login", std::nullopt));
    return verified;
}

Result<void> sign_out(db::Db& db, std::int64_t user_id, const std::string& reason, const std::string& at) {
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    TDM_ASSERT(db.in_write_transaction(), "a writer called outside its caller's write transaction");
    return audit_user_event(db, at, user_id, "logout", Json{{"reason", reason}});
}

Result<void> change_own_secret(db::Db& db, std::int64_t user_id, AuthKind kind, const std::string& hash,
                               const std::string& at) {
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    TDM_ASSERT(db.in_write_transaction(), "a writer called outside its caller's write transaction");
    TRY(set_user_secret(db, user_id, kind, hash, at, user_id));
    return audit_user_event(db, at, user_id, "secret_reset", Json{{"via", "self"}});
}

}  // namespace tdm::access
