// The product checks: each step's refusal and key, the order in which the steps run, and what
// the cleaned record holds.
#include <gtest/gtest.h>

#include <functional>

#include "products/product_fixture.h"
#include "services/catalog/product_checks.h"

namespace tdm::testing {
namespace {

using product_checks::validate_product;
using repo::ProductData;
using repo::ProductKind;
using M = Module;

// The starting record goes through the same wire reader as a real request, so its defaults are the
// reader's. An empty fault text means that the reading worked.
ProductData base() {
    ProductData d;
    auto fault = wire::read(ProductShop::product("Engine oil"), d);
    EXPECT_EQ(fault, "");
    return d;
}

// These are the modules the cases depend on. A check that starts to need another module must have
// it added here, or its cases will answer "module_off".
modules::ModuleSet all_on() {
    return {M::services, M::wash_packages, M::serials, M::batches_expiry, M::tyre_specs, M::part_numbers, M::variants};
}

repo::ProductOption option(std::string name, std::vector<std::string> values) { return {std::move(name), values}; }
// No price is set, so a variant made here keeps the default retail price, which the discount case
// relies on.
repo::VariantData variant(std::string o1, std::string o2 = "", std::string barcode = "") {
    repo::VariantData v;
    v.option1 = std::move(o1);
    v.option2 = std::move(o2);
    v.barcode = std::move(barcode);
    return v;
}
// Called without arguments this gives a tyre record with no sizes, which is valid, so a case can
// then spoil a single other field.
repo::TyreSpec tyre(std::optional<std::int64_t> width = {}, std::optional<std::int64_t> profile = {},
                    std::optional<std::int64_t> rim = {}) {
    repo::TyreSpec t;
    t.width = width;
    t.profile = profile;
    t.rim = rim;
    return t;
}
// The factor is in thousandths of the base unit: 1000 means one base unit.
repo::PurchaseUnit own_unit(std::int64_t unit_id, std::int64_t factor, bool sellable = false,
                            std::optional<std::int64_t> price = {}) {
    return {unit_id, factor, sellable, price};
}
// This is a small valid set, one option with a variant for each value. Cases call it first and
// then break one rule; it replaces any options and variants already there.
void with_sizes(ProductData& d) {
    d.options = {option("Size", {"S", "M"})};
    d.variants = {variant("S"), variant("M")};
}

// The answer of a check: "" for a pass, "module_off", or the validation key.
std::string outcome(const ProductData& d, const modules::ModuleSet& on) {
    auto r = validate_product(d, on);
    if (r) return "";
    // A switched-off module is told apart by the error kind, not by a key, so it gets a fixed word
    // of its own.
    if (r.error().kind() == ErrorKind::ModuleOff) return "module_off";
    // Any other kind of error fails the test here, yet the detail is still returned so that the
    // comparison shows it as well.
    EXPECT_EQ(r.error().kind(), ErrorKind::Validation);
    return r.error().detail();
}

struct Case {
    const char* id;
    // The change is made to a fresh record for each case, so cases cannot affect one another.
    std::function<void(ProductData&)> change;
    bool modules_on;  // every module the checks know of, or none
    const char* expected;
};

// Legend: case id, change to a valid stock product, modules all on (true) or all off (false),
// expected answer ("" passes, "module_off", or the validation key).
const Case kCases[] = {
    {"plain stock product, no module", [](ProductData&) {}, false, ""},
    {"service needs services", [](ProductData& d) { d.kind = ProductKind::service; }, false, "module_off"},
    {"module before prices",
     [](ProductData& d) {
         // Two faults are set on purpose. The answer "module_off" shows that the module for the
         // product kind is checked before the prices.
         d.kind = ProductKind::membership;
         d.retailPricePaisa = -1;
     },
     false, "module_off"},
    {"negative retail", [](ProductData& d) { d.retailPricePaisa = -1; }, true, "errors.priceNegative"},
    {"negative cost", [](ProductData& d) { d.costPaisa = -1; }, true, "errors.priceNegative"},
    {"negative reorder point", [](ProductData& d) { d.reorderPointMilli = -1; }, true, "errors.priceNegative"},
    {"prices before serial module",
     [](ProductData& d) {
         // The reverse of the case above: the module for serial numbers is checked only after the
         // prices, so the price key is the answer.
         d.retailPricePaisa = -1;
         d.isSerialized = true;
     },
     false, "errors.priceNegative"},
    {"discount equal to retail",
     [](ProductData& d) {
         // A discounted price may equal the retail price; one paisa more, as in the next case, is
         // refused.
         d.retailPricePaisa = 500;
         d.discountedPricePaisa = 500;
     },
     false, ""},
    {"discount above retail",
     [](ProductData& d) {
         d.retailPricePaisa = 500;
         d.discountedPricePaisa = 501;
     },
     false, "errors.discountedPrice"},
    {"negative discount", [](ProductData& d) { d.discountedPricePaisa = -1; }, false, "errors.discountedPrice"},
    {"percent 10000",
     [](ProductData& d) {
         // 10,000 is the highest percent value that passes, and 10,001 is refused.
         d.commissionKind = repo::CommissionKind::percent;
         d.commissionValue = 10'000;
     },
     false, ""},
    {"percent 10001",
     [](ProductData& d) {
         d.commissionKind = repo::CommissionKind::percent;
         d.commissionValue = 10'001;
     },
     false, "errors.commission"},
    {"fixed negative",
     [](ProductData& d) {
         // A fixed amount must not be negative either, and the key is the same as for a percent
         // out of range.
         d.commissionKind = repo::CommissionKind::fixed;
         d.commissionValue = -1;
     },
     false, "errors.commission"},
    {"inherit negative", [](ProductData& d) { d.commissionValue = -1; }, false, "errors.commission"},
    {"serials off", [](ProductData& d) { d.isSerialized = true; }, false, "module_off"},
    {"batches off", [](ProductData& d) { d.hasBatches = true; }, false, "module_off"},
    {"tyre off", [](ProductData& d) { d.tyre = tyre(); }, false, "module_off"},
    {"fitments off",
     [](ProductData& d) {
         // The make is valid, so the refusal comes from the part numbers module being off or not,
         // rather than from the content of the row.
         d.fitments = {{"Toyota", "", {}, {}}};
     },
     false, "module_off"},
    {"package prices off",
     [](ProductData& d) {
         d.packagePrices = {{"car", 100}};
     },
     false, "module_off"},
    {"options with variants off", [](ProductData& d) { with_sizes(d); }, false, "errors.variants"},
    {"tyre width 450", [](ProductData& d) { d.tyre = tyre(450, 20, 30); }, true, ""},
    {"tyre width 451", [](ProductData& d) { d.tyre = tyre(451); }, true, "errors.tyreSize"},
    {"size before dot",
     [](ProductData& d) {
         // A profile of 19 is below the lowest that passes (20, in the width 450 case). The week
         // is wrong too, so the answer shows that sizes are checked before the date.
         d.tyre = tyre(std::nullopt, 19);
         d.tyre->dotWeek = 54;
     },
     true, "errors.tyreSize"},
    {"dot week 54",
     [](ProductData& d) {
         // The sizes are all absent and cause no refusal, so the key can only come from the week.
         d.tyre = tyre();
         d.tyre->dotWeek = 54;
     },
     true, "errors.tyreDot"},
    {"dot year 1989",
     [](ProductData& d) {
         // The year is checked even when no week is given.
         d.tyre = tyre();
         d.tyre->dotYear = 1989;
     },
     true, "errors.tyreDot"},
    {"load index 11",
     [](ProductData& d) {
         // Eleven characters are too many for a load index; the key is the general one for long
         // texts, not the one for tyre sizes.
         d.tyre = tyre();
         d.tyre->loadIndex = std::string(11, '9');
     },
     true, "errors.tooLong"},
    {"part number 41",
     [](ProductData& d) {
         d.partNumbers = {{repo::PartNumberKind::oem, std::string(41, 'A')}};
     },
     true, "errors.tooLong"},
    {"blank make",
     [](ProductData& d) {
         // The make is trimmed before the test, so spaces count as no make at all.
         d.fitments = {{"  ", "", {}, {}}};
     },
     true, "errors.fitmentMake"},
    {"years reversed",
     [](ProductData& d) {
         // Each year is acceptable alone, but the range must not end before it starts.
         d.fitments = {{"Honda", "", 2010, 2005}};
     },
     true, "errors.fitmentYears"},
    {"year 1949",
     [](ProductData& d) {
         // The lower limit applies to a start year without an end year as well.
         d.fitments = {{"Honda", "", 1949, {}}};
     },
     true, "errors.fitmentYears"},
    {"one year alone",
     [](ProductData& d) {
         // A start year without an end year is a valid open range.
         d.fitments = {{"Honda", "", 2010, {}}};
     },
     true, ""},
    {"model 41",
     [](ProductData& d) {
         d.fitments = {{"Honda", std::string(41, 'm'), {}, {}}};
     },
     true, "errors.tooLong"},
    {"vehicle type Car",
     [](ProductData& d) {
         // The type differs from the spelling used in the neighbouring cases by its capital letter
         // alone, and it is refused rather than corrected.
         d.packagePrices = {{"Car", 100}};
     },
     true, "errors.packagePrice"},
    {"package price -1",
     [](ProductData& d) {
         d.packagePrices = {{"car", -1}};
     },
     true, "errors.packagePrice"},
    {"purchase unit without base", [](ProductData& d) { d.purchaseUnits = {own_unit(5, 1000)}; }, true,
     "errors.purchaseUnit"},
    {"purchase unit is base",
     [](ProductData& d) {
         // The base unit cannot also be listed as a purchase unit, even with the factor 1000 that
         // would make the two equal.
         d.unitId = 5;
         d.purchaseUnits = {own_unit(5, 1000)};
     },
     true, "errors.purchaseUnit"},
    {"factor 0",
     [](ProductData& d) {
         // A factor of zero would make a purchase unit that contains nothing.
         d.unitId = 1;
         d.purchaseUnits = {own_unit(5, 0)};
     },
     true, "errors.purchaseUnit"},
    {"factor 100000000",
     [](ProductData& d) {
         // The largest factor allowed is 100,000,000 thousandths, which is 100,000 base units; the
         // next case goes one thousandth over.
         d.unitId = 1;
         d.purchaseUnits = {own_unit(5, 100'000'000)};
     },
     true, ""},
    {"factor 100000001",
     [](ProductData& d) {
         d.unitId = 1;
         d.purchaseUnits = {own_unit(5, 100'000'001)};
     },
     true, "errors.purchaseUnit"},
    {"unit twice",
     [](ProductData& d) {
         // The same unit may appear once only, even when the two factors differ.
         d.unitId = 1;
         d.purchaseUnits = {own_unit(5, 1000), own_unit(5, 2000)};
     },
     true, "errors.purchaseUnit"},
    {"unit sale price -1",
     [](ProductData& d) {
         // The unit is marked sellable because a price on a unit that is not sellable is dropped
         // during cleaning. The key is the one for prices, not the one for purchase units.
         d.unitId = 1;
         d.purchaseUnits = {own_unit(5, 1000, true, -1)};
     },
     true, "errors.priceNegative"},
    {"sale unit not sellable",
     [](ProductData& d) {
         // It is not enough for the sale unit to be in the list; it must be marked sellable there.
         d.unitId = 1;
         d.saleUnitId = 5;
         d.purchaseUnits = {own_unit(5, 1000)};
     },
     true, "errors.saleUnit"},
    {"sale unit on a service",
     [](ProductData& d) {
         // The same data passes for a stock product two cases of this group later. A service
         // cannot sell in another unit, so the sale unit has nothing valid to point to.
         d.kind = ProductKind::service;
         d.unitId = 1;
         d.saleUnitId = 5;
         d.purchaseUnits = {own_unit(5, 1000, true)};
     },
     true, "errors.saleUnit"},
    {"sale unit sellable",
     [](ProductData& d) {
         d.unitId = 1;
         d.saleUnitId = 5;
         d.purchaseUnits = {own_unit(5, 1000, true)};
     },
     true, ""},
    {"plan on stock",
     [](ProductData& d) {
         // The plan itself is valid, so it is refused because of the product kind.
         d.membership = repo::MembershipPlan{"count", 10, {}};
     },
     true, "errors.membershipPlan"},
    {"count 1000",
     [](ProductData& d) {
         // A plan by count may hold up to 1000 washes, and it needs no number of days.
         d.kind = ProductKind::membership;
         d.membership = repo::MembershipPlan{"count", 1000, {}};
     },
     true, ""},
    {"count 1001",
     [](ProductData& d) {
         d.kind = ProductKind::membership;
         d.membership = repo::MembershipPlan{"count", 1001, {}};
     },
     true, "errors.membershipPlan"},
    {"period without days",
     [](ProductData& d) {
         // A plan by period needs its days; the count of 5 does not stand in for them.
         d.kind = ProductKind::membership;
         d.membership = repo::MembershipPlan{"period", 5, {}};
     },
     true, "errors.membershipPlan"},
    {"plan kind Count",
     [](ProductData& d) {
         // The plan kind is compared in exact letter case.
         d.kind = ProductKind::membership;
         d.membership = repo::MembershipPlan{"Count", 5, {}};
     },
     true, "errors.membershipPlan"},
    {"supplies on stock",
     [](ProductData& d) {
         // The supply row is well formed, so the stock kind is the reason for the refusal.
         d.packageSupplies = {{7, 100, ""}};
     },
     true, "errors.packageSupplies"},
    {"supplies with a plan",
     [](ProductData& d) {
         // The plan is complete and would pass alone. Supplies and a membership plan cannot stand
         // on the same product.
         d.kind = ProductKind::membership;
         d.membership = repo::MembershipPlan{"period", {}, 30};
         d.packageSupplies = {{7, 100, ""}};
     },
     true, "errors.packageSupplies"},
    {"supply qty 0",
     [](ProductData& d) {
         // A package is the right kind for supplies, so the zero quantity is what gets refused.
         d.kind = ProductKind::package;
         d.packageSupplies = {{7, 0, ""}};
     },
     true, "errors.packageSupplies"},
    {"sizes", [](ProductData& d) { with_sizes(d); }, true, ""},
    {"variants on a service",
     [](ProductData& d) {
         // The options and variants are valid for a stock product; a service may not have them.
         d.kind = ProductKind::service;
         with_sizes(d);
     },
     true, "errors.variants"},
    {"three options",
     [](ProductData& d) {
         // Two more options on top of the size make three, one over the limit of two.
         with_sizes(d);
         d.options.push_back(option("A", {"x"}));
         d.options.push_back(option("B", {"y"}));
     },
     true, "errors.variants"},
    {"option without values",
     [](ProductData& d) {
         with_sizes(d);
         d.options.push_back(option("Colour", {}));
     },
     true, "errors.variants"},
    {"51 values",
     [](ProductData& d) {
         std::vector<std::string> v;
         // The values are 0 to 50, which makes 51 distinct texts. The one variant uses a listed
         // value, so the number of values is the fault.
         for (int i = 0; i < 51; ++i) v.push_back(std::to_string(i));
         d.options = {option("N", v)};
         d.variants = {variant("1")};
     },
     true, "errors.variants"},
    {"options without variants",
     [](ProductData& d) {
         // Options without any variant would describe choices that cannot be sold.
         with_sizes(d);
         d.variants.clear();
     },
     true, "errors.variants"},
    {"Red and red",
     [](ProductData& d) {
         // Values within one option are compared without regard to case, so these two count as a
         // duplicate.
         d.options = {option("Colour", {"Red", "red"})};
         d.variants = {variant("Red")};
     },
     true, "errors.variants"},
    {"Red in both options",
     [](ProductData& d) {
         // The duplicate rule works within each option, so two options may share a value.
         d.options = {option("Inside", {"Red"}), option("Outside", {"Red"})};
         d.variants = {variant("Red", "Red")};
     },
     true, ""},
    {"variant value case",
     [](ProductData& d) {
         // A variant must repeat the option's value exactly. This is stricter than the duplicate
         // test above, which ignores case.
         d.options = {option("Colour", {"Red"})};
         d.variants = {variant("red")};
     },
     true, "errors.variants"},
    {"second value on one option",
     [](ProductData& d) {
         // There is a single option, so a second value on a variant belongs to nothing and is
         // refused, not dropped.
         with_sizes(d);
         d.variants[0].option2 = "Black";
     },
     true, "errors.variants"},
    {"same pair twice",
     [](ProductData& d) {
         // Trimming turns this value into "S", which the first variant already has, so the pair
         // appears twice.
         with_sizes(d);
         d.variants[1].option1 = " S ";
     },
     true, "errors.variants"},
    {"variant discount above retail",
     [](ProductData& d) {
         // The variant's retail price was never set, so a discount of 1 is already above it. The
         // key is the one for variants, not the one for a product's discount.
         with_sizes(d);
         d.variants[0].discountedPricePaisa = 1;
     },
     true, "errors.variants"},
    {"variant barcodes clash",
     [](ProductData& d) {
         // Barcodes are trimmed before they are compared, so the leading space does not make the
         // second one different.
         with_sizes(d);
         d.variants[0].barcode = "111";
         d.variants[1].barcode = " 111";
     },
     true, "errors.barcodeTaken"},
    {"variant takes own barcode",
     [](ProductData& d) {
         // The product's own barcode takes part in the comparison, also after trimming.
         d.barcode = "222 ";
         with_sizes(d);
         d.variants[1].barcode = "222";
     },
     true, "errors.barcodeTaken"},
    {"variant barcode 41",
     [](ProductData& d) {
         with_sizes(d);
         d.variants[1].barcode = std::string(41, '1');
     },
     true, "errors.tooLong"},
    {"variants before pack qty",
     [](ProductData& d) {
         // Three faults are possible here. The key shows that the variants are checked before the
         // pack quantity.
         d.kind = ProductKind::service;
         with_sizes(d);
         d.parentProductId = 9;
         d.packQtyMilli = 0;
     },
     true, "errors.variants"},
    {"pack qty 0 with parent",
     [](ProductData& d) {
         // Zero is refused only because a parent is set; the next case passes with the same
         // quantity and no parent.
         d.parentProductId = 9;
         d.packQtyMilli = 0;
     },
     true, "errors.packQty"},
    {"pack qty 0 alone", [](ProductData& d) { d.packQtyMilli = 0; }, true, ""},
    {"attribute key 41",
     [](ProductData& d) {
         d.attributes = {{std::string(41, 'k'), "v"}};
     },
     true, "errors.tooLong"},
    {"attributes before name",
     [](ProductData& d) {
         // The long attribute value wins over the empty name, so attributes are checked before the
         // name.
         d.name = "";
         d.attributes = {{"k", std::string(201, 'v')}};
     },
     true, "errors.tooLong"},
    {"blank name", [](ProductData& d) { d.name = " \t "; }, true, "errors.nameRequired"},
    {"name 201", [](ProductData& d) { d.name = std::string(201, 'n'); }, true, "errors.nameRequired"},
    {"name 200", [](ProductData& d) { d.name = std::string(200, 'n'); }, true, ""},
    {"name before reminders",
     [](ProductData& d) {
         // A reminder of 1 km is below the lowest allowed, 100, but the empty name is reported
         // first.
         d.name = "";
         d.reminderKm = 1;
     },
     true, "errors.nameRequired"},
    {"code 41", [](ProductData& d) { d.code = std::string(41, 'c'); }, true, "errors.tooLong"},
    {"code of 40 Urdu letters",
     [](ProductData& d) {
         // Each letter takes two bytes, 80 in total. The limit of 40 counts characters, so a count
         // of bytes would wrongly refuse this code.
         for (int i = 0; i < 40; ++i) d.code += "\xD8\xA8";
     },
     true, ""},
    {"details 2001", [](ProductData& d) { d.details = std::string(2001, 'd'); }, true, "errors.tooLong"},
    {"reminder km 99", [](ProductData& d) { d.reminderKm = 99; }, true, "errors.reminder"},
    {"reminder km 100", [](ProductData& d) { d.reminderKm = 100; }, true, ""},
    {"reminder days 3651", [](ProductData& d) { d.reminderDays = 3651; }, true, "errors.reminder"},
    {"warranty 120", [](ProductData& d) { d.warrantyMonths = 120; }, true, ""},
    {"warranty 121", [](ProductData& d) { d.warrantyMonths = 121; }, true, "errors.warranty"},
    {"warranty -1", [](ProductData& d) { d.warrantyMonths = -1; }, true, "errors.warranty"},
    {"warranty before shelf texts",
     [](ProductData& d) {
         // Both the warranty and the rack text are wrong, and the warranty is the one reported.
         d.warrantyMonths = -1;
         d.rackLocation = std::string(41, 'r');
     },
     true, "errors.warranty"},
    {"rack 41", [](ProductData& d) { d.rackLocation = std::string(41, 'r'); }, true, "errors.tooLong"},
    {"oil grade 21", [](ProductData& d) { d.oilGrade = std::string(21, 'w'); }, true, "errors.tooLong"},
    {"oil grade grows when upper-cased",
     [](ProductData& d) {
         // Twenty letters are the most that fit. Full upper-casing can turn this letter into two,
         // which would give 40, so the limit has to apply to the text as it was typed.
         for (int i = 0; i < 20; ++i) d.oilGrade += "\xC3\x9F";
     },
     true, ""},
};

TEST(ProductValidation, steps_refuse_in_order_with_their_keys) {
    for (const auto& c : kCases) {
        ProductData d = base();
        // The empty set means that no module is on.
        c.change(d);
        EXPECT_EQ(outcome(d, c.modules_on ? all_on() : modules::ModuleSet{}), c.expected) << c.id;
    }
}

TEST(ProductValidation, cleaned_record_trims_upper_cases_and_drops) {
    ProductData d = base();
    d.name = "  Engine oil ";
    d.oilGrade = " 5w-30 ";
    d.commissionValue = 500;  // "inherit" keeps no value
    d.unitId = 1;
    // The sale unit is the base unit itself, which adds nothing, so cleaning removes it instead of
    // refusing the product.
    d.saleUnitId = 1;
    d.tyre = repo::TyreSpec{185, 65, 15, " 91 ", " h ", " Eco ", " tubeless ", {}, {}};
    // The first two numbers are the same once case, spaces and hyphens are ignored, and the third
    // has no letter or digit left. One row remains: the first, trimmed but otherwise as typed.
    d.partNumbers = {{repo::PartNumberKind::part, " ab-12 "},
                     {repo::PartNumberKind::oem, "AB 12"},
                     {repo::PartNumberKind::alternate, "--"}};
    d.fitments = {{" Toyota ", " Corolla ", {}, {}}};
    // An attribute survives only when both its key and its value hold text after trimming, so one
    // of the three is kept.
    d.attributes = {{" colour ", " red "}, {"", "x"}, {"empty", "  "}};
    d.variants = {};
    auto clean = validate_product(d, all_on());
    // The test must stop here on a refusal, because the lines below read the cleaned record.
    ASSERT_TRUE(clean) << clean.error().display();
    EXPECT_EQ(clean->name, "Engine oil");
    EXPECT_EQ(clean->oilGrade, "5W-30");
    EXPECT_EQ(clean->commissionValue, 0);
    EXPECT_FALSE(clean->saleUnitId);
    // The speed rating is upper-cased, while the tyre type is only trimmed.
    EXPECT_EQ(clean->tyre->speedRating, "H");
    EXPECT_EQ(clean->tyre->tyreType, "tubeless");
    ASSERT_EQ(clean->partNumbers.size(), 1u);
    EXPECT_EQ(clean->partNumbers[0].number, "ab-12");
    EXPECT_EQ(clean->fitments[0].make, "Toyota");
    EXPECT_EQ(clean->fitments[0].model, "Corolla");
    ASSERT_EQ(clean->attributes.size(), 1u);
    EXPECT_EQ(clean->attributes[0].key, "colour");
    EXPECT_EQ(clean->attributes[0].value, "red");
}

TEST(ProductValidation, kind_clears_what_makes_no_sense) {
    ProductData d = base();
    d.kind = ProductKind::service;
    d.unitId = 1;
    // The two units separate two rules: the first is offered for sale and has a price, the second
    // has a price but is not offered.
    d.purchaseUnits = {own_unit(5, 1000, true, 900), own_unit(6, 2000, false, 700)};
    auto service = validate_product(d, all_on());
    ASSERT_TRUE(service);
    EXPECT_FALSE(service->purchaseUnits[0].sellable);  // only stock products sell other units
    // The price stays although the flag was cleared, so the price rule looks at the flag as it was
    // sent, not as it was cleaned.
    EXPECT_EQ(service->purchaseUnits[0].salePricePaisa, 900);
    EXPECT_FALSE(service->purchaseUnits[1].salePricePaisa);  // a price only for a unit offered at the counter

    ProductData m = base();
    m.kind = ProductKind::membership;
    // A period plan is measured in days, so the 12 washes are dropped without a refusal.
    m.membership = repo::MembershipPlan{"period", 12, 30};
    m.packQtyMilli = 5000;  // no parent: no pack quantity
    m.commissionKind = repo::CommissionKind::percent;
    // An explicit percent keeps its value, unlike the inherited commission, which is reset to
    // zero.
    m.commissionValue = 250;
    auto plan = validate_product(m, all_on());
    ASSERT_TRUE(plan);
    EXPECT_FALSE(plan->membership->washes);
    EXPECT_FALSE(plan->packQtyMilli);
    EXPECT_EQ(plan->commissionValue, 250);
}

}  // namespace
}  // namespace tdm::testing
