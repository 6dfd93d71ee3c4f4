// The shop-wide conversions between units: a factor within bounds between two different stored
// units, one row per pair.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/catalog/categories.h"

namespace tdm::catalog {

// "errors.conversion" when both ends are the same unit or the factor is outside 0.001 to one
// thousand million.
// REQUIRES: nothing; reads no table.
Result<void> check_conversion(const repo::ConversionInput& input);

struct SavedConversion {
    std::int64_t id = 0;
    std::optional<repo::ConversionRow> before;  // none for a new conversion
};

// No id creates a conversion; an id changes that one, else NotFound. `input` has passed
// check_conversion. "errors.conversion" when either unit is not stored, "errors.conversionTaken"
// when another row joins the same pair. Writes one "create" or "update" audit entry.
// REQUIRES: connection locked, inside the caller's write transaction.
Result<SavedConversion> save_conversion(db::Db& db, std::optional<std::int64_t> id, const repo::ConversionInput& input,
                                        const std::string& at, std::int64_t user_id);

// Deletes the row (NotFound when there is none) with one "delete" audit entry carrying `reason`;
// answers it as it was.
// REQUIRES: connection locked, inside the caller's write transaction.
Result<repo::ConversionRow> delete_conversion(db::Db& db, std::int64_t id, const std::string& reason,
                                              const std::string& at, std::int64_t user_id);

}  // namespace tdm::catalog
