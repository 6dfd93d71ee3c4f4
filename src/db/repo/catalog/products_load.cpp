#include "db/repo/catalog/products_load.h"

#include "core/image.h"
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

// Column positions of kProduct.
enum Col {
    kId, kVariantId, kKind, kName, kName2, kCode, kBarcode, kBrandId, kCategoryId, kDetails, kUnitId, kSaleUnitId,
    kRetail, kDiscounted, kCost, kReorderPoint, kAutoReorder, kSupplierId, kReminderDays, kReminderKm,
    kCommissionKind, kCommissionValue, kParentId, kSerialized, kBatches, kWarranty, kRack, kOilGrade, kActive,
    kPackQty, kMembershipKind, kMembershipWashes, kMembershipDays, kQuickSale, kImage, kImageMime, kStock,
    kCreatedAt, kUpdatedAt,
};

constexpr std::string_view kAttributes =
    "SELECT key, value FROM product_attributes WHERE product_id = ?1 ORDER BY key";
constexpr std::string_view kTyre =
    "SELECT width, profile, rim, load_index, speed_rating, pattern, tyre_type, dot_week, dot_year "
    "FROM tyre_specs WHERE product_id = ?1";
constexpr std::string_view kPartNumbers = "SELECT kind, number FROM part_numbers WHERE product_id = ?1 ORDER BY id";
constexpr std::string_view kFitments =
    "SELECT make, model, year_from, year_to FROM part_compatibility WHERE product_id = ?1 ORDER BY id";
constexpr std::string_view kPackagePrices =
    "SELECT vehicle_type, price_paisa FROM package_prices WHERE product_id = ?1 ORDER BY price_paisa";
constexpr std::string_view kPurchaseUnits =
    "SELECT from_unit_id, factor_milli, sellable, sale_price_paisa FROM unit_conversions WHERE product_id = ?1 "
    "ORDER BY factor_milli, id";
constexpr std::string_view kPackageSupplies =
    "SELECT ps.supply_variant_id, ps.qty_milli, p.name FROM package_supplies ps "
    "JOIN product_variants v ON v.id = ps.supply_variant_id "
    "JOIN products p ON p.id = v.product_id WHERE ps.product_id = ?1 ORDER BY ps.rowid";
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

// Runs one side statement for the product and maps every row.
template <typename T, typename Map>
Result<std::vector<T>> read_list(db::Db& db, std::string_view sql, std::int64_t product_id, Map map) {
    auto stmt = TRY(db.prepare(sql));
    stmt.bind(1, product_id);
    std::vector<T> out;
    while (TRY(stmt.step())) out.push_back(map(stmt));
    return out;
}

// Text that is not a JSON array of texts gives no values.
std::vector<std::string> option_values(const std::string& stored) {
    auto parsed = parse_json_strict(stored);
    if (!parsed.value || !parsed.value->is_array()) return {};
    std::vector<std::string> out;
    for (const auto& v : *parsed.value) {
        if (!v.is_string()) return {};
        out.push_back(v.get<std::string>());
    }
    return out;
}

Result<std::optional<TyreSpec>> read_tyre(db::Db& db, std::int64_t product_id) {
    auto rows = TRY(read_list<TyreSpec>(db, kTyre, product_id, [](const db::Stmt& s) {
        return TyreSpec{s.get_opt_int(0), s.get_opt_int(1), s.get_opt_int(2), s.get_text(3), s.get_text(4),
                        s.get_text(5),    s.get_text(6),    s.get_opt_int(7), s.get_opt_int(8)};
    }));
    if (rows.empty()) return std::optional<TyreSpec>();
    return std::optional<TyreSpec>(rows.front());
}

