#include "services/access/session_permissions.h"

#include "util/invariant_check.h"

namespace tdm::access {

Result<std::optional<Permissions>> session_permissions(db::Db& db, const std::optional<UserPublic>& user) {
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    if (!user) return std::optional<Permissions>();
    if (user->role == Role::admin) {
        return std::optional<Permissions>(Permissions{true, true, true, true, true, true, true, true, true, true, true,
                                                      true, true, true, DiscountLimitKind::none, 0});
    }
    return std::optional<Permissions>(TRY(repo::load_permissions(db, user->id)));
}

}  // namespace tdm::access
