// login, logout, ping_activity, recover_admin, change_my_secret, set_font_scale.
//
// A refused secret is committed before the refusal returns, so the failure count, the lock and
// the "login_failed" entry stay; every other error rolls back. The connection lock and the
// session lock are never held together.
#include "commands/auth.h"

#include "commands/command.h"
#include "commands/write.h"
#include "services/access/admin_recovery.h"
#include "services/access/font_scale.h"
#include "services/access/secrets.h"
#include "services/access/sign_in.h"

namespace tdm::commands::auth_commands {

namespace {

// Answers `verified`, the outcome of checking a secret inside `tx`; a refusal is committed before
// it is returned.
Result<UserPublic> committing_refusal(db::WriteTx& tx, Result<UserPublic> verified) {
    if (!verified && access::is_refusal(verified.error())) TRY(tx.commit());
    return verified;
}

}  // namespace

Result<UserPublic> login(AppState& state, std::int64_t userId, std::string secret) {
    const Instant now = state.now();
    auto user = [&]() -> Result<UserPublic> {
        auto conn = state.lock_db();
        auto tx = TRY(db::WriteTx::begin(*conn));
        auto verified = TRY(committing_refusal(tx, access::sign_in(*conn, userId, secret, now)));
        TRY(tx.commit());
        return verified;
    }();
    if (!user) return user.error();
    state.set_session(Session{*user, now});
    return user;
}

Result<wire::Unit> logout(AppState& state, std::string reason) {
    const Instant now = state.now();
    auto ended = state.with_session([](std::optional<Session>& slot) {
        auto taken = std::move(slot);
        slot.reset();
        return taken;
    });
    if (!ended) return wire::Unit{};
    auto conn = state.lock_db();
    auto tx = TRY(db::WriteTx::begin(*conn));
    TRY(access::sign_out(*conn, ended->user.id, reason, instant_text(now)));
    TRY(tx.commit());
    return wire::Unit{};
}

// The guard has already counted the call as activity.
Result<UserPublic> ping_activity(AppState&, const Caller& caller) { return caller.user; }

Result<RecoveryResult> recover_admin(AppState& state, std::string username, std::string recoveryCode,
                                     std::string newSecret) {
    const Instant now = state.now();
    const std::string at = instant_text(now);
    // The next code is made (and its costly hash taken) before the lock, whatever the outcome.
    const std::string next_code = access::new_recovery_code();
    const std::string next_code_hash = TRY(access::hash_recovery_code(next_code));

    auto conn = state.lock_db();
    auto tx = TRY(db::WriteTx::begin(*conn));
    TRY(access::recover_admin(*conn, username, recoveryCode, newSecret, next_code_hash, at));
    TRY(tx.commit());
    return RecoveryResult{next_code};
}

Result<wire::Unit> change_my_secret(AppState& state, const Caller& caller, std::string current, std::string newSecret) {
    const Instant now = caller.now;
    const UserPublic& user = caller.user;
    // The session's kind: a PIN user picks a new PIN, a password user a new password.
    TRY(access::validate_secret(user.authKind, newSecret));
    auto hash = TRY(access::hash_secret(newSecret));

    auto conn = state.lock_db();
    auto tx = TRY(db::WriteTx::begin(*conn));
    TRY(committing_refusal(tx, access::verify_secret_with_lockout(*conn, user.id, current, now)));
    TRY(access::change_own_secret(*conn, user.id, user.authKind, hash, instant_text(now)));
    TRY(tx.commit());
    return wire::Unit{};
}

Result<std::int64_t> set_font_scale(AppState& state, const Caller& caller, std::int64_t pct) {
    // A preference of the user's own: no clock gate.
    return run_write(state, caller, WriteGate::none,
                     [&](WriteScope& w) { return access::save_font_scale(w.db, caller.user.id, pct); });
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    return {
        bind_command<&login>("login", kPublic, {"userId", "secret"}).writing({}),
        bind_command<&logout>("logout", kPublic, {"reason"},
                              "`reason` is \"manual\" or \"idle\"; recorded in the audit log.")
            .writing({}),
        bind_command<&ping_activity>("ping_activity", kSession).writing({}),
        bind_command<&recover_admin>("recover_admin", kPublic, {"username", "recoveryCode", "newSecret"}).writing({}),
        bind_command<&change_my_secret>("change_my_secret", kSession, {"current", "newSecret"}).writing({}),
        // The shell keeps the chosen size itself; the status record carries it only to the next sign-in.
        bind_command<&set_font_scale>("set_font_scale", kSession, {"pct"}).writing({}),
    };
}

}  // namespace tdm::commands::auth_commands
