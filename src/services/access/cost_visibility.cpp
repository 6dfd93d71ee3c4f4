/*
 * Answers each question from the user's role or from one flag in their stored row, read at each
 * call so that a changed permission counts at once. A failed read is returned as an error, not as
 * false.
 */
#include "services/access/cost_visibility.h"

#include "db/repo/access/permissions.h"
#include "services/app_state.h"

namespace tdm::access {

Result<bool> can_see_costs(AppState& state, const UserPublic& user) {
    TDM_REQUIRES_UNLOCKED(state);
    if (user.role == Role::admin) return true;
    auto conn = state.lock_db();
    return TRY(repo::load_permissions(*conn, user.id)).canAddInventory;
}

Result<bool> can_export_costs(AppState& state, const UserPublic& user) {
    TDM_REQUIRES_UNLOCKED(state);
    if (user.role == Role::admin) return true;
    auto conn = state.lock_db();
    return TRY(repo::load_permissions(*conn, user.id)).canDownloadPurchases;
}

}  // namespace tdm::access
