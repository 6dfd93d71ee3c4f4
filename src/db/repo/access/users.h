// The users store: one row per user (never deleted; switched off with is_active), read for
// sign-in checks and for the users screen, written by user administration and first-run setup.
//
// REQUIRES: connection locked. Failures: NotFound where stated, Database for any database error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "core/session.h"
#include "db/connection.h"
#include "db/repo/access/permissions.h"
#include "util/json.h"

namespace tdm {

// One line of the users screen: the user with their stored permission row (admins included,
// though an admin's stored flags do not take effect).
struct UserAdminRow {
    std::int64_t id = 0;
    std::string name;
    std::string username;
    Role role = Role::cashier;
    AuthKind authKind = AuthKind::pin;
    bool isActive = true;
    std::string createdAt;
    std::optional<std::string> lastLoginAt;
    // As stored, also once that instant has passed.
    std::optional<std::string> lockedUntil;
    Permissions permissions;
};
TDM_RECORD(UserAdminRow, id, name, username, role, authKind, isActive, createdAt, lastLoginAt, lockedUntil, permissions)

}  // namespace tdm

namespace tdm::repo {

// What the sign-in checks need of one user; never sent to the front end.
struct UserAuthRow {
    UserPublic user;
    std::string secretHash;
    bool active = true;
    std::int64_t failedAttempts = 0;
    std::optional<std::string> lockedUntil;
};

// Stored texts never fail to read: an unknown role reads as cashier, an unknown kind as pin.
Role role_from_text(std::string_view text);
AuthKind auth_kind_from_text(std::string_view text);

// NotFound when no user has this id; inactive and locked users come back as they are.
Result<UserAuthRow> user_auth_row(db::Db& db, std::int64_t user_id);

// The user with this username in any ASCII case, or nothing.
Result<std::optional<std::int64_t>> user_id_by_username(db::Db& db, std::string_view username);

// Every user, active before inactive, then admins, managers, cashiers, then by name (ASCII case
// ignored). NotFound when any listed user lacks a permission row.
Result<std::vector<UserAdminRow>> list_user_admins(db::Db& db);

// Writes (or replaces) the user's permission row. A negative maxDiscountValue violates the
// table's check and fails with Database; callers validate the limit first.
Result<void> save_permissions(db::Db& db, std::int64_t user_id, const Permissions& permissions, const std::string& at);
// The flags a new user of this role gets when none are given; never a discount limit.
Permissions role_default_permissions(Role role);
// The sixteen keys of Permissions as an audit value (written in key order).
Json permissions_json_value(const Permissions& permissions);

struct NewUser {
    std::optional<std::int64_t> createdBy;  // nothing for the first admin of setup
    std::string uuid;
    std::string name;
    std::string username;
    std::string secretHash;
    std::string at;
    AuthKind authKind = AuthKind::pin;
    Role role = Role::cashier;
};
// Inserts the user with the role's default permission row; answers the new id. Checks nothing:
// a taken username or uuid fails with Database.
Result<std::int64_t> insert_user(db::Db& db, const NewUser& user);

// Name, role and active flag, stamped with the acting user.
Result<void> update_user_row(db::Db& db, std::int64_t user_id, const std::string& name, Role role, bool is_active,
                             const std::string& at, std::int64_t acting_user_id);
Result<std::int64_t> count_active_admins(db::Db& db);
// Every user row, active or not.
Result<std::int64_t> count_users(db::Db& db);

// Every active user who can sign in: admins, then managers, then cashiers, each by name (ASCII
// case ignored).
Result<std::vector<UserPublic>> sign_in_users(db::Db& db);

// A new secret of the given kind; ends any lock (count 0, no lock), stamped with the acting user.
Result<void> replace_user_secret(db::Db& db, std::int64_t user_id, AuthKind kind, const std::string& hash,
                                 const std::string& at, std::int64_t acting_user_id);
// A verified sign-in: the failure count cleared, no lock, last_login_at stamped.
Result<void> record_sign_in(db::Db& db, std::int64_t user_id, const std::string& at);
// The failure count and lock as the caller worked them out (none: no lock).
Result<void> record_failed_sign_ins(db::Db& db, std::int64_t user_id, std::int64_t failed_attempts,
                                    const std::optional<std::string>& locked_until, const std::string& at);

// The user's own text size; the caller keeps it within 80..150.
Result<void> save_font_scale(db::Db& db, std::int64_t user_id, std::int64_t pct);
// The user's stored text size; a missing user is a database fault (the caller's session names it).
Result<std::int64_t> font_scale_of(db::Db& db, std::int64_t user_id);

}  // namespace tdm::repo
