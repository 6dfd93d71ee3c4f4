/*
 * Books stock movements and keeps levels, log and average cost in step. Every booking, reversals
 * included, goes through apply_stock_movement, which settles the new level before writing anything
 * and then writes level and log row. Incoming goods with a known cost should pass through
 * update_variant_cost first, because it reads the stock on hand. Reversals are worked out from a
 * document's logged net movements and booked under the same source.
 */
#include "services/stock/stock.h"

#include <limits>
#include <vector>

#include "core/instant.h"
#include "db/contracts.h"
#include "db/repo/stock/stock_movements.h"
#include "util/ulid.h"

namespace tdm::stock {

namespace {

// Takes 128 bits so that a sum of two 64-bit values can be tested before it is narrowed.
bool fits_int64(__int128 value) {
    return value >= std::numeric_limits<std::int64_t>::min() && value <= std::numeric_limits<std::int64_t>::max();
}

}  // namespace

// These texts are stored in the log, so changing one would leave existing rows with the old
// wording.
std::string_view to_text(MovementKind kind) {
    switch (kind) {
        case MovementKind::opening: return "opening";
        case MovementKind::sale: return "sale";
        case MovementKind::sale_reversal: return "sale_reversal";
        case MovementKind::purchase: return "purchase";
        case MovementKind::purchase_reversal: return "purchase_reversal";
        case MovementKind::return_in: return "return_in";
        case MovementKind::return_out: return "return_out";
        case MovementKind::buyback: return "buyback";
        case MovementKind::adjustment: return "adjustment";
        case MovementKind::damage: return "damage";
        case MovementKind::transfer_in: return "transfer_in";
        case MovementKind::transfer_out: return "transfer_out";
        case MovementKind::open_pack_in: return "open_pack_in";
        case MovementKind::open_pack_out: return "open_pack_out";
        case MovementKind::supply_use: return "supply_use";
        case MovementKind::write_off: return "write_off";
        case MovementKind::job_card_issue: return "job_card_issue";
    }
    return "";
}

// The text is both stored in the log and used by reverse_source_movements to find a document's
// rows. Changing one would cut that function off from rows already written.
std::string_view to_text(SourceType source) {
    switch (source) {
        case SourceType::invoice: return "invoice";
        case SourceType::purchase: return "purchase";
        case SourceType::transfer: return "transfer";
        case SourceType::credit_note: return "return";
        case SourceType::supplier_return: return "supplier_return";
        case SourceType::open_pack: return "open_pack";
        case SourceType::adjustment: return "adjustment";
    }
    return "";
}

Result<std::int64_t> apply_stock_movement(db::Db& db, const StockMovement& m, bool allow_negative) {
    TDM_REQUIRES_WRITE_TX(db);
    const auto found = TRY(repo::find_stock_level(db, m.variant_id, m.warehouse_id, m.batch_id));
    // A key with no level row counts as zero; its row is inserted below on the first movement.
    const __int128 level = found ? found->qty_milli : 0;
    __int128 after = level + m.qty_milli;
    // A level of 1500 less 2000 would end at -500 and is refused. The sign test on the quantity
    // matters: adding 1000 to a level of -3000 still ends below zero, yet goods coming in must be
    // accepted.
    if (!allow_negative && m.qty_milli < 0 && after < 0) return AppError::validation("errors.outOfStock");
    if (!fits_int64(after)) return AppError::internal("stock level out of range");
    const auto balance = static_cast<std::int64_t>(after);

    if (found) {
        TRY(repo::set_stock_level_qty(db, found->id, balance, m.at));
    } else {
        TRY(repo::insert_stock_level(db, m.variant_id, m.warehouse_id, m.batch_id, balance, m.at));
    }
    // The log row also records the level after the movement. An instant that cannot be parsed only
    // gives the new id a time part of 0.
    TRY(repo::append_inventory_log(db, {new_ulid(parse_instant(m.at).value_or(0)), m.at, m.business_date, m.variant_id,
                                        m.warehouse_id, m.batch_id, m.serial_id, to_text(m.kind), m.qty_milli,
                                        m.unit_cost_paisa, balance, to_text(m.source_type), m.source_id, m.reason,
                                        m.user_id}));
    return balance;
}

Result<StockFacts> load_stock_facts(db::Db& db, std::int64_t variant_id) {
    TDM_REQUIRES_LOCK(db);
    const auto row = TRY(repo::find_variant_stock_row(db, variant_id));
    if (!row || row->kind != "stock") return AppError::validation("errors.productGone");
    StockFacts facts;
    facts.product_id = row->product_id;
    facts.unit_id = row->unit_id;
    facts.is_fractional = row->is_fractional;
    facts.has_batches = row->has_batches;
    facts.is_serialized = row->is_serialized;
    return facts;
}

// Works on the stock on hand before the goods arrive; called after the booking, it would count
// them twice.
Result<std::int64_t> update_variant_cost(db::Db& db, std::int64_t variant_id, std::int64_t qty_milli,
                                         std::int64_t unit_cost_paisa, const std::string& at) {
    TDM_REQUIRES_WRITE_TX(db);
    auto old_cost = TRY(repo::find_variant_cost(db, variant_id));
    if (!old_cost) return AppError::database("no product_variants row " + std::to_string(variant_id));
    const std::int64_t on_hand = TRY(repo::variant_stock_on_hand(db, variant_id));

    std::int64_t new_cost = unit_cost_paisa;
    // Requiring positive stock also keeps the divisor above zero: -1000 on hand with 1000 coming
    // in would otherwise divide by 0.
    if (qty_milli > 0 && *old_cost > 0 && on_hand > 0) {
        // The weighted average rounded half up (every term is positive here).
        __int128 total_qty = static_cast<__int128>(on_hand) + qty_milli;
        __int128 value =
            static_cast<__int128>(*old_cost) * on_hand + static_cast<__int128>(unit_cost_paisa) * qty_milli;
        // With 1000 on hand at 100 and 1000 coming in at 101, (201000 + 1000) / 2000 = 101, so
        // 100.5 rounds up. The average lies between the two costs, so it fits back into 64 bits.
        new_cost = static_cast<std::int64_t>((value + total_qty / 2) / total_qty);
    }
    TRY(repo::set_variant_cost(db, variant_id, new_cost, at));
    return new_cost;
}

// Runs in three passes: collect the opposite quantities, fill in costs and shared fields, then
// book. A group with a net of 5000 is booked as -5000, which brings the document's net at that key
// to zero.
Result<void> reverse_source_movements(db::Db& db, SourceType source_type, std::int64_t source_id, MovementKind kind,
                                      const std::string& reason, std::int64_t user_id, const std::string& at,
                                      const std::string& business_date) {
    TDM_REQUIRES_WRITE_TX(db);
    // Everything is read before anything is booked: the reversal's own rows must not change the
    // groups it is undoing.
    std::vector<StockMovement> reversals;
    const auto groups = TRY(repo::source_net_movements(db, to_text(source_type), source_id));
    for (const auto& group : groups) {
        StockMovement m;
        m.variant_id = group.variant_id;
        m.warehouse_id = group.warehouse_id;
        m.batch_id = group.batch_id;
        m.serial_id = group.serial_id;
        m.qty_milli = -group.net_milli;
        reversals.push_back(std::move(m));
    }
    for (auto& m : reversals) {
        // Looked up before the booking pass, since the reversal's rows carry the same source and
        // would themselves become the newest. With no cost found, 0 is used.
        auto newest_cost = TRY(repo::source_newest_unit_cost(db, to_text(source_type), source_id, m.variant_id));
        m.unit_cost_paisa = newest_cost.value_or(0);
        m.kind = kind;
        m.source_type = source_type;
        m.source_id = source_id;
        m.reason = reason;
        m.user_id = user_id;
        m.at = at;
        m.business_date = business_date;
    }
    // Negative stock is allowed because goods the document brought in may have left since, and the
    // undo must still go through.
    for (const auto& m : reversals) TRY(apply_stock_movement(db, m, /*allow_negative=*/true));
    return {};
}

}  // namespace tdm::stock
