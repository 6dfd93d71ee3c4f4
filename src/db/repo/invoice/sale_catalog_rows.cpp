/*
 * Resolves a JSON array of variant ids to catalogue rows with one prepared query, so a bill with
 * many lines costs a single statement. The array is expanded by json_each and joined to live
 * variants and products, while units and categories are optional. Each result row is turned into a
 * SaleCatalogRow by position, which ties the SELECT list and the reader together. The connection
 * lock must be held before the call.
 */
#include "db/repo/invoice/sale_catalog_rows.h"

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {
namespace {

// Each variant of the list (?1, a JSON array of ids) with its stock in the selling warehouse (?2,
// all batches together) and whether the product has pack units (its own unit_conversions rows to
// its base unit, as services/stock/units.h defines them).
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

// Reads carry no column name or index, so this order must match the SELECT list of kCatalogRows
// exactly. A column added or moved there needs the same change here, or later fields take the
// wrong values.
Result<SaleCatalogRow> read_row(const db::Stmt& stmt) {
    db::RowReader r(stmt);
    SaleCatalogRow row;
    row.variantId = r.integer();
    row.productId = r.integer();
    row.productKind = r.text();
    row.name = r.text();
    row.isDefault = r.flag();
    row.option1 = r.text();
    row.option2 = r.text();
    row.name2 = r.text();
    row.code = r.text();
    row.unitId = r.opt_integer();
    row.unitCode = r.opt_text();
    row.unitFractional = r.flag();
    row.retailPaisa = r.integer();
    row.discountedPaisa = r.opt_integer();
    row.costPaisa = r.integer();
    row.allowBuyback = r.flag();
    row.reminderDays = r.opt_integer();
    row.reminderKm = r.opt_integer();
    // True only when both product and variant are active. Inactive ones still come back with false
    // here; only deleted ones are filtered out by the query.
    row.active = r.flag();
    row.hasBatches = r.flag();
    row.serialized = r.flag();
    row.warrantyMonths = r.integer();
    row.stockMilli = r.integer();
    row.hasPackUnits = r.flag();
    row.rackLocation = r.text();
    TRY(r.done("product_variants"));
    return row;
}

}  // namespace

Result<std::vector<SaleCatalogRow>> sale_catalog_rows(db::Db& db, const std::string& variant_ids_json,
                                                      std::int64_t warehouse_id) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kCatalogRows));
    stmt.bind_all(variant_ids_json, warehouse_id);
    // An id repeated in the array gives a repeated row, because json_each yields one row per
    // element: "[3,3]" returns variant 3 twice.
    std::vector<SaleCatalogRow> rows;
    while (TRY(stmt.step())) rows.push_back(TRY(read_row(stmt)));
    return rows;
}

}  // namespace tdm::repo
