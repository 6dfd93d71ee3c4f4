#include "services/stock/stock.h"

#include <limits>
#include <vector>

#include "core/instant.h"
#include "util/ulid.h"

namespace tdm::stock {

namespace {

constexpr std::string_view kFindLevel =
    "SELECT id, qty_milli FROM stock_levels "
    "WHERE variant_id = ?1 AND warehouse_id = ?2 AND COALESCE(batch_id, 0) = COALESCE(?3, 0)";
constexpr std::string_view kUpdateLevel = "UPDATE stock_levels SET qty_milli = ?2, updated_at = ?3 WHERE id = ?1";
constexpr std::string_view kInsertLevel =
    "INSERT INTO stock_levels (variant_id, warehouse_id, batch_id, qty_milli, updated_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5)";
constexpr std::string_view kInsertLog =
    "INSERT INTO inventory_log (uuid, at, business_date, variant_id, warehouse_id, batch_id, serial_id, kind, "
    "qty_milli, unit_cost_paisa, balance_after_milli, source_type, source_id, reason, user_id) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)";
constexpr std::string_view kStockFacts =
    "SELECT p.id, p.unit_id, COALESCE(u.is_fractional, 0), p.has_batches, p.is_serialized, p.kind "
    "FROM product_variants v JOIN products p ON p.id = v.product_id LEFT JOIN units u ON u.id = p.unit_id "
    "WHERE v.id = ?1 AND v.deleted_at IS NULL AND p.deleted_at IS NULL";
constexpr std::string_view kVariantCost = "SELECT cost_paisa FROM product_variants WHERE id = ?1";
constexpr std::string_view kStockOnHand = "SELECT COALESCE(SUM(qty_milli), 0) FROM stock_levels WHERE variant_id = ?1";
constexpr std::string_view kSetVariantCost =
    "UPDATE product_variants SET cost_paisa = ?2, updated_at = ?3 WHERE id = ?1";
constexpr std::string_view kSourceNet =
    "SELECT variant_id, warehouse_id, batch_id, serial_id, SUM(qty_milli) AS net, MIN(id) AS first_id "
    "FROM inventory_log WHERE source_type = ?1 AND source_id = ?2 "
    "GROUP BY variant_id, warehouse_id, batch_id, serial_id HAVING net <> 0 ORDER BY first_id";
constexpr std::string_view kSourceNewestCost =
    "SELECT unit_cost_paisa FROM inventory_log WHERE source_type = ?1 AND source_id = ?2 AND variant_id = ?3 "
    "ORDER BY id DESC LIMIT 1";

bool fits_int64(__int128 value) {
    return value >= std::numeric_limits<std::int64_t>::min() && value <= std::numeric_limits<std::int64_t>::max();
}

}  // namespace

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
    std::optional<std::int64_t> level_id;
    __int128 level = 0;
    {
        auto find = TRY(db.prepare(kFindLevel));
        find.bind_all(m.variant_id, m.warehouse_id, m.batch_id);
        if (TRY(find.step())) {
            level_id = find.get_int(0);
            level = find.get_int(1);
        }
    }
    __int128 after = level + m.qty_milli;
    if (!allow_negative && m.qty_milli < 0 && after < 0) return AppError::validation("errors.outOfStock");
    if (!fits_int64(after)) return AppError::internal("stock level out of range");
    const auto balance = static_cast<std::int64_t>(after);

    if (level_id) {
        TRY(db.run(kUpdateLevel, *level_id, balance, m.at));
    } else {
        TRY(db.run(kInsertLevel, m.variant_id, m.warehouse_id, m.batch_id, balance, m.at));
    }
    TRY(db.run(kInsertLog, new_ulid(parse_instant(m.at).value_or(0)), m.at, m.business_date, m.variant_id,
               m.warehouse_id, m.batch_id, m.serial_id, to_text(m.kind), m.qty_milli, m.unit_cost_paisa, balance,
               to_text(m.source_type), m.source_id, m.reason, m.user_id));
    return balance;
}

Result<StockFacts> load_stock_facts(db::Db& db, std::int64_t variant_id) {
    auto row = TRY(db.prepare(kStockFacts));
    row.bind_all(variant_id);
    if (!TRY(row.step())) return AppError::validation("errors.productGone");
    if (row.get_text(5) != "stock") return AppError::validation("errors.productGone");
    StockFacts facts;
    facts.product_id = row.get_int(0);
    facts.unit_id = row.get_opt_int(1);
    facts.is_fractional = row.get_bool(2);
    facts.has_batches = row.get_bool(3);
    facts.is_serialized = row.get_bool(4);
    return facts;
}

Result<std::int64_t> update_variant_cost(db::Db& db, std::int64_t variant_id, std::int64_t qty_milli,
                                         std::int64_t unit_cost_paisa, const std::string& at) {
    auto old_cost = TRY(db.query_int(kVariantCost, variant_id));
    if (!old_cost) return AppError::database("no product_variants row " + std::to_string(variant_id));
    const std::int64_t on_hand = TRY(db.query_int(kStockOnHand, variant_id)).value_or(0);

    std::int64_t new_cost = unit_cost_paisa;
    if (qty_milli > 0 && *old_cost > 0 && on_hand > 0) {
        // The weighted average rounded half up (every term is positive here).
        __int128 total_qty = static_cast<__int128>(on_hand) + qty_milli;
        __int128 value =
            static_cast<__int128>(*old_cost) * on_hand + static_cast<__int128>(unit_cost_paisa) * qty_milli;
        new_cost = static_cast<std::int64_t>((value + total_qty / 2) / total_qty);
    }
    TRY(db.run(kSetVariantCost, variant_id, new_cost, at));
    return new_cost;
}

Result<void> reverse_source_movements(db::Db& db, SourceType source_type, std::int64_t source_id,
                                      MovementKind kind, const std::string& reason, std::int64_t user_id,
                                      const std::string& at, const std::string& business_date) {
    // Everything is read before anything is booked: the reversal's own rows must not change the
    // groups it is undoing.
    std::vector<StockMovement> reversals;
    {
        auto groups = TRY(db.prepare(kSourceNet));
        groups.bind_all(to_text(source_type), source_id);
        while (TRY(groups.step())) {
            StockMovement m;
            m.variant_id = groups.get_int(0);
            m.warehouse_id = groups.get_int(1);
            m.batch_id = groups.get_opt_int(2);
            m.serial_id = groups.get_opt_int(3);
            m.qty_milli = -groups.get_int(4);
            reversals.push_back(std::move(m));
        }
    }
    for (auto& m : reversals) {
        auto newest_cost = TRY(db.query_int(kSourceNewestCost, to_text(source_type), source_id, m.variant_id));
        m.unit_cost_paisa = newest_cost.value_or(0);
        m.kind = kind;
        m.source_type = source_type;
        m.source_id = source_id;
        m.reason = reason;
        m.user_id = user_id;
        m.at = at;
        m.business_date = business_date;
    }
    for (const auto& m : reversals) TRY(apply_stock_movement(db, m, /*allow_negative=*/true));
    return {};
}

}  // namespace tdm::stock
