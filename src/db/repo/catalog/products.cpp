/*
 * Turns stored kind texts into enum values by exact, case-sensitive comparison; a text that
 * matches nothing, such as "Service" or an empty one, falls through to the last return instead of
 * failing.
 */
#include "db/repo/catalog/products.h"

namespace tdm::repo {

ProductKind product_kind_from_text(std::string_view text) {
    if (text == "service") return ProductKind::service;
    if (text == "package") return ProductKind::package;
    if (text == "membership") return ProductKind::membership;
    return ProductKind::stock;
}

PartNumberKind part_number_kind_from_text(std::string_view text) {
    if (text == "oem") return PartNumberKind::oem;
    if (text == "alternate") return PartNumberKind::alternate;
    if (text == "superseded_by") return PartNumberKind::superseded_by;
    return PartNumberKind::part;
}

}  // namespace tdm::repo
