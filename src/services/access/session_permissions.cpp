/*
 * Answers in a fixed order: nobody signed in, then an admin, whose full set is built without
 * reading the database, then the stored row.
 */
#include "services/access/session_permissions.h"

#include "db/contracts.h"

namespace tdm::access {

Result<std::optional<Permissions>> session_permissions(db::Db& db, const std::optional<UserPublic>& user) {
    TDM_REQUIRES_LOCK(db);
    if (!user) return std::optional<Permissions>();
    if (user->role == Role::admin) {
        // The values follow the field order of Permissions, so a field added or moved there needs
        // a change here.
        return std::optional<Permissions>(Permissions{true, true, true, true, true, true, true, true, true, true, true,
                                                      true, true, true, DiscountLimitKind::none, 0});
    }
    return std::optional<Permissions>(TRY(repo::load_permissions(db, user->id)));
}

}  // namespace tdm::access
