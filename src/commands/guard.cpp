#include "commands/guard.h"

#include "services/app_state.h"
#include "util/invariant_check.h"

namespace tdm::commands {

Result<std::optional<UserPublic>> run_guard(AppState& state, Instant now, Guard guard) {
    TDM_ASSERT(!state.db_locked_by_this_thread(), "called holding the connection lock, which it takes itself");
    switch (guard.kind) {
        case GuardKind::none: return std::optional<UserPublic>{};
        case GuardKind::session: return std::optional<UserPublic>{TRY(access::require_session(state, now))};
        case GuardKind::admin: return std::optional<UserPublic>{TRY(access::require_admin(state, now))};
        case GuardKind::manager: return std::optional<UserPublic>{TRY(access::require_manager(state, now))};
        case GuardKind::permission:
            return std::optional<UserPublic>{TRY(access::require_permission(state, now, guard.flag))};
    }
    return std::optional<UserPublic>{};
}

}  // namespace tdm::commands
