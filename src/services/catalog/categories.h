// Product categories: what a category may hold (colour, commission, loyalty rate, names), the one
// level of sub-categories, unique names, and deleting only an empty category.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/catalog/categories.h"

namespace tdm::catalog {

// The input as it is stored: texts trimmed, no commission value without a kind. Checked in this
// order: "errors.colorFormat", "errors.commission" (a percent or loyalty rate above 100%, a
// negative value, or "inherit"), then the codes' and names' lengths.
// REQUIRES: nothing; reads no table.
Result<repo::CategoryInput> checked_category_input(repo::CategoryInput in);

struct SavedCategory {
    std::int64_t id = 0;
    std::optional<repo::Category> before;  // none for a new category
    repo::Category after;
};

// No id creates a category; an id changes that one. `input` comes from checked_category_input.
// "errors.categoryParent" when the parent is not a live top-level category, or when the category
// would become its own parent or a parent of one that holds sub-categories; "errors.categoryTaken"
// for a live name under the same parent. Writes one "create" or "update" audit entry.
// REQUIRES: connection locked, inside the caller's write transaction.
Result<SavedCategory> save_category(db::Db& db, std::optional<std::int64_t> id, const repo::CategoryInput& input,
                                    const std::string& at, std::int64_t user_id);

// Soft-deletes an empty category (no products, no sub-categories, else
// "errors.categoryNotEmpty") with one "delete" audit entry; answers it as it was.
// REQUIRES: connection locked, inside the caller's write transaction.
Result<repo::Category> delete_category(db::Db& db, std::int64_t id, const std::string& at, std::int64_t user_id,
                                       const std::string& reason);

}  // namespace tdm::catalog
