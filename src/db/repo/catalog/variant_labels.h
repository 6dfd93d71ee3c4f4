// What a shelf or price label prints of one variant and its product. Reads only; deletion and
// activity are not looked at, so a label can still be printed for an item taken off sale.
// REQUIRES: connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

struct VariantLabelRow {
    std::string name;  // the product's
    bool isDefault = true;
    std::string option1;
    std::string option2;
    std::string name2;
    std::string code;     // the product's code
    std::string barcode;  // the variant's; may be empty
    std::int64_t retailPricePaisa = 0;
    std::optional<std::int64_t> discountedPricePaisa;
    std::string rackLocation;
};
// None when no variant has the id.
Result<std::optional<VariantLabelRow>> find_variant_label_row(db::Db& db, std::int64_t variant_id);

}  // namespace tdm::repo
