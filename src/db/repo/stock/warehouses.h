// What stock operations ask of the warehouses table: which one is the main (default) warehouse,
// and whether a warehouse exists or is active. At most one row is the default (unique index
// idx_warehouses_one_default); warehouses are never deleted.
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// The default warehouse's id; none when no row is the default.
Result<std::optional<std::int64_t>> default_warehouse_id(db::Db& db);
Result<bool> warehouse_exists(db::Db& db, std::int64_t warehouse_id);
Result<bool> warehouse_is_active(db::Db& db, std::int64_t warehouse_id);

}  // namespace tdm::repo
