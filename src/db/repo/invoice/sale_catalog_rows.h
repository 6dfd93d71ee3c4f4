// The catalogue rows a bill's lines are resolved against, read in one statement for the whole
// bill: each variant named with its product, unit, category, its stock in the selling warehouse
// (all batches together) and whether the product has pack units (its own unit_conversions rows to
// its base unit).
//
// REQUIRES: connection locked (and a save's write transaction open when saving). Nothing here
// writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// One variant as stored; the name the bill shows is made from name, isDefault and the options.
struct SaleCatalogRow {
    std::int64_t variantId = 0;
    std::int64_t productId = 0;
    std::string productKind;
    std::string name;
    bool isDefault = false;
    std::string option1;
    std::string option2;
    std::string name2;
    std::string code;
    std::optional<std::int64_t> unitId;
    std::optional<std::string> unitCode;
    bool unitFractional = false;
    std::int64_t retailPaisa = 0;
    std::optional<std::int64_t> discountedPaisa;
    std::int64_t costPaisa = 0;
    bool allowBuyback = false;
    std::optional<std::int64_t> reminderDays;
    std::optional<std::int64_t> reminderKm;
    bool active = true;
    bool hasBatches = false;
    bool serialized = false;
    std::int64_t warrantyMonths = 0;
    std::int64_t stockMilli = 0;  // in the selling warehouse
    bool hasPackUnits = false;
    std::string rackLocation;
};

// The live variants (of live products) among `variant_ids_json`, a JSON array of ids such as
// "[3,7]", in no set order; a missing or deleted one has no row.
Result<std::vector<SaleCatalogRow>> sale_catalog_rows(db::Db& db, const std::string& variant_ids_json,
                                                      std::int64_t warehouse_id);

}  // namespace tdm::repo
