// Weighing-scale labels at the counter: a label of the shop's layout names a product line by code
// or barcode and carries a weight or a price, which sells a quantity of it.
// REQUIRES: the caller holds no lock; the look-ups take the connection lock briefly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "core/session.h"
#include "db/search/products_search.h"

namespace tdm {
class AppState;
}

namespace tdm::invoice {

struct ScaleItem {
    repo::ProductRow row;       // costs shown as the user may see them
    std::int64_t qtyMilli = 0;  // milli-units of the item's unit
};
// None when the code is not a label of the shop's layout; "errors.scaleItem" when it is one but
// names no active product by code or barcode, or sells no quantity.
Result<std::optional<ScaleItem>> resolve_scale_label(AppState& state, const UserPublic& user, const std::string& code);

}  // namespace tdm::invoice
