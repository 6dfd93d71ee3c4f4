// Shelf and price labels: one record per printed copy, with the item's barcode drawn as Code 128.
//
// Reading only: deletion and activity are not looked at, so a label can still be printed for an
// item taken off sale.
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::labels {

struct Label {
    std::string name;
    std::string name2;
    std::string code;
    std::string barcodeText;
    std::optional<std::string> barcodeSvg;
    std::int64_t retailPricePaisa = 0;
    std::optional<std::int64_t> discountedPricePaisa;
    std::string rackLocation;
};
TDM_DOCS(Label, "", {"barcodeText", "What the barcode encodes (barcode, else item code)."})
TDM_RECORD(Label, name, name2, code, barcodeText, barcodeSvg, retailPricePaisa, discountedPricePaisa, rackLocation)

// The label of one variant; an id with no variant is NotFound.
Result<Label> variant_label(db::Db& db, std::int64_t variant_id);

// `copies` labels of each id in the order given, each variant's copies together; a repeated id
// gives its labels again. More than 500 ids, or copies outside 1 to 100, is Validation
// "errors.labelCount"; the first id with no variant fails the whole list.
Result<std::vector<Label>> product_labels(db::Db& db, const std::vector<std::int64_t>& variant_ids,
                                          std::int64_t copies);

}  // namespace tdm::labels
