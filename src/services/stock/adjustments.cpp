#include "services/stock/adjustments.h"

#include "core/instant.h"
#include "core/money.h"
#include "db/contracts.h"
#include "db/repo/stock/stock_levels.h"
#include "db/repo/stock/stock_serials.h"
#include "services/audit.h"
#include "services/modules.h"
#include "services/stock/serial_status.h"
#include "services/stock/stock.h"
#include "services/stock/stock_plan.h"
#include "services/stock/warehouse_checks.h"
#include "util/json.h"
#include "util/ulid.h"

namespace tdm::stock {

namespace {

constexpr std::int64_t kOneUnit = 1000;

// What the mode books on a level holding `level`: the signed change of its quantity.
Result<std::int64_t> change_of(AdjustMode mode, std::int64_t qty, std::int64_t level) {
    switch (mode) {
        case AdjustMode::add: return qty;
        case AdjustMode::remove:
        case AdjustMode::damage:
        case AdjustMode::write_off: return -qty;
        case AdjustMode::count: return money::checked_sub(qty, level);
        case AdjustMode::dispose_damaged: return 0;
    }
    return 0;
}

MovementKind kind_of(AdjustMode mode) {
    if (mode == AdjustMode::damage) return MovementKind::damage;
    if (mode == AdjustMode::write_off) return MovementKind::write_off;
    return MovementKind::adjustment;
}

// A count of nothing is a real count; any other mode needs something to move. A product sold in
// whole units moves in whole units, except a write-off of all that is left of a batch: conversions
// can leave a batch holding part of a unit, and an expired batch must go whole.
Result<void> check_quantity(AdjustMode mode, std::int64_t qty, bool fractional, bool whole_batch) {
    if (qty < 0 || (qty == 0 && mode != AdjustMode::count)) return AppError::validation("errors.quantity");
    const bool batch_written_off = mode == AdjustMode::write_off && whole_batch;
    if (qty % kOneUnit != 0 && !fractional && !batch_written_off) return AppError::validation("errors.wholeUnits");
    return ok();
}

// The count's note says it was a count, so the log tells a counted difference from a correction.
std::string note_of(AdjustMode mode, const std::string& reason) {
    return mode == AdjustMode::count ? "Stock count: " + reason : reason;
}

// One serial coming in: a new row, or a row of the variant that is not in stock taken back.
Result<std::int64_t> serial_in(db::Db& db, const StockMovement& m, const std::string& serial, const std::string& key) {
    const auto found = TRY(repo::find_variant_serial(db, m.variant_id, key));
    if (!found) {
        if (key.empty()) return AppError::validation("errors.serialInvalid");
        return repo::insert_serial_in_stock(db, new_ulid(parse_instant(m.at).value_or(0)), m.variant_id, serial, key,
                                            m.warehouse_id, m.at);
    }
    if (found->status == "in_stock") return AppError::validation("errors.serialInStock");
    TRY(change_serial_status(db,
                             {found->id, SerialMove::receive, m.warehouse_id, std::nullopt, std::nullopt, true, m.at}));
    return found->id;
}

// One serial going out: it must be in stock in the adjusted warehouse.
Result<std::int64_t> serial_out(db::Db& db, const StockMovement& m, const std::string& key) {
    const auto found = TRY(repo::find_variant_serial(db, m.variant_id, key));
    if (!found || found->status != "in_stock" || found->warehouse_id != m.warehouse_id) {
        return AppError::validation("errors.serialNotInStock");
    }
    TRY(change_serial_status(db,
                             {found->id, SerialMove::write_off, std::nullopt, std::nullopt, std::nullopt, true, m.at}));
    return found->id;
}

// One movement of one unit per serial. Each serial is checked after the ones before it are
// booked, so the same serial twice fails on its second entry.
Result<void> book_serials(db::Db& db, StockMovement m, const std::vector<std::string>& typed) {
    const auto serials = clean_serials(typed);
    const __int128 change = m.qty_milli;
    if (static_cast<__int128>(serials.size()) * kOneUnit != (change < 0 ? -change : change)) {
        return AppError::validation("errors.serialsCount");
    }
    const bool incoming = m.qty_milli > 0;
    m.qty_milli = incoming ? kOneUnit : -kOneUnit;
    for (const auto& serial : serials) {
        const std::string key = money::normalize_code(serial);
        m.serial_id = incoming ? TRY(serial_in(db, m, serial, key)) : TRY(serial_out(db, m, key));
        TRY(apply_stock_movement(db, m, true));
    }
    return ok();
}

Json before_json(const repo::LevelCounts& level) {
    return Json{{"damagedMilli", level.damaged_milli}, {"qtyMilli", level.qty_milli}};
}

Json after_json(const AdjustInput& input, std::int64_t warehouse, const repo::LevelCounts& level) {
    return Json{{"batchId", input.batchId ? Json(*input.batchId) : Json(nullptr)},
                {"damagedMilli", level.damaged_milli},
                {"mode", to_text(input.mode)},
                {"qtyMilli", level.qty_milli},
                {"warehouseId", warehouse}};
}

}  // namespace

Result<AdjustResult> adjust_stock(db::Db& db, const AdjustInput& input, const std::string& reason,
                                  const Booking& booking) {
    TDM_REQUIRES_WRITE_TX(db);
    const StockFacts facts = TRY(load_stock_facts(db, input.variantId));
    const std::int64_t warehouse = TRY(existing_warehouse(db, input.warehouseId));
    if (input.batchId && !TRY(repo::batch_of_variant(db, *input.batchId, input.variantId))) {
        return AppError::validation("errors.batchGone");
    }
    const repo::LevelCounts before = TRY(repo::read_stock_level(db, input.variantId, warehouse, input.batchId));
    TRY(check_quantity(input.mode, input.qtyMilli, facts.is_fractional,
                       input.batchId.has_value() && input.qtyMilli == before.qty_milli));
    const std::int64_t cost = TRY(repo::variant_cost(db, input.variantId));
    const std::int64_t change = TRY(change_of(input.mode, input.qtyMilli, before.qty_milli));
    const bool with_serials = facts.is_serialized && TRY(modules::is_module_on(db, Module::serials));
    const std::string note = note_of(input.mode, reason);

    if (input.mode == AdjustMode::dispose_damaged) {
        if (input.qtyMilli > before.damaged_milli) return AppError::validation("errors.damagedQuantity");
        TRY(repo::add_damaged(db, input.variantId, warehouse, input.batchId, -input.qtyMilli, booking.at));
    } else if (change != 0) {
        StockMovement m;
        m.variant_id = input.variantId;
        m.warehouse_id = warehouse;
        m.batch_id = input.batchId;
        m.kind = kind_of(input.mode);
        m.qty_milli = change;
        m.unit_cost_paisa = cost;
        m.source_type = SourceType::adjustment;
        m.reason = note;
        m.user_id = booking.user_id;
        m.at = booking.at;
        m.business_date = booking.business_date;
        if (with_serials) {
            TRY(book_serials(db, m, input.serials));
        } else {
            TRY(apply_stock_movement(db, m, change > 0));
        }
        if (input.mode == AdjustMode::damage) {
            TRY(repo::add_damaged(db, input.variantId, warehouse, input.batchId, input.qtyMilli, std::nullopt));
        }
    }

    const repo::LevelCounts after = TRY(repo::read_stock_level(db, input.variantId, warehouse, input.batchId));
    TRY(audit::write_audit(db, booking.at, booking.user_id,
                           {"adjust", "stock", input.variantId, before_json(before),
                            after_json(input, warehouse, after), note}));
    return AdjustResult{after.qty_milli, after.damaged_milli, change};
}

}  // namespace tdm::stock
