// A product for the edit form (its cost hidden from users who may not see it), and saving and
// deleting one: the form's checks, the checks against other products (code, barcodes, the
// parent), the row itself, its price history and its picture.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/image.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/catalog/products.h"

namespace tdm::catalog {

// The product as the edit form shows it; the cost reads 0 unless `show_costs`.
// REQUIRES: connection locked.
Result<repo::ProductDetail> product_for_form(db::Db& db, std::int64_t id, bool show_costs);

struct SavedProduct {
    std::optional<repo::ProductDetail> before;  // none for a new product
    repo::ProductDetail after;
};

// No id creates a product; an id changes that live product. `image` is the decoded picture when
// `change` sets one. Failures: the product checks' keys, "errors.codeTaken",
// "errors.barcodeTaken", "errors.parentProduct"; NotFound for an id that names no live product.
// Writes one "create" or "update" audit entry: the data at the top level plus hasImage.
// REQUIRES: connection locked, inside the caller's write transaction.
Result<SavedProduct> save_product(db::Db& db, std::optional<std::int64_t> id, const repo::ProductData& input,
                                  const ImageChange& change, const std::optional<Image>& image, const std::string& at,
                                  std::int64_t user_id);

// Soft-deletes the product and writes one "delete" audit entry with the reason; answers the
// product as it was.
// REQUIRES: connection locked, inside the caller's write transaction.
Result<repo::ProductDetail> delete_product(db::Db& db, std::int64_t id, const std::string& at, std::int64_t user_id,
                                           const std::string& reason);

}  // namespace tdm::catalog
