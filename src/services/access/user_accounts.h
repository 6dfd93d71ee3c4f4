// User administration: the rules a new or changed account must pass, its stored rows and their
// audit entries.
//
// There is always at least one active admin: nobody demotes or switches off themselves, and
// another active admin only while a second one remains.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/instant.h"
#include "core/result.h"
#include "core/session.h"
#include "db/connection.h"
#include "db/repo/access/permissions.h"

namespace tdm::access {

// A new account that passed its checks, with the hash of its first secret.
struct NewAccount {
    std::string name;
    std::string username;  // normalised
    AuthKind authKind = AuthKind::pin;
    Role role = Role::cashier;
    Permissions permissions;
    std::string secretHash;
};

// Run before the connection lock is taken, as it hashes the secret. Checks, in this order, the
// username's form, the secret's form and the discount limit; no permissions = the role's
// defaults. `name` is taken as already checked.
Result<NewAccount> prepare_new_account(std::string name, std::string_view username, AuthKind auth_kind, Role role,
                                       const std::optional<Permissions>& permissions, std::string_view secret);

// Stores the account with its permission row and audits "create"; answers the new id.
// "errors.usernameTaken" when another user holds the username in any ASCII case.
// REQUIRES: connection locked.
Result<std::int64_t> create_account(db::Db& db, const NewAccount& account, std::int64_t admin_id, Instant now,
                                    const std::string& at);

// What the users screen changes of an account; the username and sign-in kind never change.
struct AccountChange {
    std::int64_t id = 0;
    std::string name;  // already checked
    Role role = Role::cashier;
    bool isActive = true;
    Permissions permissions;
};

// Checks the discount limit, that the user exists (NotFound) and the admin rules
// ("errors.cannotDemoteSelf", "errors.lastAdmin"), then stores the change and audits "update".
// REQUIRES: connection locked.
Result<void> update_account(db::Db& db, const UserPublic& actor, const AccountChange& change, const std::string& at);

// An admin's replacement of another user's secret (hashed before the lock), audited
// "secret_reset"; NotFound for an unknown user.
// REQUIRES: connection locked.
Result<void> reset_account_secret(db::Db& db, std::int64_t admin_id, std::int64_t user_id, AuthKind auth_kind,
                                  const std::string& secret_hash, const std::string& at);

}  // namespace tdm::access
