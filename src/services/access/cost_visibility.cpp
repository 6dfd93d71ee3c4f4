#include "services/access/cost_visibility.h"

#include "db/repo/access/permissions.h"
#include "services/app_state.h"
#include "util/invariant_check.h"

namespace tdm::access {

Result<bool> can_see_costs(AppState& state, const UserPublic& user) {
    TDM_ASSERT(!state.db_locked_by_this_thread(), "called holding the connection lock, which it takes itself");
    if (user.role == Role::admin) return true;
    auto conn = state.lock_db();
    return TRY(repo::load_permissions(*conn, user.id)).canAddInventory;
}

Result<bool> can_export_costs(AppState& state, const UserPublic& user) {
    TDM_ASSERT(!state.db_locked_by_this_thread(), "called holding the connection lock, which it takes itself");
    if (user.role == Role::admin) return true;
    auto conn = state.lock_db();
    return TRY(repo::load_permissions(*conn, user.id)).canDownloadPurchases;
}

}  // namespace tdm::access
