// Product brands: unique names, a new brand always active, and deleting only a brand no product
// carries.
// REQUIRES (all): connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/catalog/categories.h"

namespace tdm::catalog {

struct SavedBrand {
    std::int64_t id = 0;
    bool isActive = true;  // as stored
};

// No id creates a brand (always active); an id changes that live brand, else NotFound.
// "errors.brandTaken" when another brand holds the name. Writes one "create" or "update" audit
// entry.
Result<SavedBrand> save_brand(db::Db& db, std::optional<std::int64_t> id, const std::string& name, bool is_active,
                              const std::string& at, std::int64_t user_id);

// Soft-deletes a live brand that no product carries ("errors.brandNotEmpty"), else NotFound, with
// one "delete" audit entry; answers it as it was.
Result<repo::Brand> delete_brand(db::Db& db, std::int64_t id, const std::string& at, std::int64_t user_id,
                                 const std::string& reason);

}  // namespace tdm::catalog
