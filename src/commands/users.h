// The users screen, for admins: list_users, create_user, update_user, reset_user_secret.
//
// Users are never deleted; a user who leaves is switched off and stays listed. There is always at
// least one active admin: nobody demotes or switches off themselves, and another active admin
// only while a second one remains.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/record.h"
#include "core/result.h"
#include "core/session.h"
#include "core/wire.h"
#include "db/repo/access/permissions.h"
#include "db/repo/access/users.h"
#include "services/app_state.h"

namespace tdm::commands::users_commands {

struct NewUserInput {
    std::string name;
    std::string username;
    Role role = Role::cashier;
    AuthKind authKind = AuthKind::pin;
    // The first PIN or password in clear; only its hash is stored.
    std::string secret;
    // None = the role's defaults.
    std::optional<Permissions> permissions;
};
TDM_DOCS(NewUserInput, "", {"permissions", "None = the role's defaults."})
TDM_RECORD(NewUserInput, name, username, role, authKind, secret, permissions)

// The username and sign-in kind never change; the secret changes only through a reset.
struct UserUpdateInput {
    std::int64_t id = 0;
    std::string name;
    Role role = Role::cashier;
    bool isActive = true;
    Permissions permissions;
};
TDM_RECORD(UserUpdateInput, id, name, role, isActive, permissions)

Result<std::vector<UserAdminRow>> list_users(AppState& state);
Result<std::vector<UserAdminRow>> create_user(AppState& state, const Caller& caller, NewUserInput input);
Result<std::vector<UserAdminRow>> update_user(AppState& state, const Caller& caller, UserUpdateInput input);
Result<wire::Unit> reset_user_secret(AppState& state, const Caller& caller, std::int64_t userId, AuthKind authKind,
                                     std::string newSecret);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::users_commands
