// list_users, create_user, update_user, reset_user_secret.
//
// The writers hash a new secret before taking the connection lock, and none passes the write
// gate: they work while the clock awaits an admin's confirmation.
#include "commands/users.h"

#include "commands/command.h"
#include "commands/write.h"
#include "core/text_checks.h"
#include "services/access/secrets.h"
#include "services/access/user_accounts.h"

namespace tdm::commands::users_commands {

namespace {

Result<std::string> clean_name(std::string_view name) {
    return require_text(name, text_limits::kUserName, "errors.nameRequired");
}

}  // namespace

Result<std::vector<UserAdminRow>> list_users(AppState& state) {
    auto conn = state.lock_db();
    return repo::list_user_admins(*conn);
}

Result<std::vector<UserAdminRow>> create_user(AppState& state, const Caller& caller, NewUserInput input) {
    auto name = TRY(clean_name(input.name));
    const auto account = TRY(access::prepare_new_account(std::move(name), input.username, input.authKind, input.role,
                                                         input.permissions, input.secret));

    // User accounts have no clock gate: an admin must be able to manage them at any time.
    return run_write(state, caller, WriteGate::none, [&](WriteScope& w) -> Result<std::vector<UserAdminRow>> {
        TRY(access::create_account(w.db, account, caller.user.id, w.now, w.at));
        return repo::list_user_admins(w.db);
    });
}

Result<std::vector<UserAdminRow>> update_user(AppState& state, const Caller& caller, UserUpdateInput input) {
    const auto name = TRY(clean_name(input.name));
    const access::AccountChange change{input.id, name, input.role, input.isActive, input.permissions};

    auto rows = TRY(run_write(state, caller, WriteGate::none, [&](WriteScope& w) -> Result<std::vector<UserAdminRow>> {
        TRY(access::update_account(w.db, caller.user, change, w.at));
        return repo::list_user_admins(w.db);
    }));
    // The session keeps its own copy of the signed-in user, which app_status answers: an owner who
    // renames himself sees the new name at once, not after the next sign-in. Taken after the
    // connection lock is released (the two locks are never held together); the admin rules keep
    // the acting user's role and active flag as they are.
    state.with_session([&](std::optional<Session>& session) {
        if (session && session->user.id == input.id) session->user.name = name;
    });
    return rows;
}

Result<wire::Unit> reset_user_secret(AppState& state, const Caller& caller, std::int64_t userId, AuthKind authKind,
                                     std::string newSecret) {
    const UserPublic& admin = caller.user;
    TRY(access::validate_secret(authKind, newSecret));
    const auto hash = TRY(access::hash_secret(newSecret));

    return run_write(state, caller, WriteGate::none, [&](WriteScope& w) -> Result<wire::Unit> {
        TRY(access::reset_account_secret(w.db, admin.id, userId, authKind, hash, w.at));
        return wire::Unit{};
    });
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    return {
        bind_command<&list_users>("list_users", kAdmin).reads(),
        bind_command<&create_user>("create_user", kAdmin, {"input"}).writing({"users", "staff", "appStatus"}),
        bind_command<&update_user>("update_user", kAdmin, {"input"}).writing({"users", "staff", "appStatus"}),
        bind_command<&reset_user_secret>("reset_user_secret", kAdmin, {"userId", "authKind", "newSecret"})
            .writing({"users"}),
    };
}

}  // namespace tdm::commands::users_commands
