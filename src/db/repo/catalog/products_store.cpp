/*
 * Writes a whole product to the database and answers the look-ups that go before a save.
 * insert_product and update_product share one path: the product row, then its default variant,
 * then the side tables, then options and variants. The order matters, because the side rows need
 * the product's id and new variants copy the cost stored on the default one. Side tables are
 * replaced wholesale, while variant rows are matched and updated in place so that their ids
 * survive a save. Price history and the picture are separate calls for the caller to make within
 * its own transaction.
 */
#include "db/repo/catalog/products_store.h"

#include <algorithm>
#include <vector>

#include "core/instant.h"
#include "core/money.h"
#include "db/contracts.h"
#include "db/row_reader.h"
#include "util/json.h"
#include "util/text.h"
#include "util/ulid.h"

namespace tdm::repo {

namespace {

// ?2 is the product being edited, left out so that it does not clash with itself. When it is null
// the test becomes id <> 0, which excludes no row as long as ids start at 1. NOCASE folds ASCII
// letters only.
constexpr std::string_view kCodeTaken =
    "SELECT EXISTS(SELECT 1 FROM products WHERE code = ?1 COLLATE NOCASE AND deleted_at IS NULL "
    "AND id <> COALESCE(?2, 0))";
// The barcode is never empty here; "<> ''" lets the partial barcode index serve the lookup.
constexpr std::string_view kBarcodeTaken =
    "SELECT EXISTS(SELECT 1 FROM product_variants v JOIN products p ON p.id = v.product_id "
    "WHERE v.barcode = ?1 AND v.barcode <> '' AND v.deleted_at IS NULL AND p.deleted_at IS NULL "
    "AND p.id <> COALESCE(?2, 0))";
// Several live products may share a name; the lowest id wins, so ids 8 and 3 with the same name
// answer 3 on every call.
constexpr std::string_view kIdByName =
    "SELECT id FROM products WHERE name = ?1 COLLATE NOCASE AND deleted_at IS NULL ORDER BY id LIMIT 1";
constexpr std::string_view kIdByCode = "SELECT id FROM products WHERE code = ?1 COLLATE NOCASE AND deleted_at IS NULL";
constexpr std::string_view kIsLive = "SELECT EXISTS(SELECT 1 FROM products WHERE id = ?1 AND deleted_at IS NULL)";

// ?2..?31 are the product's columns (bind_product_columns); ?1 is the uuid here, the id below.
constexpr std::string_view kInsertProduct =
    "INSERT INTO products (uuid, kind, name, name_2, code, brand_id, category_id, details, unit_id, "
    "purchase_unit_id, sale_unit_id, reorder_point_milli, auto_reorder, preferred_supplier_id, reminder_days, "
    "reminder_km, commission_kind, commission_value, parent_product_id, is_serialized, has_batches, "
    "warranty_months, rack_location, oil_grade, is_active, created_at, updated_at, created_by, updated_by, "
    "pack_qty_milli, membership_kind, membership_washes, membership_days, quick_sale) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?9, COALESCE(?31, ?9), ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, "
    "?18, ?19, ?20, ?21, ?22, ?23, ?24, ?24, ?25, ?25, ?26, ?27, ?28, ?29, ?30)";
// The numbers ?2 to ?31 mean the same as in the insert, so that one function can bind both. The
// uuid, created_at and created_by are absent and keep their first values. A deleted product
// matches no row, which update_product reports as not found.
constexpr std::string_view kUpdateProduct =
    "UPDATE products SET kind = ?2, name = ?3, name_2 = ?4, code = ?5, brand_id = ?6, category_id = ?7, "
    "details = ?8, unit_id = ?9, purchase_unit_id = ?9, sale_unit_id = COALESCE(?31, ?9), "
    "reorder_point_milli = ?10, auto_reorder = ?11, preferred_supplier_id = ?12, reminder_days = ?13, "
    "reminder_km = ?14, commission_kind = ?15, commission_value = ?16, parent_product_id = ?17, "
    "is_serialized = ?18, has_batches = ?19, warranty_months = ?20, rack_location = ?21, oil_grade = ?22, "
    "is_active = ?23, updated_at = ?24, updated_by = ?25, pack_qty_milli = ?26, membership_kind = ?27, "
    "membership_washes = ?28, membership_days = ?29, quick_sale = ?30 "
    "WHERE id = ?1 AND deleted_at IS NULL";

constexpr std::string_view kInsertDefaultVariant =
    "INSERT INTO product_variants (uuid, product_id, is_default, sku, barcode, retail_price_paisa, "
    "discounted_price_paisa, cost_paisa, created_at, updated_at) "
    "VALUES (?1, ?2, 1, ?3, ?4, ?5, ?6, ?7, ?8, ?8)";
// Finds the row by product and default flag, so the caller needs no variant id. It writes the
// cost, which the update of the other variants does not.
constexpr std::string_view kUpdateDefaultVariant =
    "UPDATE product_variants SET sku = ?2, barcode = ?3, retail_price_paisa = ?4, discounted_price_paisa = ?5, "
    "cost_paisa = ?6, updated_at = ?7 WHERE product_id = ?1 AND is_default = 1";

// The side-table statements come in pairs, a delete by product and an insert for one row. ?1 is
// the product id in the inserts that go through replace_rows, and a new one used there must keep
// to that.
constexpr std::string_view kDeleteAttributes = "DELETE FROM product_attributes WHERE product_id = ?1";
constexpr std::string_view kInsertAttribute =
    "INSERT INTO product_attributes (product_id, key, value) VALUES (?1, ?2, ?3)";
constexpr std::string_view kDeleteOwnUnits = "DELETE FROM unit_conversions WHERE product_id = ?1";
// ?1 is the row's uuid here and the product id comes second, so this insert cannot go through
// replace_rows.
constexpr std::string_view kInsertOwnUnit =
    "INSERT INTO unit_conversions (uuid, product_id, from_unit_id, to_unit_id, factor_milli, created_at, "
    "updated_at, sellable, sale_price_paisa) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6, ?7, ?8)";
constexpr std::string_view kDeleteTyre = "DELETE FROM tyre_specs WHERE product_id = ?1";
constexpr std::string_view kInsertTyre =
    "INSERT INTO tyre_specs (product_id, width, profile, rim, size_key, load_index, speed_rating, pattern, "
    "tyre_type, dot_week, dot_year) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)";
constexpr std::string_view kDeletePartNumbers = "DELETE FROM part_numbers WHERE product_id = ?1";
constexpr std::string_view kInsertPartNumber =
    "INSERT INTO part_numbers (product_id, kind, number, number_key, created_at) VALUES (?1, ?2, ?3, ?4, ?5)";
constexpr std::string_view kDeleteFitments = "DELETE FROM part_compatibility WHERE product_id = ?1";
constexpr std::string_view kInsertFitment =
    "INSERT INTO part_compatibility (product_id, make, model, year_from, year_to, created_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
// The mark may already be there from an earlier save; OR IGNORE then keeps the existing row
// instead of failing on it.
constexpr std::string_view kMarkWashPackage = "INSERT OR IGNORE INTO wash_packages (product_id) VALUES (?1)";
constexpr std::string_view kDeleteSupplies = "DELETE FROM package_supplies WHERE product_id = ?1";
constexpr std::string_view kInsertSupply =
    "INSERT INTO package_supplies (product_id, supply_variant_id, qty_milli) VALUES (?1, ?2, ?3)";
constexpr std::string_view kDeletePackagePrices = "DELETE FROM package_prices WHERE product_id = ?1";
constexpr std::string_view kInsertPackagePrice =
    "INSERT INTO package_prices (product_id, vehicle_type, price_paisa) VALUES (?1, ?2, ?3)";

constexpr std::string_view kDeleteOptions = "DELETE FROM product_options WHERE product_id = ?1";
constexpr std::string_view kInsertOption =
    "INSERT INTO product_options (product_id, position, name, values_json) VALUES (?1, ?2, ?3, ?4)";
constexpr std::string_view kDefaultCost =
    "SELECT cost_paisa FROM product_variants WHERE product_id = ?1 AND is_default = 1";
// The product and default tests keep a given id from reaching another product's variant or the
// default one. Such an id finds nothing, and the match falls back to the option values.
constexpr std::string_view kVariantById =
    "SELECT id FROM product_variants WHERE id = ?1 AND product_id = ?2 AND is_default = 0";
// Inactive rows are matched too, which is how a variant dropped by an earlier save comes back as
// the same row instead of a second one with the same options.
constexpr std::string_view kVariantByOptions =
    "SELECT id FROM product_variants WHERE product_id = ?1 AND is_default = 0 AND deleted_at IS NULL "
    "AND option1_value = ?2 AND option2_value = ?3 ORDER BY id LIMIT 1";
// Leaves the uuid, created_at and cost_paisa alone: a variant takes its cost from the default one
// when it is inserted, and later saves do not touch it.
constexpr std::string_view kUpdateVariant =
    "UPDATE product_variants SET option1_value = ?2, option2_value = ?3, sku = ?4, barcode = ?5, "
    "retail_price_paisa = ?6, discounted_price_paisa = ?7, is_active = ?8, updated_at = ?9 WHERE id = ?1";
constexpr std::string_view kInsertVariant =
    "INSERT INTO product_variants (uuid, product_id, is_default, sku, barcode, option1_value, option2_value, "
    "retail_price_paisa, discounted_price_paisa, cost_paisa, is_active, created_at, updated_at) "
    "VALUES (?1, ?2, 0, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?11)";
constexpr std::string_view kActiveVariants =
    "SELECT id FROM product_variants WHERE product_id = ?1 AND is_default = 0 AND is_active = 1 ORDER BY id";
constexpr std::string_view kDeactivateVariant =
    "UPDATE product_variants SET is_active = 0, updated_at = ?2 WHERE id = ?1";

// Both old_paisa and new_paisa may be null: a null old value means there was no price before, a
// null new one that the price was taken away.
constexpr std::string_view kInsertPriceHistory =
    "INSERT INTO product_prices_history (uuid, variant_id, field, old_paisa, new_paisa, source_type, at, user_id) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";
constexpr std::string_view kSetImage = "UPDATE products SET image = ?2, image_mime = ?3, updated_at = ?4 WHERE id = ?1";

// A new row's ULID, timed by the command's instant.

Result<bool> exists(db::Db& db, std::string_view sql, std::string_view value, std::optional<std::int64_t> leave_out) {
    // EXISTS answers one row holding 0 or 1, so the fallback only covers an empty answer and reads
    // it as not taken.
    auto answer = TRY(db.query_int(sql, value, leave_out));
    return answer.value_or(0) != 0;
}

// Binds ?2 to ?31 for both the insert and the update; the caller binds ?1, which is a uuid in one
// and an id in the other. A new column has to be added to both statements and here under the same
// number, or values land in the wrong columns.
void bind_product_columns(db::Stmt& s, const ProductData& d, const std::string& now, std::int64_t user_id) {
    s.bind(2, to_text(d.kind)).bind(3, d.name).bind(4, d.name2).bind(5, d.code);
    s.bind(6, d.brandId).bind(7, d.categoryId).bind(8, d.details).bind(9, d.unitId);
    s.bind(10, d.reorderPointMilli).bind(11, d.autoReorder);
    s.bind(12, d.preferredSupplierId).bind(13, d.reminderDays).bind(14, d.reminderKm);
    s.bind(15, to_text(d.commissionKind)).bind(16, d.commissionValue).bind(17, d.parentProductId);
    s.bind(18, d.isSerialized).bind(19, d.hasBatches).bind(20, d.warrantyMonths);
    s.bind(21, d.rackLocation).bind(22, d.oilGrade).bind(23, d.isActive);
    s.bind(24, now).bind(25, user_id).bind(26, d.packQtyMilli);
    if (d.membership) {
        s.bind(27, d.membership->kind).bind(28, d.membership->washes).bind(29, d.membership->days);
    } else {
        // The nulls are needed on an update: they clear the membership values of a product that no
        // longer has any.
        s.bind(27, std::nullopt).bind(28, std::nullopt).bind(29, std::nullopt);
    }
    // An empty sale unit falls back to the base unit inside the SQL. With unitId 4 and no
    // saleUnitId, the unit, purchase unit and sale unit columns all store 4.
    s.bind(30, d.quickSale).bind(31, d.saleUnitId);
}

// Replaces one side table: the delete, then one insert per entry.
template <typename T, typename Bind>
Result<void> replace_rows(db::Db& db, std::int64_t product_id, std::string_view delete_sql, std::string_view insert_sql,
                          const std::vector<T>& rows, Bind bind) {
    // The delete runs even when the list is empty, so saving an empty list clears the table for
    // this product.
    TRY(db.run(delete_sql, product_id));
    for (const auto& row : rows) {
        auto stmt = TRY(db.prepare(insert_sql));
        stmt.bind(1, product_id);
        // The callback binds from ?2 upwards, since ?1 is already taken by the product id.
        bind(stmt, row);
        TRY(stmt.run());
    }
    return {};
}

// The delete comes before the base unit test, so taking the base unit away also removes the
// conversions that were stored against it.
Result<void> save_own_units(db::Db& db, std::int64_t product_id, const ProductData& d, const std::string& now) {
    TRY(db.run(kDeleteOwnUnits, product_id));
    if (!d.unitId) return {};  // own units are counted in the base unit; without one there are none
    for (const auto& u : d.purchaseUnits) {
        TRY(db.run(kInsertOwnUnit, new_ulid_at(now), product_id, u.unitId, *d.unitId, u.factorMilli, now, u.sellable,
                   u.salePricePaisa));
    }
    return {};
}

// A product has one tyre row or none: saving without tyre data removes the old row and writes
// nothing in its place.
Result<void> save_tyre(db::Db& db, std::int64_t product_id, const ProductData& d) {
    TRY(db.run(kDeleteTyre, product_id));
    if (!d.tyre) return {};
    const auto& t = *d.tyre;
    // The key is computed from the same three numbers that are stored beside it, so a save cannot
    // leave the two disagreeing.
    return db.run(kInsertTyre, product_id, t.width, t.profile, t.rim, tyre_size_key(t.width, t.profile, t.rim),
                  t.loadIndex, t.speedRating, t.pattern, t.tyreType, t.dotWeek, t.dotYear);
}

Result<void> save_parts(db::Db& db, std::int64_t product_id, const ProductData& d, const std::string& now) {
    TRY(replace_rows(db, product_id, kDeletePartNumbers, kInsertPartNumber, d.partNumbers,
                     [&](db::Stmt& s, const PartNumber& p) {
                         // The number is stored as it was given and again in normalized form as
                         // number_key; both come from the same entry and must be written together.
                         s.bind(2, to_text(p.kind)).bind(3, p.number).bind(4, money::normalize_code(p.number));
                         s.bind(5, now);
                     }));
    return replace_rows(db, product_id, kDeleteFitments, kInsertFitment, d.fitments,
                        [&](db::Stmt& s, const Fitment& f) {
                            s.bind(2, f.make).bind(3, f.model).bind(4, f.yearFrom).bind(5, f.yearTo).bind(6, now);
                        });
}

// Marks the product first, then replaces its supplies and its prices per vehicle type. The mark is
// only ever added here; emptying both lists does not remove it.
Result<void> save_wash_package(db::Db& db, std::int64_t product_id, const ProductData& d) {
    TRY(db.run(kMarkWashPackage, product_id));
    TRY(replace_rows(db, product_id, kDeleteSupplies, kInsertSupply, d.packageSupplies,
                     [](db::Stmt& s, const PackageSupply& p) { s.bind(2, p.variantId).bind(3, p.qtyMilli); }));
    return replace_rows(db, product_id, kDeletePackagePrices, kInsertPackagePrice, d.packagePrices,
                        [](db::Stmt& s, const PackagePrice& p) { s.bind(2, p.vehicleType).bind(3, p.pricePaisa); });
}

// Attributes and own units are replaced on every save, the rest only when their module is on.
// Package rows also need the kind to be package, so saving the product under another kind leaves
// earlier package rows in place.
Result<void> save_product_extras(db::Db& db, std::int64_t product_id, const ProductData& d,
                                 const ProductModules& modules, const std::string& now) {
    TRY(replace_rows(db, product_id, kDeleteAttributes, kInsertAttribute, d.attributes,
                     [](db::Stmt& s, const Attribute& a) { s.bind(2, a.key).bind(3, a.value); }));
    TRY(save_own_units(db, product_id, d, now));
    if (modules.tyre_specs) TRY(save_tyre(db, product_id, d));
    if (modules.part_numbers) TRY(save_parts(db, product_id, d, now));
    if (modules.wash_packages && d.kind == ProductKind::package) TRY(save_wash_package(db, product_id, d));
    return {};
}

// The row a given variant updates: the product's own row with its id, else the live row with
// the same two option values; none means a new row.
Result<std::optional<std::int64_t>> variant_target(db::Db& db, std::int64_t product_id, const VariantData& v) {
    std::optional<std::int64_t> by_id;
    if (v.id) by_id = TRY(db.query_int(kVariantById, *v.id, product_id));
    auto by_options = TRY(db.query_int(kVariantByOptions, product_id, v.option1, v.option2));
    // The id wins over the options, so a variant can be given new option values and still keep its
    // row. Without a usable id, the options decide.
    return by_id ? by_id : by_options;
}

// Writes the variants the data names, noting each row's id, then switches off the active rows that
// were not noted. With active rows 11, 12 and 13 and data naming 11, 13 and a new variant stored
// as 14, the kept ids are 11, 13 and 14, and only 12 is deactivated.
Result<void> save_product_variants(db::Db& db, std::int64_t product_id, const ProductData& d, const std::string& now) {
    std::int64_t position = 0;
    TRY(replace_rows(db, product_id, kDeleteOptions, kInsertOption, d.options,
                     [&](db::Stmt& s, const ProductOption& o) {
                         // Positions count from 1 in list order, so reordering the options in the
                         // data reorders them in the table. The values go in as one JSON array.
                         s.bind(2, ++position).bind(3, text::trim(o.name)).bind(4, Json(o.values).dump());
                     }));
    // Read back from the row that the insert or update has just written, so the default variant
    // must be saved before this function runs. An empty answer fails the save, since new variants
    // would have no cost to copy.
    auto cost = TRY(db.query_int(kDefaultCost, product_id));
    if (!cost) return AppError::database("product " + std::to_string(product_id) + " has no default variant");

    std::vector<std::int64_t> kept;
    for (const auto& v : d.variants) {
        auto target = TRY(variant_target(db, product_id, v));
        if (target) {
            TRY(db.run(kUpdateVariant, *target, v.option1, v.option2, v.sku, v.barcode, v.retailPricePaisa,
                       v.discountedPricePaisa, v.isActive, now));
        } else {
            TRY(db.run(kInsertVariant, new_ulid_at(now), product_id, v.sku, v.barcode, v.option1, v.option2,
                       v.retailPricePaisa, v.discountedPricePaisa, *cost, v.isActive, now));
            // Must be read before another insert runs. The new row may be active, and without its
            // id in the kept list the last loop would deactivate it at once.
            target = db.last_insert_id();
        }
        kept.push_back(*target);
    }

    // The ids are gathered first and the statement is closed before the updates, so the loop below
    // does not change is_active under a query that is still filtering on it.
    std::vector<std::int64_t> active;
    {
        auto stmt = TRY(db.prepare(kActiveVariants));
        stmt.bind(1, product_id);
        while (TRY(stmt.step())) {
            db::RowReader r(stmt);
            active.push_back(r.integer());
            TRY(r.done("product_variants"));
        }
    }
    for (auto id : active) {
        // Only rows that were active get here, so the updated_at of a variant switched off long
        // ago does not move with each save.
        if (std::find(kept.begin(), kept.end(), id) == kept.end()) TRY(db.run(kDeactivateVariant, id, now));
    }
    return {};
}

Result<void> price_row(db::Db& db, std::int64_t variant_id, std::string_view field,
                       std::optional<std::int64_t> old_value, std::optional<std::int64_t> new_value,
                       std::string_view source, const std::string& at, std::int64_t user_id) {
    return db.run(kInsertPriceHistory, new_ulid_at(at), variant_id, field, old_value, new_value, source, at, user_id);
}

}  // namespace

Result<bool> product_code_taken(db::Db& db, std::string_view code, std::optional<std::int64_t> leave_out) {
    TDM_REQUIRES_LOCK(db);
    // Answered without a query, so products without a code do not clash with one another.
    if (code.empty()) return false;
    return exists(db, kCodeTaken, code, leave_out);
}

Result<bool> barcode_taken(db::Db& db, std::string_view barcode, std::optional<std::int64_t> leave_out) {
    TDM_REQUIRES_LOCK(db);
    if (barcode.empty()) return false;
    return exists(db, kBarcodeTaken, barcode, leave_out);
}

Result<std::optional<std::int64_t>> product_id_by_name(db::Db& db, std::string_view name) {
    TDM_REQUIRES_LOCK(db);
    return db.query_int(kIdByName, name);
}

Result<std::optional<std::int64_t>> product_id_by_code(db::Db& db, std::string_view code) {
    TDM_REQUIRES_LOCK(db);
    return db.query_int(kIdByCode, code);
}

Result<bool> product_is_live(db::Db& db, std::int64_t product_id) {
    TDM_REQUIRES_LOCK(db);
    auto answer = TRY(db.query_int(kIsLive, product_id));
    return answer.value_or(0) != 0;
}

// Returns both new ids so that the caller can go on to record prices for the default variant. A
// failure part way leaves the earlier rows in the transaction, which the caller must then roll
// back.
Result<NewProduct> insert_product(db::Db& db, const ProductData& d, const ProductModules& modules,
                                  const std::string& now, std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    {
        auto stmt = TRY(db.prepare(kInsertProduct));
        stmt.bind(1, new_ulid_at(now));
        bind_product_columns(stmt, d, now, user_id);
        TRY(stmt.run());
    }
    NewProduct made;
    // last_insert_id tells of the latest insert only, so each id is taken before the next insert:
    // first the product's, then the default variant's.
    made.productId = db.last_insert_id();
    TRY(db.run(kInsertDefaultVariant, new_ulid_at(now), made.productId, d.code, d.barcode, d.retailPricePaisa,
               d.discountedPricePaisa, d.costPaisa, now));
    made.defaultVariantId = db.last_insert_id();
    TRY(save_product_extras(db, made.productId, d, modules, now));
    TRY(save_product_variants(db, made.productId, d, now));
    return made;
}

Result<void> update_product(db::Db& db, std::int64_t product_id, const ProductData& d, const ProductModules& modules,
                            const std::string& now, std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    {
        auto stmt = TRY(db.prepare(kUpdateProduct));
        stmt.bind(1, product_id);
        bind_product_columns(stmt, d, now, user_id);
        TRY(stmt.run());
    }
    // Has to follow the update directly, because the next statement would overwrite the count.
    // SQLite counts matched rows even when no value differs, so saving an unchanged product is not
    // mistaken for a missing one.
    if (db.changes() == 0) return AppError::not_found();
    TRY(db.run(kUpdateDefaultVariant, product_id, d.code, d.barcode, d.retailPricePaisa, d.discountedPricePaisa,
               d.costPaisa, now));
    TRY(save_product_extras(db, product_id, d, modules, now));
    return save_product_variants(db, product_id, d, now);
}

// The order is fixed as width, profile, rim, and an absent number is skipped without a
// placeholder: 185, none and 15 give "18515".
std::string tyre_size_key(std::optional<std::int64_t> width, std::optional<std::int64_t> profile,
                          std::optional<std::int64_t> rim) {
    std::string key;
    for (const auto& part : {width, profile, rim}) {
        if (part) key += std::to_string(*part);
    }
    return key;
}

// Compares two values in memory and does not read the stored prices, so `before` has to be loaded
// ahead of the save that overwrites them.
Result<void> record_price_change(db::Db& db, std::int64_t variant_id, const ProductData* before,
                                 const ProductData& after, std::string_view source_type, const std::string& at,
                                 std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    struct Price {
        std::string_view field;
        std::optional<std::int64_t> old_value;
        std::optional<std::int64_t> new_value;
    };
    const Price prices[] = {
        {"retail", before ? std::optional(before->retailPricePaisa) : std::nullopt, after.retailPricePaisa},
        {"discounted", before ? before->discountedPricePaisa : std::nullopt, after.discountedPricePaisa},
        {"cost", before ? std::optional(before->costPaisa) : std::nullopt, after.costPaisa},
    };
    for (const auto& p : prices) {
        // An empty price differs from zero. A discount going from 4500 to none writes a row with
        // old 4500 and new null. For a new product with no discount and a cost of 0, the cost gets
        // a row and the discount does not.
        bool write = before ? p.old_value != p.new_value : p.new_value.has_value();
        if (write) TRY(price_row(db, variant_id, p.field, p.old_value, p.new_value, source_type, at, user_id));
    }
    return {};
}

Result<void> set_product_image(db::Db& db, std::int64_t product_id, const std::optional<Image>& image,
                               const std::string& now) {
    TDM_REQUIRES_WRITE_TX(db);
    // Bytes and media type are set or cleared together, so a type never stays behind without its
    // picture. Both paths also move updated_at.
    if (!image) return db.run(kSetImage, product_id, std::nullopt, std::nullopt, now);
    return db.run(kSetImage, product_id, image->bytes, image->mediaType, now);
}

}  // namespace tdm::repo
