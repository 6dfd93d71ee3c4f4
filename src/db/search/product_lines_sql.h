// Which variants a product lists as lines, as SQL: its active non-default variants, or, when it
// has none, its default variant; deleted variants never. Shared by every statement that lists or
// counts lines, so that they all agree on it.
#pragma once

#include <string_view>

namespace tdm::repo {

// Joins the lines (alias v) of the product p.
inline constexpr std::string_view kLineJoin =
    "JOIN product_variants v ON v.product_id = p.id AND v.deleted_at IS NULL AND ((v.is_default = 1 AND NOT EXISTS "
    "(SELECT 1 FROM product_variants x WHERE x.product_id = p.id AND x.is_default = 0 AND x.is_active = 1 "
    "AND x.deleted_at IS NULL)) OR (v.is_default = 0 AND v.is_active = 1))";

}  // namespace tdm::repo
