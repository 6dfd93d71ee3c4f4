/*
 * Turns one draft line of a bill into its stored, shown and priced forms, or stops at the first
 * check that fails. resolve_sale_line is the entry: free services and labour branch off early,
 * while other lines take their catalogue row from the context and settle the unit, then the base
 * quantity, then the price, each step using the one before. The context is shared by the lines of
 * a bill, which append warnings to it and claim tyre positions in it, so they must be resolved one
 * after another with the same context.
 */
#include "services/invoice/lines.h"

#include <algorithm>
#include <array>

#include "core/money.h"
#include "core/text_checks.h"
#include "db/contracts.h"
#include "db/repo/invoice/sale_line_facts.h"
#include "db/repo/ledger/expenses.h"
#include "db/repo/staff.h"
#include "services/invoice/lookups.h"
#include "util/text.h"

// The order of the checks is the order in which a user meets them:
//   line discount allowed; free-service and labour lines; the catalogue row; the kind against
//   the product's kind; unit choices and the sale unit; whole quantities; price and discounted
//   price; membership use; tyre positions; stock; reminders; unit cost; serials.

namespace tdm::invoice {
namespace {

// Matched exactly, so "fl" is refused. "F" and "FL" are separate entries and do not exclude each
// other.
constexpr std::array<std::string_view, 7> kTyrePositions{"FL", "FR", "RL", "RR", "SPARE", "F", "R"};

AppError invalid(const char* key) { return AppError::validation(key); }

bool on(const LineContext& ctx, Module module) { return ctx.modules->count(module) != 0; }
// Answers with the module-off error instead of a validation key, so a caller can tell a disabled
// feature from bad input.
Result<void> require(const LineContext& ctx, Module module) {
    if (!on(ctx, module)) return AppError(ErrorKind::ModuleOff);
    return ok();
}

Result<SaleLine> free_service_line(db::Db& db, const LineContext& ctx, const DraftLine& line) {
    TRY(require(ctx, Module::services));
    const auto name = TRY(repo::active_free_service_name(db, line.freeServiceId.value_or(0)));
    if (!name) return invalid("errors.productGone");
    SaleLine out;
    out.built.kind = LineKind::free_service;
    out.built.description = *name;
    // The quantity is one whole unit whatever the draft says, because line_totals refuses 0.
    // Prices and discounts keep their zero defaults, so the line adds nothing to the bill.
    out.built.baseQtyMilli = 1000;
    out.resolved.description = *name;
    out.resolved.baseQtyMilli = 1000;
    out.amounts.qtyMilli = 1000;
    return out;
}

Result<SaleLine> labour_line(db::Db& db, const LineContext& ctx, const DraftLine& line) {
    TRY(require(ctx, Module::services));
    const std::string what = text::trim(line.description.value_or(""));
    // Tested after trimming, so a description of blanks counts as empty. A price of 0 is accepted,
    // and so is any quantity from one thousandth up.
    if (what.empty() || contains_nul(what) || text::char_count(what) > text_limits::kLabourDescription ||
        line.unitPricePaisa < 0 || line.qtyMilli < 1) {
        return invalid("errors.labourLine");
    }
    // The staff member is optional; the lookup runs only when one is named.
    if (line.staffId && !TRY(repo::staff_exists(db, *line.staffId))) {
        return invalid("errors.staffGone");
    }
    SaleLine out;
    out.built.kind = LineKind::service;
    out.built.description = what;
    out.built.staffId = line.staffId;
    out.built.baseQtyMilli = line.qtyMilli;
    out.built.unitPricePaisa = line.unitPricePaisa;
    out.resolved.description = what;
    // Labour has no catalogue unit that could demand whole quantities, so 1500 (one and a half)
    // passes, and the quantity is its own base quantity.
    out.resolved.isFractional = true;
    out.resolved.baseQtyMilli = line.qtyMilli;
    out.resolved.unitPricePaisa = line.unitPricePaisa;
    // A discounted price in the draft is not used for labour; only the line discount can lower it.
    out.amounts = {line.qtyMilli, line.unitPricePaisa, std::nullopt, line.lineDiscountPaisa};
    return out;
}

// The line kind against the product's kind.
Result<void> check_kind(db::Db& db, const LineContext& ctx, const DraftLine& line, const CatalogRow& row) {
    const std::string& pk = row.productKind;
    // Both sides must agree: a membership product on a package line matches no branch here and
    // ends at the refusal on the last line.
    if ((pk == "membership" && line.kind == LineKind::membership) ||
        (pk == "package" && line.kind == LineKind::package)) {
        TRY(require(ctx, Module::wash_packages));
        if (line.kind == LineKind::membership) {
            // The customer is needed because check_membership_use later compares the membership's
            // customer with the bill's.
            if (!ctx.customerId) return invalid("errors.membershipCustomer");
            if (!TRY(repo::product_is_membership_plan(db, row.productId)).value_or(false)) {
                return invalid("errors.membershipPlan");
            }
        }
        return ok();
    }
    if (pk == "service" && line.kind == LineKind::service) return require(ctx, Module::services);
    // The sign of the quantity is part of the kind: stock leaves on positive product lines and
    // comes back on negative buy-back lines. A product line of -1000 or a buy-back of 1000 falls
    // through to errors.quantity.
    if (pk == "stock" && line.kind == LineKind::product && line.qtyMilli > 0) return ok();
    if (pk == "stock" && line.kind == LineKind::buyback && line.qtyMilli < 0) {
        if (!row.allowBuyback) return invalid("errors.buybackNotAllowed");
        return ok();
    }
    return invalid("errors.quantity");
}

// The unit a line is sold in, with its size in thousandths of the base unit: a box of 12 has
// factorMilli 12000. choice points into the vector passed to sale_unit, so that vector must
// outlive this value and stay unchanged; null means the base unit.
struct UnitUsed {
    std::optional<std::int64_t> saleUnitId;  // only when not the base unit
    std::optional<std::string> code;
    bool fractional = false;
    std::int64_t factorMilli = 1000;
    const SaleUnitPrice* choice = nullptr;
};

Result<UnitUsed> sale_unit(const DraftLine& line, const CatalogRow& row, const std::vector<SaleUnitPrice>& choices) {
    // With no unit named, or the base unit named, the catalogue row itself answers. Any other unit
    // must be among the choices, so an empty list refuses it.
    if (!line.saleUnitId || line.saleUnitId == row.unitId) {
        return UnitUsed{std::nullopt, row.unitCode, row.unitFractional, 1000, nullptr};
    }
    for (const auto& c : choices) {
        if (c.choice.unitId == *line.saleUnitId) {
            return UnitUsed{c.choice.unitId, c.choice.code, c.choice.isFractional, c.choice.factorMilli, &c};
        }
    }
    return invalid("errors.saleUnit");
}

// Converts the quantity sold into base units: 2 boxes of 12 are 2000 x 12000 / 1000 = 24000. The
// result keeps the sign of the draft quantity.
Result<std::int64_t> base_quantity(const DraftLine& line, const CatalogRow& row, const UnitUsed& unit) {
    if (!unit.fractional && line.qtyMilli % 1000 != 0) return invalid("errors.wholeUnits");
    // The product is formed in 128 bits because two int64 factors can overflow; the range check
    // below must come before the narrowing cast.
    const __int128 base = money::round_div(static_cast<__int128>(line.qtyMilli) * unit.factorMilli, 1000);
    // A tiny quantity can round away: 1 x 100 / 1000 gives 0, which would be a line that moves no
    // stock.
    if (base == 0) return invalid("errors.quantity");
    if (base > INT64_MAX || base < INT64_MIN) return invalid("errors.quantity");
    // A whole number of packs can still break a base unit: one pack of factor 2500 is 2500,
    // refused when the base unit is sold whole.
    if (base % 1000 != 0 && !row.unitFractional) return invalid("errors.wholeUnits");
    return static_cast<std::int64_t>(base);
}

// Precondition: the line has a membershipId, which is dereferenced without a test.
Result<void> check_membership_use(db::Db& db, const LineContext& ctx, const DraftLine& line) {
    if (line.kind != LineKind::package) return invalid("errors.membershipInvalid");
    const auto m = TRY(repo::membership_facts(db, *line.membershipId));
    if (!m) return invalid("errors.membershipGone");
    // Dates in "YYYY-MM-DD" form sort as text, and a membership ending on the business date itself
    // is still accepted.
    if (!ctx.customerId || m->customerId != ctx.customerId || m->status == "cancelled" ||
        (m->endsOn && *m->endsOn < ctx.businessDate)) {
        return invalid("errors.membershipInvalid");
    }
    if (m->kind == "count") {
        // The invoice being edited is left out of the count, otherwise its own washes would be
        // counted twice. With 10 washes in total and 9 used elsewhere, a quantity of 1000 passes
        // and 2000 is refused.
        const std::int64_t used =
            TRY(repo::membership_washes_used_except(db, *line.membershipId, ctx.editingInvoiceId));
        if (used + line.qtyMilli / 1000 > m->washesTotal.value_or(0)) return invalid("errors.membershipUsedUp");
    }
    return ok();
}

Result<void> check_tyre_positions(db::Db& db, LineContext& ctx, const DraftLine& line, const CatalogRow& row,
                                  std::int64_t base_qty) {
    TRY(require(ctx, Module::tyre_specs));
    // Positions may be fewer than the tyres sold but not more: three positions need a base
    // quantity of at least 3000.
    if (!ctx.vehicleId || !TRY(repo::product_has_tyre_specs(db, row.productId)) || line.kind != LineKind::product ||
        static_cast<__int128>(line.tyrePositions.size()) * 1000 > base_qty) {
        return invalid("errors.tyrePositions");
    }
    for (const auto& position : line.tyrePositions) {
        const bool known = std::find(kTyrePositions.begin(), kTyrePositions.end(), position) != kTyrePositions.end();
        // insert fails when the position is already taken, by this line or an earlier one of the
        // bill. The known test comes first, so an unknown text never enters the shared set.
        if (!known || !ctx.usedTyrePositions->insert(position).second) return invalid("errors.tyrePositions");
    }
    return ok();
}

}  // namespace

Result<SaleLine> resolve_sale_line(db::Db& db, LineContext& ctx, const DraftLine& line, std::int64_t line_no) {
    TDM_REQUIRES_LOCK(db);
    const auto& settings = *ctx.settings;
    // Stands before the branches so that it also covers free-service and labour lines, which
    // return early.
    if (line.lineDiscountPaisa != 0 && !settings.itemizedDiscounts) return invalid("errors.lineDiscountOff");
    if (line.kind == LineKind::free_service) return free_service_line(db, ctx, line);
    // A service line with a variant is a catalogue service and goes on below; without one it is
    // free-text labour.
    if (line.kind == LineKind::service && !line.variantId) return labour_line(db, ctx, line);
    if (!line.variantId) return invalid("errors.productGone");

    const auto found = ctx.catalog->find(*line.variantId);
    if (found == ctx.catalog->end()) return invalid("errors.productGone");
    const CatalogRow& row = found->second;
    // An inactive product is still accepted while an invoice is being edited, so an invoice that
    // holds one can be saved again.
    if (!row.active && !ctx.editingInvoiceId) return invalid("errors.productInactive");
    TRY(check_kind(db, ctx, line, row));

    const bool product_line = line.kind == LineKind::product;
    // Without pack units the base unit is the only one, and the line's own facts serve for it.
    std::vector<SaleUnitPrice> choices;
    if (product_line && row.productKind == "stock" && row.hasPackUnits && row.unitId) {
        choices = TRY(sale_unit_prices(db, row.productId, *row.unitId, row.retailPaisa, row.discountedPaisa));
    }
    const UnitUsed unit = TRY(sale_unit(line, row, choices));
    const std::int64_t base_qty = TRY(base_quantity(line, row, unit));

    // Order of precedence: the retail price, replaced by the pack's own price or the package price
    // for the vehicle type, and both replaced by the typed price when prices are editable.
    std::int64_t price = row.retailPaisa;
    if (unit.choice) {
        price = unit.choice->choice.pricePaisa;
    } else if (line.kind == LineKind::package && line.vehicleType) {
        price =
            TRY(repo::package_price_for_vehicle_type(db, row.productId, *line.vehicleType)).value_or(row.retailPaisa);
    }
    // The typed price is not range-checked here; line_totals refuses a negative one.
    if (settings.priceEditMode == "editable") price = line.unitPricePaisa;

    // The product's own discounted price when the shop uses it, else the price typed on the line.
    std::optional<std::int64_t> discounted = line.discountedPricePaisa;
    // The typed discount is dropped even when the product has none, which leaves the line without
    // a discounted price.
    if (settings.productBasedDiscounts)
        discounted = unit.choice ? unit.choice->discountedPricePaisa : row.discountedPaisa;

    if (line.membershipId) {
        TRY(check_membership_use(db, ctx, line));
        // Must follow the choice above, which would overwrite it. The unit price stays, so a wash
        // of 50000 shows a gross of 50000 and an itemised discount of 50000.
        discounted = 0;
    }
    if (!line.tyrePositions.empty()) TRY(check_tyre_positions(db, ctx, line, row, base_qty));

    std::optional<std::int64_t> stock;
    if (product_line || line.kind == LineKind::buyback) {
        std::int64_t available = row.stockMilli;
        if (ctx.editingInvoiceId) {
            // What this invoice already holds counts as available again: 2000 in stock and 3000 on
            // the invoice cover a new quantity of 4000.
            available += TRY(repo::invoice_variant_qty_milli(db, *ctx.editingInvoiceId, *line.variantId));
        }
        stock = available;
        if (product_line && available < base_qty) {
            if (!settings.sellZeroStock) return invalid("errors.outOfStock");
            ctx.warnings->push_back({line_no, "pos.lowStockWarning"});
        }
    }

    BuiltLine built;
    built.kind = line.kind;
    built.productId = row.productId;
    built.variantId = line.variantId;
    built.baseUnitId = row.unitId;
    built.saleUnitId = unit.saleUnitId;
    if (unit.saleUnitId) built.saleQtyMilli = line.qtyMilli;
    if (row.reminderDays) built.reminderDueDate = date_plus_days(true, ctx.businessDate, *row.reminderDays);
    if (row.reminderKm && ctx.odometerKm) built.reminderDueKm = *ctx.odometerKm + *row.reminderKm;
    built.description = row.displayName;
    built.vehicleType = line.vehicleType;
    built.baseQtyMilli = base_qty;
    built.unitPricePaisa = price;
    built.unitCostPaisa = row.costPaisa;
    // The same rule as the charged price in line_totals: the lower of the two. Buy-back lines get
    // no pack choices, so the price is already per base unit.
    if (line.kind == LineKind::buyback) built.unitCostPaisa = discounted && *discounted <= price ? *discounted : price;
    built.unitFactorMilli = unit.factorMilli;
    built.hasBatches = row.hasBatches;
    built.isSerialized = row.serialized;
    built.warrantyMonths = row.warrantyMonths;
    built.baseUnitFractional = row.unitFractional;
    built.rackLocation = row.rackLocation;

    // These flags also depend on the line kind and the module, unlike built.isSerialized and
    // built.hasBatches, which keep the product's plain facts.
    const bool serialized = product_line && row.serialized && on(ctx, Module::serials);
    const bool batched = product_line && row.hasBatches && on(ctx, Module::batches_expiry);
    if (serialized) {
        const auto scanned = std::count_if(line.serials.begin(), line.serials.end(),
                                           [](const std::string& s) { return !text::trim(s).empty(); });
        // Serials are counted per base unit, so one box of 12 needs 12. Blank entries do not
        // count, and a fractional quantity can never match.
        if (static_cast<__int128>(scanned) * 1000 != base_qty) {
            // A missing serial blocks only the save; before that the line still resolves with a
            // warning.
            if (ctx.saving) return invalid("errors.serialsCount");
            ctx.warnings->push_back({line_no, "pos.serialsNeeded"});
        }
    }

    SaleLine out;
    out.built = std::move(built);
    ResolvedLine& resolved = out.resolved;
    resolved.description = row.displayName;
    resolved.name2 = row.name2;
    resolved.code = row.code;
    resolved.unitCode = unit.code;
    resolved.isFractional = unit.fractional;
    resolved.baseUnitCode = row.unitCode;
    resolved.baseQtyMilli = base_qty;
    // A single choice leaves nothing to pick, so units stays empty.
    if (choices.size() >= 2) {
        for (const auto& c : choices) resolved.units.push_back(c.choice);
    }
    resolved.unitPricePaisa = price;
    resolved.stockMilli = stock;
    resolved.serialized = serialized;
    resolved.batched = batched;
    resolved.tyre = product_line && on(ctx, Module::tyre_specs) && TRY(repo::product_has_tyre_specs(db, row.productId));
    // The quantity stays in the unit sold because the price is per that unit: 2 boxes are 2000
    // here, not 24000.
    out.amounts = {line.qtyMilli, price, discounted, line.lineDiscountPaisa};
    return out;
}

}  // namespace tdm::invoice
