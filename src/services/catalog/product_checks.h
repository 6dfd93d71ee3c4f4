// The product checks: whether a ProductData may be stored, and the cleaned copy to store in its
// place (texts trimmed, a few fields upper-cased, empty entries dropped, fields that make no
// sense for the product cleared). Callers: save_product and both steps of the product import,
// so a line of a product file passes exactly when the form would.
//
// The checks run in one fixed order and the first failure is the answer: ModuleOff when the
// input needs a switched-off module, else Validation with the key of the failed check. They read
// no table, setting or clock. What needs the database (code and barcode taken by another
// product, the parent product, referenced rows) is checked by the save and the foreign keys.
#pragma once

#include <vector>

#include "core/result.h"
#include "db/repo/catalog/products.h"
#include "services/modules.h"

namespace tdm::product_checks {

using modules::ModuleSet;

// REQUIRES: nothing; `data` is not modified.
Result<repo::ProductData> validate_product(const repo::ProductData& data, const ModuleSet& modules);

struct CleanVariants {
    std::vector<repo::ProductOption> options;
    std::vector<repo::VariantData> variants;
};
// The option axes and variants of `data`, cleaned; failures are Validation ("errors.variants",
// "errors.barcodeTaken", "errors.tooLong"), also when module "variants" is off.
Result<CleanVariants> validate_variants(const repo::ProductData& data, const ModuleSet& modules);

}  // namespace tdm::product_checks
