/*
 * Turns a product as entered into the copy that may be stored, or into the first error found. The
 * helpers come in two sorts: the check functions only accept or refuse, while the clean functions
 * also return a tidied value that validate_product puts into its output. Module and price checks
 * run before any cleaning, and the counter unit is checked after the purchase units because it is
 * looked up in their cleaned list. Modules come in as a set and errors go out through TRY, so no
 * state is kept between calls.
 */
#include "services/catalog/product_checks.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/entry_bounds.h"
#include "core/money.h"
#include "core/text_checks.h"
#include "util/text.h"

namespace tdm::product_checks {

using repo::ProductData;
using repo::ProductKind;

namespace {

bool has(const ModuleSet& modules, Module m) { return modules.count(m) != 0; }

bool within(std::int64_t value, std::int64_t low, std::int64_t high) { return value >= low && value <= high; }

// An absent value counts as inside the range, so optional fields pass when left blank. Both bounds
// are inclusive. A field that must be present needs its own test, as in clean_membership.
bool outside(const std::optional<std::int64_t>& value, std::int64_t low, std::int64_t high) {
    return value && !within(*value, low, high);
}

AppError module_off() { return AppError(ErrorKind::ModuleOff); }

Result<void> check_kind_module(const ProductData& d, const ModuleSet& modules) {
    if (d.kind == ProductKind::service && !has(modules, Module::services)) return module_off();
    // Packages and memberships share one module. A kind not named in these two tests, such as
    // stock, needs none.
    if ((d.kind == ProductKind::package || d.kind == ProductKind::membership) && !has(modules, Module::wash_packages))
        return module_off();
    return {};
}

Result<void> check_prices(const ProductData& d) {
    // A negative reorder point is answered with the price key too. Testing the retail price here
    // first also means the range 0 to retail used for the discount below is never upside down.
    if (d.retailPricePaisa < 0 || d.costPaisa < 0 || d.reorderPointMilli < 0)
        return AppError::validation("errors.priceNegative");
    // The discounted price may equal the retail price: with retail 5000, a discount of 5000 passes
    // and 5001 is refused.
    if (outside(d.discountedPricePaisa, 0, d.retailPricePaisa)) return AppError::validation("errors.discountedPrice");
    TRY(money::require_entry_amount(d.retailPricePaisa));
    TRY(money::require_entry_amount(d.costPaisa));
    // A percent commission must lie between 0 and 10,000; for the other kinds the value only has
    // to be zero or more. This reads the value as entered, so a negative one is refused even for
    // the kinds whose value validate_product later sets to 0.
    bool bad_commission = d.commissionKind == repo::CommissionKind::percent ? !within(d.commissionValue, 0, 10'000)
                                                                            : d.commissionValue < 0;
    if (bad_commission) return AppError::validation("errors.commission");
    // Only a fixed commission is held to the limit for entered amounts, like the two prices above.
    if (d.commissionKind == repo::CommissionKind::fixed) TRY(money::require_entry_amount(d.commissionValue));
    return {};
}

// Data that belongs to a switched-off module is refused here, not quietly removed. A set flag, a
// tyre record or a non-empty list is enough to require the module, whatever the product's kind.
Result<void> check_side_modules(const ProductData& d, const ModuleSet& modules) {
    if (d.isSerialized && !has(modules, Module::serials)) return module_off();
    if (d.hasBatches && !has(modules, Module::batches_expiry)) return module_off();
    if (d.tyre && !has(modules, Module::tyre_specs)) return module_off();
    if ((!d.partNumbers.empty() || !d.fitments.empty()) && !has(modules, Module::part_numbers)) return module_off();
    if (!d.packagePrices.empty() && !has(modules, Module::wash_packages)) return module_off();
    return {};
}

Result<repo::TyreSpec> clean_tyre(const repo::TyreSpec& t) {
    if (outside(t.width, 50, 450) || outside(t.profile, 20, 100) || outside(t.rim, 8, 30))
        return AppError::validation("errors.tyreSize");
    if (outside(t.dotWeek, 1, 53) || outside(t.dotYear, 1990, 2100)) return AppError::validation("errors.tyreDot");
    // Starting from a full copy carries the size and DOT numbers over unchanged; just the four
    // texts below are replaced by their checked forms.
    repo::TyreSpec out = t;
    out.loadIndex = TRY(require_max_len(t.loadIndex, text_limits::kTyreLoadIndex));
    out.speedRating = text::to_upper(TRY(require_max_len(t.speedRating, text_limits::kTyreSpeedRating)));
    out.pattern = TRY(require_max_len(t.pattern, text_limits::kTyrePattern));
    out.tyreType = TRY(require_max_len(t.tyreType, text_limits::kTyreType));
    return out;
}

// Entries without a letter or digit, and later entries with the same key, are dropped silently.
Result<std::vector<repo::PartNumber>> clean_part_numbers(const std::vector<repo::PartNumber>& given) {
    std::vector<repo::PartNumber> out;
    std::vector<std::string> keys;
    for (const auto& p : given) {
        std::string number = TRY(require_max_len(p.number, text_limits::kPartNumber));
        // Duplicates are found by the normalized key, but the number itself is stored in its
        // length-checked form. Two spellings that normalize to the same key therefore keep the
        // first spelling and its kind.
        std::string key = money::normalize_code(number);
        if (key.empty() || std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
        keys.push_back(key);
        out.push_back({p.kind, std::move(number)});
    }
    return out;
}

Result<std::vector<repo::Fitment>> clean_fitments(const std::vector<repo::Fitment>& given) {
    std::vector<repo::Fitment> out;
    for (const auto& f : given) {
        repo::Fitment c = f;
        c.make = TRY(require_text(f.make, text_limits::kFitmentMake, "errors.fitmentMake"));
        // Either year may be missing, which leaves that end open. From 2005 with no end passes,
        // 2008 to 2008 passes, and 2010 to 2005 is refused.
        if (outside(f.yearFrom, 1950, 2100) || outside(f.yearTo, 1950, 2100) ||
            (f.yearFrom && f.yearTo && *f.yearFrom > *f.yearTo))
            return AppError::validation("errors.fitmentYears");
        c.model = TRY(require_max_len(f.model, text_limits::kFitmentModel));
        out.push_back(std::move(c));
    }
    return out;
}

Result<void> check_package_prices(const std::vector<repo::PackagePrice>& prices) {
    static constexpr std::array<std::string_view, 8> kVehicleTypes = {"bike",   "car",   "suv",      "van",
                                                                      "pickup", "truck", "rickshaw", "other"};
    for (const auto& p : prices) {
        // The match is exact and case-sensitive: "car" is known, "Car" is refused.
        bool known = std::find(kVehicleTypes.begin(), kVehicleTypes.end(), p.vehicleType) != kVehicleTypes.end();
        if (!known || p.pricePaisa < 0) return AppError::validation("errors.packagePrice");
        TRY(money::require_entry_amount(p.pricePaisa));
    }
    return {};
}

Result<std::vector<repo::PurchaseUnit>> clean_purchase_units(const ProductData& d) {
    std::vector<repo::PurchaseUnit> out;
    for (const auto& u : d.purchaseUnits) {
        bool repeated = std::any_of(out.begin(), out.end(), [&](const auto& o) { return o.unitId == u.unitId; });
        // The test for a missing base unit must stay first, since the next one dereferences it. A
        // product without a base unit can therefore have no purchase units at all. Searching the
        // output for repeats is enough because an entry either lands there or ends the whole
        // check.
        if (!d.unitId || u.unitId == *d.unitId || !within(u.factorMilli, 1, 100'000'000) || repeated)
            return AppError::validation("errors.purchaseUnit");
        if (u.salePricePaisa && *u.salePricePaisa < 0) return AppError::validation("errors.priceNegative");
        if (u.salePricePaisa) TRY(money::require_entry_amount(*u.salePricePaisa));
        repo::PurchaseUnit c = u;
        // The price is cleared only after it has been checked, so a negative price is an error
        // even on a unit that is not for sale.
        if (!u.sellable) c.salePricePaisa.reset();
        // Only stock products can be sold by a purchase unit; for other kinds the flag is turned
        // off without an error.
        c.sellable = u.sellable && d.kind == ProductKind::stock;
        out.push_back(c);
    }
    return out;
}

// The counter unit is the base unit (null) or one of the cleaned sellable purchase units.
Result<std::optional<std::int64_t>> clean_sale_unit(const ProductData& d,
                                                    const std::vector<repo::PurchaseUnit>& units) {
    // Naming the base unit and naming no unit are stored the same way, as null. The two optionals
    // are compared directly, so both being absent is covered as well.
    if (!d.saleUnitId || d.saleUnitId == d.unitId) return std::optional<std::int64_t>();
    // The units passed in must be the cleaned ones. A service whose purchase unit was entered as
    // sellable has lost that flag by now, so choosing that unit for the counter fails.
    bool offered =
        std::any_of(units.begin(), units.end(), [&](const auto& u) { return u.sellable && u.unitId == *d.saleUnitId; });
    if (!offered) return AppError::validation("errors.saleUnit");
    return d.saleUnitId;
}

Result<std::optional<repo::MembershipPlan>> clean_membership(const ProductData& d) {
    if (!d.membership) return std::optional<repo::MembershipPlan>();
    repo::MembershipPlan plan = *d.membership;
    // Stays false for a plan on a product that is not a membership and for a plan kind other than
    // the two below, so both are refused at the end.
    bool fits = false;
    if (d.kind == ProductKind::membership && plan.kind == "count") {
        // A count plan needs 1 to 1000 washes and may add a limit in days.
        fits = plan.washes && within(*plan.washes, 1, 1000) && !outside(plan.days, 1, 3660);
    } else if (d.kind == ProductKind::membership && plan.kind == "period") {
        // A period plan needs its days and loses any wash count: 30 days with 12 washes is stored
        // as 30 days and no washes.
        fits = plan.days && within(*plan.days, 1, 3660);
        plan.washes.reset();
    }
    if (!fits) return AppError::validation("errors.membershipPlan");
    return std::optional<repo::MembershipPlan>(plan);
}

Result<void> check_supplies(const ProductData& d) {
    if (d.packageSupplies.empty()) return {};
    if (d.membership || d.kind != ProductKind::package) return AppError::validation("errors.packageSupplies");
    for (const auto& s : d.packageSupplies) {
        if (s.qtyMilli < 1) return AppError::validation("errors.packageSupplies");
    }
    return {};
}

Result<repo::ProductOption> clean_option(const repo::ProductOption& o) {
    auto refused = [] { return AppError::validation("errors.variants"); };
    repo::ProductOption out;
    for (const auto& v : o.values) {
        // Trimming comes before the tests, so a value of blanks counts as empty, and "Red"
        // followed by "red " is refused as a repeat.
        std::string value = text::trim(v);
        if (value.empty() || contains_nul(value) || text::char_count(value) > text_limits::kOptionValue) {
            return refused();
        }
        for (const auto& earlier : out.values) {
            if (text::equal_ignoring_ascii_case(earlier, value)) return refused();
        }
        out.values.push_back(std::move(value));
    }
    out.name = text::trim(o.name);
    if (out.name.empty() || contains_nul(out.name) || text::char_count(out.name) > text_limits::kOptionName) {
        return refused();
    }
    if (out.values.empty() || out.values.size() > 50) return refused();
    return out;
}

// Compares exactly, including case: a variant with "red" does not match an option value "Red".
// Callers trim the value first, as the option values were trimmed by clean_option.
bool offers(const repo::ProductOption& option, const std::string& value) {
    return std::find(option.values.begin(), option.values.end(), value) != option.values.end();
}

// Attributes with an empty key or value after trimming are dropped silently.
Result<std::vector<repo::Attribute>> clean_attributes(const std::vector<repo::Attribute>& given) {
    std::vector<repo::Attribute> out;
    for (const auto& a : given) {
        std::string key = TRY(require_max_len(a.key, text_limits::kAttributeKey));
        std::string value = TRY(require_max_len(a.value, text_limits::kAttributeValue));
        // Repeated keys are not looked for, so two attributes with the same key are both kept in
        // the order given.
        if (!key.empty() && !value.empty()) out.push_back({std::move(key), std::move(value)});
    }
    return out;
}

Result<void> check_reminders_and_warranty(const ProductData& d) {
    if (outside(d.reminderDays, 1, 3650) || outside(d.reminderKm, 100, 100'000))
        return AppError::validation("errors.reminder");
    if (!within(d.warrantyMonths, 0, 120)) return AppError::validation("errors.warranty");
    return {};
}

}  // namespace

Result<CleanVariants> validate_variants(const ProductData& d, const ModuleSet& modules) {
    CleanVariants out;
    // A product with neither options nor variants returns before the module test, so plain
    // products can be saved while variants are switched off.
    if (d.options.empty() && d.variants.empty()) return out;
    auto refused = [] { return AppError::validation("errors.variants"); };
    // Options and variants must come together, with one or two options. Past this point options[0]
    // exists, which the loop below relies on.
    if (!has(modules, Module::variants) || d.kind != ProductKind::stock || d.options.empty() || d.options.size() > 2 ||
        d.variants.empty())
        return refused();
    for (const auto& o : d.options) out.options.push_back(TRY(clean_option(o)));

    const std::string own_barcode = text::trim(d.barcode);
    for (const auto& v : d.variants) {
        repo::VariantData c = v;
        c.option1 = text::trim(v.option1);
        c.option2 = text::trim(v.option2);
        c.barcode = TRY(require_max_len(v.barcode, text_limits::kBarcode));
        // With a single option the second value must be blank after trimming, so a stray entry
        // there is refused instead of being ignored.
        bool second_fits = out.options.size() == 2 ? offers(out.options[1], c.option2) : c.option2.empty();
        if (!offers(out.options[0], c.option1) || !second_fits) return refused();
        // Each combination may appear once. With sizes S and M and colour Red, S/Red and M/Red
        // pass, while a second S/Red is refused. Earlier variants are already trimmed, so stored
        // forms are compared.
        for (const auto& earlier : out.variants) {
            if (earlier.option1 == c.option1 && earlier.option2 == c.option2) return refused();
        }
        if (v.retailPricePaisa < 0 || outside(v.discountedPricePaisa, 0, v.retailPricePaisa)) return refused();
        TRY(money::require_entry_amount(v.retailPricePaisa));
        // Blank barcodes are skipped, so any number of variants may go without one. This covers
        // clashes inside the product only; check_against_store compares with other products when
        // saving.
        if (!c.barcode.empty()) {
            bool clash = c.barcode == own_barcode ||
                         std::any_of(out.variants.begin(), out.variants.end(),
                                     [&](const auto& earlier) { return earlier.barcode == c.barcode; });
            if (clash) return AppError::validation("errors.barcodeTaken");
        }
        c.sku = TRY(require_max_len(v.sku, text_limits::kSku));
        out.variants.push_back(std::move(c));
    }
    return out;
}

Result<ProductData> validate_product(const ProductData& d, const ModuleSet& modules) {
    TRY(check_kind_module(d, modules));
    TRY(check_prices(d));
    TRY(check_side_modules(d, modules));

    // The checks go on reading the input while results are written to this copy. A field with no
    // step below is stored as it was entered.
    ProductData out = d;
    if (d.tyre) out.tyre = TRY(clean_tyre(*d.tyre));
    out.partNumbers = TRY(clean_part_numbers(d.partNumbers));
    out.fitments = TRY(clean_fitments(d.fitments));
    TRY(check_package_prices(d.packagePrices));
    out.purchaseUnits = TRY(clean_purchase_units(d));
    out.saleUnitId = TRY(clean_sale_unit(d, out.purchaseUnits));
    out.membership = TRY(clean_membership(d));
    TRY(check_supplies(d));
    auto variants = TRY(validate_variants(d, modules));
    out.options = std::move(variants.options);
    out.variants = std::move(variants.variants);
    // The pack quantity matters only beside a parent product. Without a parent it is cleared
    // unchecked, so a 0 there is no error; with a parent it must be at least 1 when given.
    if (d.parentProductId && d.packQtyMilli && *d.packQtyMilli < 1) return AppError::validation("errors.packQty");
    if (!d.parentProductId) out.packQtyMilli.reset();
    out.attributes = TRY(clean_attributes(d.attributes));

    out.name = TRY(require_text(d.name, text_limits::kProductName, "errors.nameRequired"));
    out.name2 = TRY(require_max_len(d.name2, text_limits::kProductName2));
    out.code = TRY(require_max_len(d.code, text_limits::kProductCode));
    out.barcode = TRY(require_max_len(d.barcode, text_limits::kBarcode));
    out.details = TRY(require_max_len(d.details, text_limits::kProductDetails));
    TRY(check_reminders_and_warranty(d));
    out.rackLocation = TRY(require_max_len(d.rackLocation, text_limits::kRackLocation));
    out.oilGrade = text::to_upper(TRY(require_max_len(d.oilGrade, text_limits::kOilGrade)));

    // These two kinds use no value of their own, so a number left over from another kind is not
    // stored.
    if (d.commissionKind == repo::CommissionKind::inherit || d.commissionKind == repo::CommissionKind::none)
        out.commissionValue = 0;
    return out;
}

}  // namespace tdm::product_checks
