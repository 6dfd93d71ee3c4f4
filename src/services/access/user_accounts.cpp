/*
 * Creates and changes user accounts, each change with an audit entry. Creation has two steps:
 * prepare_new_account checks the input and hashes the secret without a database, and
 * create_account then stores the result under the connection lock. Updates check the admin rules
 * against the stored user before writing. The functions taking a Db make several writes, so the
 * caller must roll back if one fails.
 */
#include "services/access/user_accounts.h"

#include "db/contracts.h"
#include "db/repo/access/users.h"
#include "services/access/secrets.h"
#include "services/access/usernames.h"
#include "util/ulid.h"

namespace tdm::access {

namespace {

// Percentages are held in hundredths of a percent: 12.5 % is 1,250 and 100 % is 10,000.
constexpr std::int64_t kWholeDiscountBp = 10'000;

// A limit is never negative, whatever its kind; a percentage is at most 100 %.
Result<void> check_discount_limit(const Permissions& p) {
    const bool ok = p.maxDiscountValue >= 0 &&
                    (p.maxDiscountKind != DiscountLimitKind::percent || p.maxDiscountValue <= kWholeDiscountBp);
    if (!ok) return AppError::validation("errors.discountLimit");
    return tdm::ok();
}

// An active admin other than the acting one may stop being one only while another remains.
Result<void> check_admin_rules(db::Db& db, const UserPublic& actor, const repo::UserAuthRow& target,
                               const AccountChange& change) {
    // Losing the role and being deactivated count alike, since either one ends an active admin.
    const bool stays_active_admin = change.role == Role::admin && change.isActive;
    // One's own account is settled here without counting: an admin may rename themselves but not
    // give up the role or deactivate themselves, even when other admins exist.
    if (target.user.id == actor.id) {
        if (!stays_active_admin) return AppError::validation("errors.cannotDemoteSelf");
        return tdm::ok();
    }
    const bool is_active_admin = target.user.role == Role::admin && target.active;
    // The count still includes the target, so 2 leaves one admin after the change and is allowed,
    // while 1 is refused. It is read only when an active admin would be lost.
    if (is_active_admin && !stays_active_admin && TRY(repo::count_active_admins(db)) < 2) {
        return AppError::validation("errors.lastAdmin");
    }
    return tdm::ok();
}

}  // namespace

Result<NewAccount> prepare_new_account(std::string name, std::string_view username, AuthKind auth_kind, Role role,
                                       const std::optional<Permissions>& permissions, std::string_view secret) {
    NewAccount account;
    account.name = std::move(name);
    // Normalised before it is validated, so the form that is checked is also the one looked up and
    // stored.
    account.username = normalize_username(username);
    TRY(validate_username(account.username));
    TRY(validate_secret(auth_kind, secret));
    account.authKind = auth_kind;
    account.role = role;
    // Without explicit permissions the role's defaults apply. Either set then passes the same
    // discount check.
    account.permissions = permissions.value_or(repo::role_default_permissions(role));
    TRY(check_discount_limit(account.permissions));
    // Hashing comes last because it is the costly step; input that fails a check never reaches it.
    account.secretHash = TRY(hash_secret(secret));
    return account;
}

Result<std::int64_t> create_account(db::Db& db, const NewAccount& account, std::int64_t admin_id, Instant now,
                                    const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    // Looked up under the same lock as the insert below, so a taken name gets its own message and
    // not a database error.
    if (TRY(repo::user_id_by_username(db, account.username))) return AppError::validation("errors.usernameTaken");
    const auto id = TRY(repo::insert_user(db, repo::NewUser{admin_id, new_ulid(now), account.name, account.username,
                                                            account.secretHash, at, account.authKind, account.role}));
    // The row is needed even when it holds only defaults, because load_permissions is how a
    // non-admin's rights are read later.
    TRY(repo::save_permissions(db, id, account.permissions, at));
    // The entry describes the account but leaves out the secret and its hash.
    Json after{{"name", account.name},
               {"permissions", repo::permissions_json_value(account.permissions)},
               {"role", to_text(account.role)},
               {"username", account.username}};
    TRY(audit_user_change(db, at, admin_id, "create", id, std::nullopt, std::move(after)));
    return id;
}

Result<void> update_account(db::Db& db, const UserPublic& actor, const AccountChange& change, const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    TRY(check_discount_limit(change.permissions));
    // The user and the permissions are both read before the first write. They serve the admin
    // rules and the "before" half of the audit entry, which would otherwise show the new values.
    // An unknown id fails here.
    const auto target = TRY(repo::user_auth_row(db, change.id));
    const auto stored_permissions = TRY(repo::load_permissions(db, change.id));
    TRY(check_admin_rules(db, actor, target, change));
    TRY(repo::update_user_row(db, change.id, change.name, change.role, change.isActive, at, actor.id));
    TRY(repo::save_permissions(db, change.id, change.permissions, at));
    Json before{{"isActive", target.active},
                {"name", target.user.name},
                {"permissions", repo::permissions_json_value(stored_permissions)},
                {"role", to_text(target.user.role)}};
    Json after{{"isActive", change.isActive},
               {"name", change.name},
               {"permissions", repo::permissions_json_value(change.permissions)},
               {"role", to_text(change.role)}};
    return audit_user_change(db, at, actor.id, "update", change.id, std::move(before), std::move(after));
}

Result<void> reset_account_secret(db::Db& db, std::int64_t admin_id, std::int64_t user_id, AuthKind auth_kind,
                                  const std::string& secret_hash, const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    // set_user_secret accepts an unknown id without an error, so without this read a reset of
    // nobody would succeed and be audited.
    TRY(repo::user_auth_row(db, user_id));  // proves the user exists
    TRY(set_user_secret(db, user_id, auth_kind, secret_hash, at, admin_id));
    // The entry names the kind of secret and that an admin set it, but not the hash.
    return audit_user_change(db, at, admin_id, "secret_reset", user_id, std::nullopt,
                             Json{{"authKind", to_text(auth_kind)}, {"by", "admin"}});
}

}  // namespace tdm::access
