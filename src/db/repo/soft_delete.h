// Soft deletion of the rows that are never removed: the row keeps its id and gains who, when
// and why.
#pragma once

#include <cstdint>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// Tables whose rows are soft-deleted; the name spliced into SQL comes only from here.
enum class SoftDeleteTable { suppliers, vehicles, customers, products, brands, categories };
// REQUIRES: connection locked, inside the caller's write transaction. NotFound when no live row
// changed.
Result<void> soft_delete(db::Db& db, SoftDeleteTable table, std::int64_t id, const std::string& at,
                         std::int64_t user_id, const std::string& reason);

}  // namespace tdm::repo
