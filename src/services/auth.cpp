/*
 * Guards commands by session and role: the role checks start from require_session, whose error TRY
 * passes on, so a missing session answers NotAuthenticated before a role is looked at, and an
 * unsuitable role answers forbidden.
 */
#include "services/auth.h"

#include "state.h"

namespace tdm::auth {

// Pending: the shared-services work fills in the idle window and the permission rows.
Result<UserPublic> require_session(AppState& state, Instant) {
    auto session = state.session();
    if (!session) return AppError(ErrorKind::NotAuthenticated);
    return session->user;
}

Result<UserPublic> require_admin(AppState& state, Instant now) {
    auto user = TRY(require_session(state, now));
    if (user.role != Role::admin) return AppError::forbidden();
    return user;
}

Result<UserPublic> require_manager(AppState& state, Instant now) {
    auto user = TRY(require_session(state, now));
    // Only the cashier is refused, so a role added later would pass here.
    if (user.role == Role::cashier) return AppError::forbidden();
    return user;
}

Result<UserPublic> require_permission(AppState& state, Instant now, Permission) {
    auto user = TRY(require_session(state, now));
    if (user.role != Role::admin) return AppError::forbidden();
    return user;
}

}  // namespace tdm::auth
