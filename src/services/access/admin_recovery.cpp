/*
 * Checks everything before it writes anything: first the code, then the user, then the new
 * secret's form. Only after that are the admin's secret and the stored code hash replaced and the
 * audit entry added. The caller supplies the hash of the next code, so once the transaction
 * commits the old code no longer matches.
 */
#include "services/access/admin_recovery.h"

#include "db/contracts.h"
#include "db/repo/access/users.h"
#include "db/repo/settings.h"
#include "services/access/secrets.h"
#include "util/text.h"

namespace tdm::access {

namespace {

AppError recovery_invalid() { return AppError::validation("errors.recoveryInvalid"); }

}  // namespace

Result<void> recover_admin(db::Db& db, std::string_view username, std::string_view recovery_code,
                           std::string_view new_secret, const std::string& next_code_hash, const std::string& at) {
    TDM_REQUIRES_WRITE_TX(db);
    auto stored = TRY(repo::read_app_meta(db, kRecoveryHashKey));
    // Without a stored hash no code can match, and the answer is the same as for a wrong code.
    if (!stored || !verify_secret(normalize_code(recovery_code), *stored)) return recovery_invalid();
    auto admin_id = TRY(repo::user_id_by_username(db, text::trim(username)));
    if (!admin_id) return recovery_invalid();
    auto admin = TRY(repo::user_auth_row(db, *admin_id));
    if (admin.user.role != Role::admin || !admin.active) return recovery_invalid();

    // The kind comes from the stored user, so recovery cannot turn a PIN into a password.
    const AuthKind kind = admin.user.authKind;
    TRY(validate_secret(kind, new_secret));
    auto hash = TRY(hash_secret(new_secret));
    TRY(set_user_secret(db, *admin_id, kind, hash, at, *admin_id));
    TRY(repo::write_app_meta(db, kRecoveryHashKey, next_code_hash));
    return audit_user_event(db, at, *admin_id, "secret_reset", Json{{"via", "recovery_code"}});
}

}  // namespace tdm::access
