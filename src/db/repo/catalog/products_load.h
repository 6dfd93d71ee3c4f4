// Loading one whole product for the edit form, the save's answer, deletion and import.
//
// The load runs ten statements (the product row and nine side lists) under the caller's one
// hold of the connection lock, so the detail is consistent; it writes nothing and reads every
// side table whatever the kind and whichever modules are on. Stored texts outside their known
// values read leniently (kind "stock", commission "none", part number "part", bad option values
// as an empty list, membership counts that are not integers as null).
#pragma once

#include <cstdint>
#include <string_view>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/catalog/products.h"

namespace tdm::repo {

// REQUIRES: connection locked. NotFound when no live product has this id, or it has no default
// variant; Database for any failing statement. Costs are answered as stored.
Result<ProductDetail> load_product_detail(db::Db& db, std::int64_t product_id);

}  // namespace tdm::repo
