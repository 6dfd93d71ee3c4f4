// The permissions the counter works with for a user: an admin holds every flag and no discount
// limit, whatever the stored row says; anyone else holds their own.
#pragma once

#include "core/result.h"
#include "core/session.h"
#include "db/connection.h"
#include "db/repo/access/permissions.h"

namespace tdm::invoice {

// REQUIRES: connection locked.
Result<Permissions> counter_permissions(db::Db& db, const UserPublic& user);

}  // namespace tdm::invoice
