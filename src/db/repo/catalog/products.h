// The product records: one product as the edit form shows it (ProductData) with its side
// records, and the loaded product with its identity, picture, stock and times (ProductDetail).
//
// A product is one `products` row plus exactly one default variant (is_default = 1) that carries
// the product's code (as its sku), barcode, prices and cost. `variants` holds only the other
// variants. The records own their texts and lists; they name other rows only by id.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"
#include "db/repo/catalog/categories.h"

namespace tdm::repo {

enum class ProductKind { stock, service, package, membership };
TDM_ENUM(ProductKind, stock, service, package, membership)

// Stored kind texts outside the four read as "stock".
ProductKind product_kind_from_text(std::string_view text);

enum class PartNumberKind { part, oem, alternate, superseded_by };
TDM_ENUM(PartNumberKind, part, oem, alternate, superseded_by)

// Stored texts outside the four read as "part".
PartNumberKind part_number_kind_from_text(std::string_view text);

// One non-default variant (size M, colour Black) with its own code, barcode and prices.
// stockMilli is read only: filled when loaded, never stored.
struct VariantData {
    std::optional<std::int64_t> id;
    std::string option1;
    std::string option2;
    std::string sku;
    std::string barcode;
    std::int64_t retailPricePaisa = 0;
    std::optional<std::int64_t> discountedPricePaisa;
    bool isActive = true;
    std::int64_t stockMilli = 0;
};
TDM_OPTIONAL_KEYS(VariantData, "stockMilli")
TDM_RECORD(VariantData, id, option1, option2, sku, barcode, retailPricePaisa, discountedPricePaisa, isActive,
           stockMilli)

// An option axis ("Size", "Colour") at position 1 or 2, with its allowed values.
struct ProductOption {
    std::string name;
    std::vector<std::string> values;
};
TDM_RECORD(ProductOption, name, values)

struct Attribute {
    std::string key;
    std::string value;
};
TDM_RECORD(Attribute, key, value)

struct TyreSpec {
    std::optional<std::int64_t> width{};
    std::optional<std::int64_t> profile{};
    std::optional<std::int64_t> rim{};
    std::string loadIndex{};
    std::string speedRating{};
    std::string pattern{};
    std::string tyreType{};
    std::optional<std::int64_t> dotWeek{};
    std::optional<std::int64_t> dotYear{};
};
TDM_RECORD(TyreSpec, width, profile, rim, loadIndex, speedRating, pattern, tyreType, dotWeek, dotYear)

struct PartNumber {
    PartNumberKind kind = PartNumberKind::part;
    std::string number;
};
TDM_RECORD(PartNumber, kind, number)

// A vehicle the part fits; an empty model fits every model of the make.
struct Fitment {
    std::string make;
    std::string model;
    std::optional<std::int64_t> yearFrom;
    std::optional<std::int64_t> yearTo;
};
TDM_RECORD(Fitment, make, model, yearFrom, yearTo)

struct PackagePrice {
    std::string vehicleType;
    std::int64_t pricePaisa = 0;
};
TDM_RECORD(PackagePrice, vehicleType, pricePaisa)

// Another unit of this product (carton, drum): one unitId holds factorMilli milli-units of the
// product's base unit. Sellable units are also offered at the counter, at salePricePaisa
// (none = base price x factor).
struct PurchaseUnit {
    std::int64_t unitId = 0;
    std::int64_t factorMilli = 0;
    bool sellable = false;
    std::optional<std::int64_t> salePricePaisa;
};
TDM_OPTIONAL_KEYS(PurchaseUnit, "sellable", "salePricePaisa")
TDM_RECORD(PurchaseUnit, unitId, factorMilli, sellable, salePricePaisa)

// What a membership product sells: "count" (N washes, optionally within days) or "period"
// (unlimited for days). kind is plain text; the checks accept only those two.
struct MembershipPlan {
    std::string kind;
    std::optional<std::int64_t> washes;
    std::optional<std::int64_t> days;
};
TDM_RECORD(MembershipPlan, kind, washes, days)

// Stock a wash package uses each time it is sold; name is filled when read, ignored when saved.
struct PackageSupply {
    std::int64_t variantId = 0;
    std::int64_t qtyMilli = 0;
    std::string name;
};
TDM_OPTIONAL_KEYS(PackageSupply, "name")
TDM_RECORD(PackageSupply, variantId, qtyMilli, name)

// Everything about one product, as the edit form shows it.
struct ProductData {
    ProductKind kind = ProductKind::stock;
    std::string name;
    std::string name2;
    std::string code;
    std::string barcode;
    std::optional<std::int64_t> brandId;
    std::optional<std::int64_t> categoryId;
    std::string details;
    std::optional<std::int64_t> unitId;
    std::optional<std::int64_t> saleUnitId;
    std::int64_t retailPricePaisa = 0;
    std::optional<std::int64_t> discountedPricePaisa;
    std::int64_t costPaisa = 0;
    std::int64_t reorderPointMilli = 0;
    bool autoReorder = false;
    std::optional<std::int64_t> preferredSupplierId;
    std::optional<std::int64_t> reminderDays;
    std::optional<std::int64_t> reminderKm;
    CommissionKind commissionKind = CommissionKind::inherit;
    std::int64_t commissionValue = 0;
    std::optional<std::int64_t> parentProductId;
    bool isSerialized = false;
    bool hasBatches = false;
    std::int64_t warrantyMonths = 0;
    std::string rackLocation;
    std::string oilGrade;
    bool isActive = true;
    std::vector<Attribute> attributes;
    std::optional<TyreSpec> tyre;
    std::vector<PartNumber> partNumbers;
    std::vector<Fitment> fitments;
    std::vector<PackagePrice> packagePrices;
    std::optional<std::int64_t> packQtyMilli;
    std::vector<PurchaseUnit> purchaseUnits;
    std::optional<MembershipPlan> membership;
    std::vector<PackageSupply> packageSupplies;
    bool quickSale = false;
    std::vector<ProductOption> options;
    std::vector<VariantData> variants;
};
TDM_OPTIONAL_KEYS(ProductData, "saleUnitId", "packQtyMilli", "purchaseUnits", "membership", "packageSupplies",
                  "quickSale", "options", "variants")
TDM_RECORD(ProductData, kind, name, name2, code, barcode, brandId, categoryId, details, unitId, saleUnitId,
           retailPricePaisa, discountedPricePaisa, costPaisa, reorderPointMilli, autoReorder, preferredSupplierId,
           reminderDays, reminderKm, commissionKind, commissionValue, parentProductId, isSerialized, hasBatches,
           warrantyMonths, rackLocation, oilGrade, isActive, attributes, tyre, partNumbers, fitments, packagePrices,
           packQtyMilli, purchaseUnits, membership, packageSupplies, quickSale, options, variants)

// One stored product as loaded: variantId is the default variant, stockMilli the sum over all
// the product's variants, warehouses and batches.
struct ProductDetail {
    std::int64_t id = 0;
    std::int64_t variantId = 0;
    ProductData data;
    std::optional<std::string> imageDataUrl;
    std::int64_t stockMilli = 0;
    std::string createdAt;
    std::string updatedAt;
};
TDM_RECORD(ProductDetail, id, variantId, data, imageDataUrl, stockMilli, createdAt, updatedAt)

}  // namespace tdm::repo
