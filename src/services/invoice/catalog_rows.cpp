/*
 * Collects the variant ids a bill's lines name, fetches their stored rows together and hands them
 * back keyed by variant id. An id that finds no stored row is left out without an error, so a
 * lookup in the map must allow for a miss.
 */
#include "services/invoice/catalog_rows.h"

#include <algorithm>

#include "core/variant_name.h"
#include "db/contracts.h"
#include "db/repo/invoice/sale_catalog_rows.h"

namespace tdm::invoice {
namespace {

// The distinct variant ids of the lines as a JSON array, "[3,7]".
std::string variant_list(const std::vector<DraftLine>& lines) {
    // Lines naming 7, 3, 7 and one without a variant give "[3,7]".
    std::vector<std::int64_t> ids;
    for (const auto& line : lines) {
        if (line.variantId) ids.push_back(*line.variantId);
    }
    std::sort(ids.begin(), ids.end());
    // std::unique drops only neighbouring repeats, so the sort has to come first.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::string out = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) out += ',';
        out += std::to_string(ids[i]);
    }
    return out + "]";
}

// A field added to CatalogRow must be copied here too, or it silently keeps its default. Only
// displayName is worked out, from the name and the two options.
CatalogRow row_of(const repo::SaleCatalogRow& stored) {
    CatalogRow row;
    row.productId = stored.productId;
    row.productKind = stored.productKind;
    row.displayName = variant_display_name(stored.name, stored.isDefault, stored.option1, stored.option2);
    row.name2 = stored.name2;
    row.code = stored.code;
    row.unitId = stored.unitId;
    row.unitCode = stored.unitCode;
    row.unitFractional = stored.unitFractional;
    row.retailPaisa = stored.retailPaisa;
    row.discountedPaisa = stored.discountedPaisa;
    row.costPaisa = stored.costPaisa;
    row.allowBuyback = stored.allowBuyback;
    row.reminderDays = stored.reminderDays;
    row.reminderKm = stored.reminderKm;
    row.active = stored.active;
    row.hasBatches = stored.hasBatches;
    row.serialized = stored.serialized;
    row.warrantyMonths = stored.warrantyMonths;
    row.stockMilli = stored.stockMilli;
    row.hasPackUnits = stored.hasPackUnits;
    row.rackLocation = stored.rackLocation;
    return row;
}

}  // namespace

Result<CatalogRows> read_catalog_rows(db::Db& db, const std::vector<DraftLine>& lines, std::int64_t warehouse_id) {
    TDM_REQUIRES_LOCK(db);
    CatalogRows rows;
    const std::string ids = variant_list(lines);
    // With no variant named, the query is skipped and the map is empty.
    if (ids == "[]") return rows;
    for (const auto& stored : TRY(repo::sale_catalog_rows(db, ids, warehouse_id))) {
        rows.emplace(stored.variantId, row_of(stored));
    }
    return rows;
}

}  // namespace tdm::invoice
