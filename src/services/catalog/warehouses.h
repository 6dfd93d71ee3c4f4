// Saving a warehouse: unique names, and a new warehouse only while the "warehouses" module is on.
// REQUIRES: connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::catalog {

// No id adds an active warehouse (ModuleOff while "warehouses" is off); an id renames or switches
// that one, else NotFound, whatever the module. "errors.warehouseTaken" when another warehouse
// holds the name ignoring ASCII case. Writes one "save" audit entry with the values as sent.
// Answers the warehouse's id.
Result<std::int64_t> save_warehouse(db::Db& db, std::optional<std::int64_t> id, const std::string& name, bool is_active,
                                    const std::string& at, std::int64_t user_id);

}  // namespace tdm::catalog
