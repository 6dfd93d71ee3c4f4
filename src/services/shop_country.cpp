/*
 * Reads the shop's country setting under a connection lock taken just for that.
 */
#include "services/shop_country.h"

#include "db/repo/settings.h"
#include "services/app_state.h"

namespace tdm::phone {

Result<bool> shop_is_pk_locked(AppState& state) {
    auto conn = state.lock_db();
    return repo::shop_is_pk(*conn);
}

}  // namespace tdm::phone