Result<void> read_side_lists(db::Db& db, std::int64_t id, ProductData& d) {
    d.attributes = TRY(read_list<Attribute>(db, kAttributes, id, [](const db::Stmt& s) {
        return Attribute{s.get_text(0), s.get_text(1)};
    }));
    d.tyre = TRY(read_tyre(db, id));
    d.partNumbers = TRY(read_list<PartNumber>(db, kPartNumbers, id, [](const db::Stmt& s) {
        return PartNumber{part_number_kind_from_text(s.get_text(0)), s.get_text(1)};
    }));
    d.fitments = TRY(read_list<Fitment>(db, kFitments, id, [](const db::Stmt& s) {
        return Fitment{s.get_text(0), s.get_text(1), s.get_opt_int(2), s.get_opt_int(3)};
    }));
    d.packagePrices = TRY(read_list<PackagePrice>(db, kPackagePrices, id, [](const db::Stmt& s) {
        return PackagePrice{s.get_text(0), s.get_int(1)};
    }));
    d.purchaseUnits = TRY(read_list<PurchaseUnit>(db, kPurchaseUnits, id, [](const db::Stmt& s) {
        return PurchaseUnit{s.get_int(0), s.get_int(1), s.get_bool(2), s.get_opt_int(3)};
    }));
    d.packageSupplies = TRY(read_list<PackageSupply>(db, kPackageSupplies, id, [](const db::Stmt& s) {
        return PackageSupply{s.get_int(0), s.get_int(1), s.get_text(2)};
    }));
    d.options = TRY(read_list<ProductOption>(db, kOptions, id, [](const db::Stmt& s) {
        return ProductOption{s.get_text(0), option_values(s.get_text(1))};
    }));
    d.variants = TRY(read_list<VariantData>(db, kVariants, id, [](const db::Stmt& s) {
        return VariantData{s.get_int(0),  s.get_text(1),    s.get_text(2), s.get_text(3), s.get_text(4),
                           s.get_int(5), s.get_opt_int(6), s.get_bool(7), s.get_int(8)};
    }));
    return {};
}

// The product's own columns and its default variant's selling data.
void read_product_row(const db::Stmt& s, ProductDetail& out) {
    ProductData& d = out.data;
    out.id = s.get_int(kId);
    out.variantId = s.get_int(kVariantId);
    d.kind = product_kind_from_text(s.get_text(kKind));
    d.name = s.get_text(kName);
    d.name2 = s.get_text(kName2);
    d.code = s.get_text(kCode);
    d.barcode = s.get_text(kBarcode);
    d.brandId = s.get_opt_int(kBrandId);
    d.categoryId = s.get_opt_int(kCategoryId);
    d.details = s.get_text(kDetails);
    d.unitId = s.get_opt_int(kUnitId);
    d.saleUnitId = s.get_opt_int(kSaleUnitId);
    if (d.saleUnitId == d.unitId) d.saleUnitId.reset();  // stored base unit means: sell in the base unit
    d.retailPricePaisa = s.get_int(kRetail);
    d.discountedPricePaisa = s.get_opt_int(kDiscounted);
    d.costPaisa = s.get_int(kCost);
    d.reorderPointMilli = s.get_int(kReorderPoint);
    d.autoReorder = s.get_bool(kAutoReorder);
    d.preferredSupplierId = s.get_opt_int(kSupplierId);
    d.reminderDays = s.get_opt_int(kReminderDays);
    d.reminderKm = s.get_opt_int(kReminderKm);
    d.commissionKind = commission_kind_from_text(s.get_text(kCommissionKind));
    d.commissionValue = s.get_int(kCommissionValue);
    d.parentProductId = s.get_opt_int(kParentId);
    d.isSerialized = s.get_bool(kSerialized);
    d.hasBatches = s.get_bool(kBatches);
    d.warrantyMonths = s.get_int(kWarranty);
    d.rackLocation = s.get_text(kRack);
    d.oilGrade = s.get_text(kOilGrade);
    d.isActive = s.get_bool(kActive);
    d.packQtyMilli = s.get_opt_int(kPackQty);
    if (auto kind = s.get_opt_text(kMembershipKind)) {
        d.membership = MembershipPlan{*kind, s.get_opt_int(kMembershipWashes), s.get_opt_int(kMembershipDays)};
    }
    d.quickSale = s.get_bool(kQuickSale);
    auto image = s.get_opt_blob(kImage);
    auto mime = s.get_opt_text(kImageMime);
    if (image && mime) out.imageDataUrl = encode_image_data_url(*image, *mime);
    out.stockMilli = s.get_int(kStock);
    out.createdAt = s.get_text(kCreatedAt);
    out.updatedAt = s.get_text(kUpdatedAt);
}

}  // namespace

Result<ProductDetail> load_product_detail(db::Db& db, std::int64_t product_id) {
    ProductDetail out;
    {
        auto stmt = TRY(db.prepare(kProduct));
        stmt.bind(1, product_id);
        if (!TRY(stmt.step())) return AppError::not_found();
        read_product_row(stmt, out);
    }
    TRY(read_side_lists(db, out.id, out.data));
    return out;
}

}  // namespace tdm::repo
