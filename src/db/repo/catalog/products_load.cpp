/*
 * Loads one live product and its side records into a ProductDetail. load_product_detail runs the
 * joined main statement first and stops with NotFound when it gives no row; read_side_lists then
 * fills the lists, with one query per table through read_list. Values are read by position, so
 * each SELECT and the reads that go with it must keep the same column order. Every row ends with a
 * done check, and a failure there fails the whole load rather than giving a partial product.
 */
#include "db/repo/catalog/products_load.h"

#include "core/image.h"
#include "db/contracts.h"
#include "db/row_reader.h"
#include "util/json.h"

namespace tdm::repo {

namespace {

// Membership counts that are not integers read as null instead of failing the load.
constexpr std::string_view kProduct =
    "SELECT p.id, v.id AS variant_id, p.kind, p.name, p.name_2, p.code, v.barcode, p.brand_id, p.category_id, "
    "p.details, p.unit_id, p.sale_unit_id, v.retail_price_paisa, v.discounted_price_paisa, v.cost_paisa, "
    "p.reorder_point_milli, p.auto_reorder, p.preferred_supplier_id, p.reminder_days, p.reminder_km, "
    "p.commission_kind, p.commission_value, p.parent_product_id, p.is_serialized, p.has_batches, "
    "p.warranty_months, p.rack_location, p.oil_grade, p.is_active, p.pack_qty_milli, p.membership_kind, "
    "CASE WHEN typeof(p.membership_washes) = 'integer' THEN p.membership_washes END, "
    "CASE WHEN typeof(p.membership_days) = 'integer' THEN p.membership_days END, "
    "p.quick_sale, p.image, p.image_mime, "
    "(SELECT COALESCE(SUM(s.qty_milli), 0) FROM stock_levels s JOIN product_variants sv ON sv.id = s.variant_id "
    "WHERE sv.product_id = p.id) AS stock_milli, p.created_at, p.updated_at "
    "FROM products p JOIN product_variants v ON v.product_id = p.id AND v.is_default = 1 "
    "WHERE p.id = ?1 AND p.deleted_at IS NULL";

constexpr std::string_view kAttributes = "SELECT key, value FROM product_attributes WHERE product_id = ?1 ORDER BY key";
constexpr std::string_view kTyre =
    "SELECT width, profile, rim, load_index, speed_rating, pattern, tyre_type, dot_week, dot_year "
    "FROM tyre_specs WHERE product_id = ?1";
constexpr std::string_view kPartNumbers = "SELECT kind, number FROM part_numbers WHERE product_id = ?1 ORDER BY id";
constexpr std::string_view kFitments =
    "SELECT make, model, year_from, year_to FROM part_compatibility WHERE product_id = ?1 ORDER BY id";
constexpr std::string_view kPackagePrices =
    "SELECT vehicle_type, price_paisa FROM package_prices WHERE product_id = ?1 ORDER BY price_paisa";
// Shop-wide conversions have a NULL product_id, which never equals ?1, so only the product's own
// units come back, smallest factor first.
constexpr std::string_view kPurchaseUnits =
    "SELECT from_unit_id, factor_milli, sellable, sale_price_paisa FROM unit_conversions WHERE product_id = ?1 "
    "ORDER BY factor_milli, id";
// The name is that of the product owning the supply variant. Deleted rows are not filtered out, so
// a supply whose product was soft-deleted is still listed.
constexpr std::string_view kPackageSupplies =
    "SELECT ps.supply_variant_id, ps.qty_milli, p.name FROM package_supplies ps "
    "JOIN product_variants v ON v.id = ps.supply_variant_id "
    "JOIN products p ON p.id = v.product_id WHERE ps.product_id = ?1 ORDER BY ps.rowid";
// ProductOption has no position field, so the order of the list is what tells the first axis from
// the second.
constexpr std::string_view kOptions =
    "SELECT name, values_json FROM product_options WHERE product_id = ?1 ORDER BY position";
// Inactive variants are listed only while they still hold (or owe) stock.
constexpr std::string_view kVariants =
    "SELECT v.id, v.option1_value, v.option2_value, v.sku, v.barcode, v.retail_price_paisa, "
    "v.discounted_price_paisa, v.is_active, "
    "COALESCE((SELECT SUM(qty_milli) FROM stock_levels s WHERE s.variant_id = v.id), 0) "
    "FROM product_variants v WHERE v.product_id = ?1 AND v.is_default = 0 AND v.deleted_at IS NULL "
    "AND (v.is_active = 1 OR EXISTS (SELECT 1 FROM stock_levels s WHERE s.variant_id = v.id AND s.qty_milli <> 0)) "
    "ORDER BY v.id";

// Runs one side statement for the product and maps every row; a row the map finds faulty fails
// the whole list.
template <typename T, typename Map>
Result<std::vector<T>> read_list(db::Db& db, std::string_view sql, std::int64_t product_id, Map map) {
    auto stmt = TRY(db.prepare(sql));
    // The side statements all take the product id as ?1 and have no other parameter.
    stmt.bind(1, product_id);
    std::vector<T> out;
    while (TRY(stmt.step())) out.push_back(TRY(map(stmt)));
    return out;
}

// Text that is not a JSON array of texts gives no values.
std::vector<std::string> option_values(const std::string& stored) {
    auto parsed = parse_json_strict(stored);
    // The test for a value has to come first, since text that fails to parse leaves nothing to
    // look into.
    if (!parsed.value || !parsed.value->is_array()) return {};
    std::vector<std::string> out;
    for (const auto& v : *parsed.value) {
        // One element of another type drops the values gathered so far: ["S", 5] gives an empty
        // list, not "S" alone.
        if (!v.is_string()) return {};
        out.push_back(v.get<std::string>());
    }
    return out;
}

// Uses read_list although a product has a single optional tyre record. No row gives none, which
// differs from a TyreSpec with empty fields. The statement has no ORDER BY, so with several rows
// it would not be settled which one is used.
Result<std::optional<TyreSpec>> read_tyre(db::Db& db, std::int64_t product_id) {
    auto rows = TRY(read_list<TyreSpec>(db, kTyre, product_id, [](const db::Stmt& s) -> Result<TyreSpec> {
        db::RowReader r(s);
        // The braces make the reads run left to right, in the order of the select list; the other
        // row maps below rely on this too.
        TyreSpec row{r.opt_integer(), r.opt_integer(), r.opt_integer(), r.text(),       r.text(),
                     r.text(),        r.text(),        r.opt_integer(), r.opt_integer()};
        TRY(r.done("tyre_specs"));
        return row;
    }));
    if (rows.empty()) return std::optional<TyreSpec>();
    return std::optional<TyreSpec>(rows.front());
}

// Fills the side records of `d` and leaves the product's own columns alone. The first failing list
// returns at once with the earlier ones already set, so the caller must drop `d` on an error.
Result<void> read_side_lists(db::Db& db, std::int64_t id, ProductData& d) {
    d.attributes = TRY(read_list<Attribute>(db, kAttributes, id, [](const db::Stmt& s) -> Result<Attribute> {
        db::RowReader r(s);
        Attribute row{r.text(), r.text()};
        TRY(r.done("product_attributes"));
        return row;
    }));
    d.tyre = TRY(read_tyre(db, id));
    d.partNumbers = TRY(read_list<PartNumber>(db, kPartNumbers, id, [](const db::Stmt& s) -> Result<PartNumber> {
        db::RowReader r(s);
        // An unknown kind text becomes `part`, so it does not fail the list.
        PartNumber row{part_number_kind_from_text(r.text()), r.text()};
        TRY(r.done("part_numbers"));
        return row;
    }));
    d.fitments = TRY(read_list<Fitment>(db, kFitments, id, [](const db::Stmt& s) -> Result<Fitment> {
        db::RowReader r(s);
        Fitment row{r.text(), r.text(), r.opt_integer(), r.opt_integer()};
        TRY(r.done("part_compatibility"));
        return row;
    }));
    d.packagePrices =
        TRY(read_list<PackagePrice>(db, kPackagePrices, id, [](const db::Stmt& s) -> Result<PackagePrice> {
            db::RowReader r(s);
            PackagePrice row{r.text(), r.integer()};
            TRY(r.done("package_prices"));
            return row;
        }));
    d.purchaseUnits =
        TRY(read_list<PurchaseUnit>(db, kPurchaseUnits, id, [](const db::Stmt& s) -> Result<PurchaseUnit> {
            db::RowReader r(s);
            // The unit is the one being converted from: a carton of 12 pieces has its own unit id
            // and a factor of 12000.
            PurchaseUnit row{r.integer(), r.integer(), r.flag(), r.opt_integer()};
            TRY(r.done("unit_conversions"));
            return row;
        }));
    d.packageSupplies =
        TRY(read_list<PackageSupply>(db, kPackageSupplies, id, [](const db::Stmt& s) -> Result<PackageSupply> {
            db::RowReader r(s);
            PackageSupply row{r.integer(), r.integer(), r.text()};
            TRY(r.done("package_supplies"));
            return row;
        }));
    d.options = TRY(read_list<ProductOption>(db, kOptions, id, [](const db::Stmt& s) -> Result<ProductOption> {
        db::RowReader r(s);
        // The second column is JSON text; when it cannot be used, the axis keeps its name and has
        // no values.
        ProductOption row{r.text(), option_values(r.text())};
        TRY(r.done("product_options"));
        return row;
    }));
    d.variants = TRY(read_list<VariantData>(db, kVariants, id, [](const db::Stmt& s) -> Result<VariantData> {
        db::RowReader r(s);
        // The last integer is the variant's summed stock, 0 when it has no stock rows. An inactive
        // variant with levels of 500 and -500 also shows 0, yet is listed, because the statement
        // tests each level and not the sum.
        VariantData row{r.integer(), r.text(),        r.text(), r.text(),   r.text(),
                        r.integer(), r.opt_integer(), r.flag(), r.integer()};
        TRY(r.done("product_variants"));
        return row;
    }));
    return {};
}

// The product's own columns and its default variant's selling data.
Result<void> read_product_row(const db::Stmt& s, ProductDetail& out) {
    db::RowReader r(s);
    ProductData& d = out.data;
    out.id = r.integer();
    out.variantId = r.integer();
    d.kind = product_kind_from_text(r.text());
    d.name = r.text();
    d.name2 = r.text();
    d.code = r.text();
    d.barcode = r.text();
    d.brandId = r.opt_integer();
    d.categoryId = r.opt_integer();
    d.details = r.text();
    d.unitId = r.opt_integer();
    d.saleUnitId = r.opt_integer();
    // With unit 3 and sale unit 3 the sale unit becomes none; with units 3 and 7 it stays 7.
    if (d.saleUnitId == d.unitId) d.saleUnitId.reset();  // stored base unit means: sell in the base unit
    d.retailPricePaisa = r.integer();
    d.discountedPricePaisa = r.opt_integer();
    d.costPaisa = r.integer();
    d.reorderPointMilli = r.integer();
    d.autoReorder = r.flag();
    d.preferredSupplierId = r.opt_integer();
    d.reminderDays = r.opt_integer();
    d.reminderKm = r.opt_integer();
    // An unknown text gives `none`, not the `inherit` that a fresh ProductData starts with.
    d.commissionKind = commission_kind_from_text(r.text());
    d.commissionValue = r.integer();
    d.parentProductId = r.opt_integer();
    d.isSerialized = r.flag();
    d.hasBatches = r.flag();
    d.warrantyMonths = r.integer();
    d.rackLocation = r.text();
    d.oilGrade = r.text();
    d.isActive = r.flag();
    d.packQtyMilli = r.opt_integer();
    // The three membership columns are read before the kind is tested, so the reader moves past
    // them even for a product without a plan. Washes or days stored without a kind are dropped.
    auto membership_kind = r.opt_text();
    auto membership_washes = r.opt_integer();
    auto membership_days = r.opt_integer();
    if (membership_kind) d.membership = MembershipPlan{*membership_kind, membership_washes, membership_days};
    d.quickSale = r.flag();
    auto image = r.opt_blob();
    auto mime = r.opt_text();
    // Both parts are needed for a data URL, so a picture without its type, or a type without a
    // picture, leaves imageDataUrl none.
    if (image && mime) out.imageDataUrl = encode_image_data_url(*image, *mime);
    // The sum covers inactive and deleted variants too, so it can differ from the stock of the
    // listed variants plus the default one.
    out.stockMilli = r.integer();
    out.createdAt = r.text();
    out.updatedAt = r.text();
    TRY(r.done("products"));
    return {};
}

}  // namespace

Result<ProductDetail> load_product_detail(db::Db& db, std::int64_t product_id) {
    TDM_REQUIRES_LOCK(db);
    ProductDetail out;
    {
        // The inner block ends the statement's life before the side queries start.
        auto stmt = TRY(db.prepare(kProduct));
        stmt.bind(1, product_id);
        // No row means that the id is unknown, the product is soft-deleted, or it has no default
        // variant, because the join needs one.
        if (!TRY(stmt.step())) return AppError::not_found();
        TRY(read_product_row(stmt, out));
    }
    TRY(read_side_lists(db, out.id, out.data));
    return out;
}

}  // namespace tdm::repo
