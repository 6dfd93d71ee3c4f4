/*
 * Decides whether a command may run. The idle window is read from the database first, then the
 * session is checked and its activity moved forward, and the role or permission is tested last on
 * the returned user. A command refused for its role has therefore still counted as activity.
 */
#include "services/access/auth.h"

#include <algorithm>

#include "db/repo/access/permissions.h"
#include "db/repo/settings.h"
#include "services/app_state.h"

namespace tdm::access {

namespace {

// The connection lock is taken and released here, before the session lock is taken.
Result<std::int64_t> read_idle_lock_minutes(AppState& state) {
    auto conn = state.lock_db();
    auto minutes = TRY(repo::stored_idle_lock_minutes(*conn));
    if (!minutes) return AppError::database("shop_settings row 1 has no idle_lock_minutes");
    return *minutes;
}

// The configured minutes plus one minute of grace, in milliseconds.
Instant idle_window_ms(std::int64_t minutes) { return (std::clamp<std::int64_t>(minutes, 1, 1440) * 60 + 60) * 1000; }

}  // namespace

Result<UserPublic> require_session(AppState& state, Instant now) {
    TDM_REQUIRES_UNLOCKED(state);
    // With 15 stored minutes the window is (15 * 60 + 60) * 1000 = 960,000 ms. A stored 0 is
    // raised to 1 and gives 120,000 ms.
    const Instant window = idle_window_ms(TRY(read_idle_lock_minutes(state)));
    return state.with_session([&](std::optional<Session>& session) -> Result<UserPublic> {
        if (!session) return AppError(ErrorKind::NotAuthenticated);
        // Idling for exactly the window still passes. After a clock is set back the difference is
        // negative, so the session does not expire here.
        if (now - session->lastActivity > window) {
            // Closing the session makes this answer a single one: the next call finds no session
            // and gets NotAuthenticated.
            session.reset();
            return AppError(ErrorKind::SessionExpired);
        }
        // A clock set back leaves the later activity in place.
        session->lastActivity = std::max(session->lastActivity, now);
        return session->user;
    });
}

Result<UserPublic> require_admin(AppState& state, Instant now) {
    TDM_REQUIRES_UNLOCKED(state);
    auto user = TRY(require_session(state, now));
    if (user.role != Role::admin) return AppError::forbidden();
    return user;
}

Result<UserPublic> require_manager(AppState& state, Instant now) {
    TDM_REQUIRES_UNLOCKED(state);
    auto user = TRY(require_session(state, now));
    if (user.role == Role::cashier) return AppError::forbidden();
    return user;
}

Result<UserPublic> require_permission(AppState& state, Instant now, Permission flag) {
    TDM_REQUIRES_UNLOCKED(state);
    auto user = TRY(require_session(state, now));
    // Admins are let through before the database is read, so they need no permission row.
    if (user.role == Role::admin) return user;
    Permissions permissions;
    {
        auto conn = state.lock_db();
        permissions = TRY(repo::load_permissions(*conn, user.id));
    }
    // The enumerator's number is the index handed to permission_flag, so the order of Permission
    // must keep matching it.
    if (!permission_flag(permissions, static_cast<int>(flag))) return AppError::forbidden();
    return user;
}

}  // namespace tdm::access
