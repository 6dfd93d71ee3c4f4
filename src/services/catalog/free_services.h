// Saving a free service: unique names for a new one, which goes to the end of the list.
// REQUIRES: connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::catalog {

// No id adds an active service after every stored one ("errors.freeServiceTaken" when any stored
// service holds the name ignoring ASCII case); an id moves, renames or switches that one, else
// NotFound, without looking at the name. Writes one "save" audit entry with the name and switch as
// sent. Answers the service's id.
Result<std::int64_t> save_free_service(db::Db& db, std::optional<std::int64_t> id, const std::string& name,
                                       std::int64_t sort_order, bool is_active, const std::string& at,
                                       std::int64_t user_id);

}  // namespace tdm::catalog
