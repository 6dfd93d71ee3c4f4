// The text size each user picks for their own screens, in percent of the normal size.
// REQUIRES: connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::access {

// Stores `pct` brought into 80..150 and answers what was stored. A preference of the user's own:
// no audit entry.
Result<std::int64_t> save_font_scale(db::Db& db, std::int64_t user_id, std::int64_t pct);

}  // namespace tdm::access
