/*
 * Turns a table entry's guard into a single access check and answers the user that check found; a
 * refusal travels back as the check's own error.
 */
#include "commands/guard.h"

#include "services/app_state.h"

namespace tdm::commands {

Result<std::optional<UserPublic>> run_guard(AppState& state, Instant now, Guard guard) {
    // Stands ahead of the switch so that the rule covers GuardKind::none too.
    TDM_REQUIRES_UNLOCKED(state);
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
