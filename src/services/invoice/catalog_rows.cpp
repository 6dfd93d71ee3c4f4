#include "services/invoice/catalog_rows.h"

#include <algorithm>

#include "util/text.h"

namespace tdm::invoice {
namespace {

// Each variant of the list (?1, a JSON array of ids) with its stock in the selling warehouse (?2,
// all batches together) and whether the product has pack units (its own unit_conversions rows to
// its base unit, as units.h defines them).
constexpr const char* kCatalogRows =
    "SELECT v.id, p.id, p.kind, p.name, v.is_default, v.option1_value, v.option2_value, p.name_2, p.code, "
    "p.unit_id, u.code, COALESCE(u.is_fractional, 0), v.retail_price_paisa, v.discounted_price_paisa, "
    "v.cost_paisa, COALESCE(c.allow_purchase, 0), p.reminder_days, p.reminder_km, p.is_active AND v.is_active, "
    "p.has_batches, p.is_serialized, p.warranty_months, "
    "(SELECT COALESCE(SUM(qty_milli), 0) FROM stock_levels WHERE variant_id = v.id AND warehouse_id = ?2), "
    "EXISTS(SELECT 1 FROM unit_conversions WHERE product_id = p.id AND to_unit_id = p.unit_id), p.rack_location "
    "FROM json_each(?1) j JOIN product_variants v ON v.id = j.value JOIN products p ON p.id = v.product_id "
    "LEFT JOIN units u ON u.id = p.unit_id LEFT JOIN categories c ON c.id = p.category_id "
    "WHERE v.deleted_at IS NULL AND p.deleted_at IS NULL";

// The product's name; another variant than the default one shows its options in parentheses.
std::string display_name(const std::string& name, bool is_default, const std::string& option1,
                         const std::string& option2) {
    if (is_default) return name;
    const std::string options =
        !option1.empty() && !option2.empty() ? option1 + " / " + option2 : option1 + option2;
    return name + " (" + text::trim(options) + ")";
}

// The distinct variant ids of the lines as a JSON array, "[3,7]".
std::string variant_list(const std::vector<DraftLine>& lines) {
    std::vector<std::int64_t> ids;
    for (const auto& line : lines) {
        if (line.variantId) ids.push_back(*line.variantId);
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::string out = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) out += ',';
        out += std::to_string(ids[i]);
    }
    return out + "]";
}

CatalogRow row_of(const db::Stmt& stmt) {
    CatalogRow row;
    row.productId = stmt.get_int(1);
    row.productKind = stmt.get_text(2);
    row.displayName = display_name(stmt.get_text(3), stmt.get_bool(4), stmt.get_text(5), stmt.get_text(6));
    row.name2 = stmt.get_text(7);
    row.code = stmt.get_text(8);
    row.unitId = stmt.get_opt_int(9);
    row.unitCode = stmt.get_opt_text(10);
    row.unitFractional = stmt.get_bool(11);
    row.retailPaisa = stmt.get_int(12);
    row.discountedPaisa = stmt.get_opt_int(13);
    row.costPaisa = stmt.get_int(14);
    row.allowBuyback = stmt.get_bool(15);
    row.reminderDays = stmt.get_opt_int(16);
    row.reminderKm = stmt.get_opt_int(17);
    row.active = stmt.get_bool(18);
    row.hasBatches = stmt.get_bool(19);
    row.serialized = stmt.get_bool(20);
    row.warrantyMonths = stmt.get_int(21);
    row.stockMilli = stmt.get_int(22);
    row.hasPackUnits = stmt.get_bool(23);
    row.rackLocation = stmt.get_text(24);
    return row;
}

}  // namespace

Result<CatalogRows> read_catalog_rows(db::Db& db, const std::vector<DraftLine>& lines, std::int64_t warehouse_id) {
    CatalogRows rows;
    const std::string ids = variant_list(lines);
    if (ids == "[]") return rows;
    auto stmt = TRY(db.prepare(kCatalogRows));
    stmt.bind_all(ids, warehouse_id);
    while (TRY(stmt.step())) rows.emplace(stmt.get_int(0), row_of(stmt));
    return rows;
}

}  // namespace tdm::invoice
