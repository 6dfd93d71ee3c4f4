// The permission flags a signed-in user works with, as the screens are told them.
#pragma once

#include <optional>

#include "core/result.h"
#include "core/session.h"
#include "db/connection.h"
#include "db/repo/access/permissions.h"

namespace tdm::access {

// None when nobody is signed in. Admins hold every flag with no discount limit, whatever their
// stored row says; anybody else holds their stored row (NotFound without one).
// REQUIRES: connection locked.
Result<std::optional<Permissions>> session_permissions(db::Db& db, const std::optional<UserPublic>& user);

}  // namespace tdm::access
