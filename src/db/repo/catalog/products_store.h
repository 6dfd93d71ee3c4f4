// The writing half of the product store: the product row with its default variant, its side
// tables, its options and variants, the price history and the picture; the uniqueness tests and
// look-ups a save or an import needs.
//
// REQUIRES (all): connection locked (the look-ups also serve an import's check before it writes);
// none of these opens, commits or rolls back, checks a permission or writes an audit entry. Any
// error means the caller abandons its transaction, so a save is all or nothing. Database failures
// (constraint failures included) come back unchanged as Database errors.
//
// Invariants kept here:
//  1. Every product has exactly one default variant; its sku is always the product's code.
//  2. Non-default variants are never deleted: a save deactivates those it does not name, and
//     naming one again (by id or by its options) reactivates the same row.
//  3. Side rows governed by a switched-off module are left exactly as they were.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/image.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/catalog/products.h"

namespace tdm::repo {

// Which module-governed side tables the writes may replace.
struct ProductModules {
    bool tyre_specs = false;
    bool part_numbers = false;
    bool wash_packages = false;
};

// True when another live product has this code (ASCII case ignored); an empty code never is.
Result<bool> product_code_taken(db::Db& db, std::string_view code, std::optional<std::int64_t> leave_out);
// True when a live variant of another live product has this barcode (exact); an empty one never is.
Result<bool> barcode_taken(db::Db& db, std::string_view barcode, std::optional<std::int64_t> leave_out);
// A live product with this name (ASCII case ignored), or nothing.
Result<std::optional<std::int64_t>> product_id_by_name(db::Db& db, std::string_view name);
// A live product with this code (ASCII case ignored), or nothing.
Result<std::optional<std::int64_t>> product_id_by_code(db::Db& db, std::string_view code);
Result<bool> product_is_live(db::Db& db, std::int64_t product_id);

struct NewProduct {
    std::int64_t productId = 0;
    std::int64_t defaultVariantId = 0;
};
// REQUIRES: connection locked, inside the caller's write transaction; `data` is cleaned by the
// product checks.
Result<NewProduct> insert_product(db::Db& db, const ProductData& data, const ProductModules& modules,
                                  const std::string& now, std::int64_t user_id);
// NotFound (nothing written) when no live product has this id.
// REQUIRES: inside the caller's write transaction.
Result<void> update_product(db::Db& db, std::int64_t product_id, const ProductData& data, const ProductModules& modules,
                            const std::string& now, std::int64_t user_id);

// "1856515" for 185, 65 and 15: the present numbers run together; empty when none is present.
std::string tyre_size_key(std::optional<std::int64_t> width, std::optional<std::int64_t> profile,
                          std::optional<std::int64_t> rim);

// One history row per default-variant price ("retail", "discounted", "cost") that differs from
// `before`; without `before` (a new product) one per price that has a value.
// REQUIRES: inside the caller's write transaction.
Result<void> record_price_change(db::Db& db, std::int64_t variant_id, const ProductData* before,
                                 const ProductData& after, std::string_view source_type, const std::string& at,
                                 std::int64_t user_id);

// Stores the picture, or removes it when `image` is empty; an unknown id changes nothing.
// REQUIRES: inside the caller's write transaction.
Result<void> set_product_image(db::Db& db, std::int64_t product_id, const std::optional<Image>& image,
                               const std::string& now);

}  // namespace tdm::repo
