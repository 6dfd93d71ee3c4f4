// Who sees purchase prices. Lists, reports and analytics show costs only to those who may see
// them; everybody else reads cost columns as 0 or not at all. A file export is a separate right.
//
// Admins hold every right whatever their stored permission row says.
// REQUIRES (all): the caller holds no lock; each call takes the connection lock briefly.
#pragma once

#include "core/result.h"
#include "core/session.h"

namespace tdm {
class AppState;
}

namespace tdm::access {

// True for admins and for users holding canAddInventory.
Result<bool> can_see_costs(AppState& state, const UserPublic& user);

// True for admins and for users holding canDownloadPurchases: the right to write cost prices to
// a file.
Result<bool> can_export_costs(AppState& state, const UserPublic& user);

}  // namespace tdm::access
