// list_users, create_user, update_user, reset_user_secret.
//
// The writers hash a new secret before taking the connection lock, and none passes the write
// gate: they work while the clock awaits an admin's confirmation.
#include "commands/users.h"

#include "commands/write.h"
#include "core/text_checks.h"
#include "services/access/secrets.h"
#include "util/ulid.h"

namespace tdm::commands::users {

namespace {

constexpr std::int64_t kWholeDiscountBp = 10'000;

Result<std::string> clean_name(std::string_view name) {
    return require_text(name, text_limits::kUserName, "errors.nameRequired");
}

// A limit is never negative, whatever its kind; a percentage is at most 100 %.
Result<void> check_discount_limit(const Permissions& p) {
    const bool ok = p.maxDiscountValue >= 0 &&
                    (p.maxDiscountKind != DiscountLimitKind::percent || p.maxDiscountValue <= kWholeDiscountBp);
    if (!ok) return AppError::validation("errors.discountLimit");
    return tdm::ok();
}

// An active admin other than the acting one may stop being one only while another remains.
Result<void> check_admin_rules(db::Db& db, const UserPublic& actor, const repo::UserAuthRow& target,
                               const UserUpdateInput& input) {
    const bool stays_active_admin = input.role == Role::admin && input.isActive;
    if (target.user.id == actor.id) {
        if (!stays_active_admin) return AppError::validation("errors.cannotDemoteSelf");
        return tdm::ok();
    }
    const bool is_active_admin = target.user.role == Role::admin && target.active;
    if (is_active_admin && !stays_active_admin && TRY(repo::count_active_admins(db)) < 2) {
        return AppError::validation("errors.lastAdmin");
    }
    return tdm::ok();
}

}  // namespace

Result<std::vector<UserAdminRow>> list_users(AppState& state) {
    auto conn = state.lock_db();
    return repo::load_user_admin_rows(*conn);
}

Result<std::vector<UserAdminRow>> create_user(AppState& state, const Caller& caller, NewUserInput input) {
    const Instant now = caller.now;
    const UserPublic& admin = caller.user;
    const auto name = TRY(clean_name(input.name));
    const auto username = repo::normalize_username(input.username);
    TRY(repo::validate_username(username));
    TRY(access::validate_secret(input.authKind, input.secret));
    const Permissions permissions = input.permissions.value_or(repo::role_default_permissions(input.role));
    TRY(check_discount_limit(permissions));
    const auto hash = TRY(access::hash_secret(input.secret));

    // User accounts have no clock gate: an admin must be able to manage them at any time.
    return run_write(state, caller, WriteGate::none, [&](WriteScope& w) -> Result<std::vector<UserAdminRow>> {
        if (TRY(repo::user_id_by_username(w.db, username))) return AppError::validation("errors.usernameTaken");
        const auto id = TRY(repo::insert_user(
            w.db, repo::NewUser{admin.id, new_ulid(now), name, username, hash, w.at, input.authKind, input.role}));
        TRY(repo::save_permissions(w.db, id, permissions, w.at));
        Json after{{"name", name},
                   {"permissions", repo::permissions_json_value(permissions)},
                   {"role", to_text(input.role)},
                   {"username", username}};
        TRY(access::audit_user_change(w.db, w.at, admin.id, "create", id, std::nullopt, std::move(after)));
        return repo::load_user_admin_rows(w.db);
    });
}

Result<std::vector<UserAdminRow>> update_user(AppState& state, const Caller& caller, UserUpdateInput input) {
    const UserPublic& admin = caller.user;
    const auto name = TRY(clean_name(input.name));
    TRY(check_discount_limit(input.permissions));

    auto rows = TRY(run_write(state, caller, WriteGate::none, [&](WriteScope& w) -> Result<std::vector<UserAdminRow>> {
        const auto target = TRY(repo::user_auth_row(w.db, input.id));
        const auto stored_permissions = TRY(repo::load_permissions(w.db, input.id));
        TRY(check_admin_rules(w.db, admin, target, input));
        TRY(repo::update_user_row(w.db, input.id, name, input.role, input.isActive, w.at, admin.id));
        TRY(repo::save_permissions(w.db, input.id, input.permissions, w.at));
        Json before{{"isActive", target.active},
                    {"name", target.user.name},
                    {"permissions", repo::permissions_json_value(stored_permissions)},
                    {"role", to_text(target.user.role)}};
        Json after{{"isActive", input.isActive},
                   {"name", name},
                   {"permissions", repo::permissions_json_value(input.permissions)},
                   {"role", to_text(input.role)}};
        TRY(access::audit_user_change(w.db, w.at, admin.id, "update", input.id, std::move(before), std::move(after)));
        return repo::load_user_admin_rows(w.db);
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
        TRY(repo::user_auth_row(w.db, userId));  // proves the user exists
        TRY(access::set_user_secret(w.db, userId, authKind, hash, w.at, admin.id));
        TRY(access::audit_user_change(w.db, w.at, admin.id, "secret_reset", userId, std::nullopt,
                                       Json{{"authKind", to_text(authKind)}, {"by", "admin"}}));
        return wire::Unit{};
    });
}

}  // namespace tdm::commands::users
