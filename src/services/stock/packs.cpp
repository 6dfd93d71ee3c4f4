/*
 * Converts stock of a pack variant into stock of its loose variant within one warehouse. The link
 * between the two is resolved first, then the quantity and the unit cost are worked out, and only
 * then is stock touched. One movement record serves both sides: it is booked out once per batch
 * portion, then refilled and booked in. Both sides carry the same reason, user, time and source
 * type, and the caller's transaction keeps them together.
 */
#include "services/stock/packs.h"

#include "core/money.h"
#include "db/contracts.h"
#include "db/repo/stock/stock_levels.h"
#include "services/audit.h"
#include "services/stock/stock.h"
#include "services/stock/stock_plan.h"
#include "services/stock/warehouse_checks.h"
#include "util/json.h"

namespace tdm::stock {

namespace {

// Serves both as the milli-scale of pack counts and as the divisor that cancels it.
constexpr std::int64_t kOnePack = 1000;
constexpr const char* kReason = "Opened";

struct PackOf {
    std::int64_t pack_variant = 0;
    std::int64_t pack_qty_milli = 0;  // loose base units in one pack
};

// Tells two failures apart: a missing variant is productGone, while a product with no parent or no
// pack size is notALooseItem. Only the presence of the pack size is tested here; a size of zero or
// below is caught by loose_quantity.
Result<PackOf> pack_of(db::Db& db, std::int64_t loose_variant) {
    const auto link = TRY(repo::find_pack_link(db, loose_variant));
    if (!link) return AppError::validation("errors.productGone");
    const auto parent = link->pack_product_id;
    const auto pack_qty = link->pack_qty_milli;
    if (!parent || !pack_qty) return AppError::validation("errors.notALooseItem");
    const auto variant = TRY(repo::default_variant_of(db, *parent));
    if (!variant) return AppError::validation("errors.productGone");
    return PackOf{*variant, *pack_qty};
}

// Packs above zero, whole packs unless the pack's unit is fractional, and enough of them to give
// at least one milli-unit of loose stock (fewer would take pack stock and give nothing back).
Result<std::int64_t> loose_quantity(std::int64_t packs, std::int64_t pack_qty, bool fractional) {
    // 2000 is two packs and passes; 1500 leaves a remainder of 500 and passes only for a
    // fractional pack unit.
    if (packs <= 0 || (packs % kOnePack != 0 && !fractional)) return AppError::validation("errors.quantity");
    // Two packs of 12 units give 2000 * 12000 / 1000 = 24000 loose milli-units. A failed
    // calculation is reported as a quantity error, as the cause is the number of packs asked for.
    const auto loose = money::checked_mul_div_round(packs, pack_qty, kOnePack);
    if (!loose || *loose <= 0) return AppError::validation("errors.quantity");
    return *loose;
}

}  // namespace

Result<OpenPackResult> open_pack(db::Db& db, const OpenPackInput& input, const Booking& booking) {
    TDM_REQUIRES_WRITE_TX(db);
    const PackOf pack = TRY(pack_of(db, input.looseVariantId));
    const StockFacts pack_facts = TRY(load_stock_facts(db, pack.pack_variant));
    // Must come before the loose cost: refusing a result of zero or less also rules out a pack
    // size of zero, which is the divisor there.
    const std::int64_t loose = TRY(loose_quantity(input.packsMilli, pack.pack_qty_milli, pack_facts.is_fractional));
    const std::int64_t warehouse = TRY(existing_warehouse(db, input.warehouseId));
    const std::int64_t pack_cost = TRY(repo::variant_cost(db, pack.pack_variant));
    // A pack costing 600 paisa with 12 units gives 600 * 1000 / 12000 = 50 paisa per loose unit.
    // The result is rounded, so the loose units' total may differ slightly from the pack's cost.
    const std::int64_t loose_cost = TRY(money::checked_mul_div_round(pack_cost, kOnePack, pack.pack_qty_milli));

    StockMovement m;
    m.variant_id = pack.pack_variant;
    m.warehouse_id = warehouse;
    m.kind = MovementKind::open_pack_out;
    m.unit_cost_paisa = pack_cost;
    m.source_type = SourceType::open_pack;
    m.reason = kReason;
    m.user_id = booking.user_id;
    m.at = booking.at;
    m.business_date = booking.business_date;
    const auto portions =
        TRY(pick_batches_by_expiry(db, pack.pack_variant, warehouse, input.packsMilli, booking.business_date));
    // Portions are positive amounts, negated to take stock out. Negative stock is not allowed
    // here, so a shortage ends the whole opening with outOfStock.
    for (const auto& portion : portions) {
        m.batch_id = portion.batch_id;
        m.qty_milli = -portion.qty_milli;
        TRY(apply_stock_movement(db, m, false));
    }

    // Averages the loose cost over what was held before the opening, so it has to run before the
    // loose units are booked in.
    TRY(update_variant_cost(db, input.looseVariantId, loose, loose_cost, booking.at));
    m.variant_id = input.looseVariantId;
    // Clears the last portion's batch, which would otherwise be carried over to the loose stock.
    m.batch_id = std::nullopt;
    m.kind = MovementKind::open_pack_in;
    m.qty_milli = loose;
    m.unit_cost_paisa = loose_cost;
    const std::int64_t loose_now = TRY(apply_stock_movement(db, m, true));
    // Asked for separately because each outgoing movement answers only the level of its own batch,
    // not the variant's total in the warehouse.
    const std::int64_t pack_left = TRY(repo::variant_stock_in_warehouse(db, pack.pack_variant, warehouse));

    TRY(audit::write_audit(db, booking.at, booking.user_id,
                           {"open_pack", "stock", input.looseVariantId, std::nullopt,
                            Json{{"looseMilli", loose},
                                 {"packVariantId", pack.pack_variant},
                                 {"packsMilli", input.packsMilli}},
                            std::nullopt}));
    return OpenPackResult{pack_left, loose_now, loose_cost};
}

}  // namespace tdm::stock
