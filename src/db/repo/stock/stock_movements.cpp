/*
 * Runs one SQL statement per function against the level, log and variant tables, binding arguments
 * by position and reading columns back in SELECT order. To move stock, a caller looks the level up
 * by key, then either writes a new quantity to the id it found or inserts a level, and appends a
 * log row. The two source queries go the other way and work out from the log what a document has
 * moved and at what cost. No function here begins or commits a transaction or does arithmetic on a
 * balance, so both stay with the caller.
 */
#include "db/repo/stock/stock_movements.h"

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

using db::RowReader;

// In SQL NULL = NULL is not true, so comparing batch_id with ?3 directly would never find a level
// without a batch. Turning both sides into 0 makes none match none; this holds as long as no real
// batch has id 0.
constexpr std::string_view kFindLevel =
    "SELECT id, qty_milli FROM stock_levels "
    "WHERE variant_id = ?1 AND warehouse_id = ?2 AND COALESCE(batch_id, 0) = COALESCE(?3, 0)";
// Stores an absolute quantity, not a change. For a level of 5000 and a movement of -2000 the
// caller passes 3000, so its read and this write must not be separated by another movement of the
// same level.
constexpr std::string_view kUpdateLevel = "UPDATE stock_levels SET qty_milli = ?2, updated_at = ?3 WHERE id = ?1";
// A plain INSERT with no conflict clause: it does not add to an existing level, so look the key up
// first.
constexpr std::string_view kInsertLevel =
    "INSERT INTO stock_levels (variant_id, warehouse_id, batch_id, qty_milli, updated_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5)";
constexpr std::string_view kInsertLog =
    "INSERT INTO inventory_log (uuid, at, business_date, variant_id, warehouse_id, batch_id, serial_id, kind, "
    "qty_milli, unit_cost_paisa, balance_after_milli, source_type, source_id, reason, user_id) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)";
// The unit is left-joined so that a product without one still gives a row, with 0 for
// is_fractional. An inner join would make such a product look deleted.
constexpr std::string_view kStockFacts =
    "SELECT p.id, p.unit_id, COALESCE(u.is_fractional, 0), p.has_batches, p.is_serialized, p.kind "
    "FROM product_variants v JOIN products p ON p.id = v.product_id LEFT JOIN units u ON u.id = p.unit_id "
    "WHERE v.id = ?1 AND v.deleted_at IS NULL AND p.deleted_at IS NULL";
constexpr std::string_view kVariantCost = "SELECT cost_paisa FROM product_variants WHERE id = ?1";
constexpr std::string_view kStockOnHand = "SELECT COALESCE(SUM(qty_milli), 0) FROM stock_levels WHERE variant_id = ?1";
constexpr std::string_view kSetVariantCost =
    "UPDATE product_variants SET cost_paisa = ?2, updated_at = ?3 WHERE id = ?1";
// Quantities are signed, so opposite movements cancel: -3000 and +1000 leave a net of -2000, while
// -3000 and +3000 leave 0 and HAVING drops the group. GROUP BY treats NULLs as equal, which keeps
// movements without a batch or serial together in one group.
constexpr std::string_view kSourceNet =
    "SELECT variant_id, warehouse_id, batch_id, serial_id, SUM(qty_milli) AS net, MIN(id) AS first_id "
    "FROM inventory_log WHERE source_type = ?1 AND source_id = ?2 "
    "GROUP BY variant_id, warehouse_id, batch_id, serial_id HAVING net <> 0 ORDER BY first_id";
// Newest means last appended (highest id), not latest business date.
constexpr std::string_view kSourceNewestCost =
    "SELECT unit_cost_paisa FROM inventory_log WHERE source_type = ?1 AND source_id = ?2 AND variant_id = ?3 "
    "ORDER BY id DESC LIMIT 1";

}  // namespace

Result<std::optional<StockLevelRow>> find_stock_level(db::Db& db, std::int64_t variant_id, std::int64_t warehouse_id,
                                                      std::optional<std::int64_t> batch_id) {
    TDM_REQUIRES_LOCK(db);
    auto st = TRY(db.prepare(kFindLevel));
    st.bind_all(variant_id, warehouse_id, batch_id);
    // No row is a successful, empty answer rather than an error; it tells the caller to insert a
    // level instead of updating one.
    if (!TRY(st.step())) return std::optional<StockLevelRow>();
    RowReader r(st);
    StockLevelRow row;
    row.id = r.integer();
    row.qty_milli = r.integer();
    // The column reads return plain values, so a failed read can only surface here; keep this
    // before the row is returned.
    TRY(r.done("stock_levels"));
    return std::optional<StockLevelRow>(row);
}

Result<void> set_stock_level_qty(db::Db& db, std::int64_t level_id, std::int64_t qty_milli, const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kUpdateLevel, level_id, qty_milli, at);
}

Result<void> insert_stock_level(db::Db& db, std::int64_t variant_id, std::int64_t warehouse_id,
                                std::optional<std::int64_t> batch_id, std::int64_t qty_milli, const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kInsertLevel, variant_id, warehouse_id, batch_id, qty_milli, at);
}

// Stores balance_after_milli as given and does not compare it with the level, so the caller must
// pass the quantity the level has after this movement.
Result<void> append_inventory_log(db::Db& db, const InventoryLogEntry& e) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kInsertLog, e.uuid, e.at, e.business_date, e.variant_id, e.warehouse_id, e.batch_id, e.serial_id,
                  e.kind, e.qty_milli, e.unit_cost_paisa, e.balance_after_milli, e.source_type, e.source_id, e.reason,
                  e.user_id);
}

Result<std::optional<VariantStockRow>> find_variant_stock_row(db::Db& db, std::int64_t variant_id) {
    TDM_REQUIRES_LOCK(db);
    auto st = TRY(db.prepare(kStockFacts));
    st.bind_all(variant_id);
    if (!TRY(st.step())) return std::optional<VariantStockRow>();
    RowReader r(st);
    VariantStockRow row;
    row.product_id = r.integer();
    row.unit_id = r.opt_integer();
    row.is_fractional = r.flag();
    row.has_batches = r.flag();
    row.is_serialized = r.flag();
    row.kind = r.text();
    TRY(r.done("variant stock facts"));
    return std::optional<VariantStockRow>(std::move(row));
}

Result<std::optional<std::int64_t>> find_variant_cost(db::Db& db, std::int64_t variant_id) {
    TDM_REQUIRES_LOCK(db);
    return db.query_int(kVariantCost, variant_id);
}

Result<void> set_variant_cost(db::Db& db, std::int64_t variant_id, std::int64_t cost_paisa, const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kSetVariantCost, variant_id, cost_paisa, at);
}

Result<std::int64_t> variant_stock_on_hand(db::Db& db, std::int64_t variant_id) {
    TDM_REQUIRES_LOCK(db);
    // The SUM query gives one row even without levels, and its COALESCE turns the NULL sum into 0;
    // value_or only unwraps the optional.
    return TRY(db.query_int(kStockOnHand, variant_id)).value_or(0);
}

Result<std::vector<NetMovement>> source_net_movements(db::Db& db, std::string_view source_type,
                                                      std::int64_t source_id) {
    TDM_REQUIRES_LOCK(db);
    auto st = TRY(db.prepare(kSourceNet));
    st.bind_all(source_type, source_id);
    std::vector<NetMovement> groups;
    while (TRY(st.step())) {
        RowReader r(st);
        NetMovement g;
        g.variant_id = r.integer();
        g.warehouse_id = r.integer();
        g.batch_id = r.opt_integer();
        g.serial_id = r.opt_integer();
        g.net_milli = r.integer();
        r.integer();  // first_id: the order only
        TRY(r.done("inventory_log net"));
        groups.push_back(g);
    }
    return groups;
}

Result<std::optional<std::int64_t>> source_newest_unit_cost(db::Db& db, std::string_view source_type,
                                                            std::int64_t source_id, std::int64_t variant_id) {
    TDM_REQUIRES_LOCK(db);
    return db.query_int(kSourceNewestCost, source_type, source_id, variant_id);
}

}  // namespace tdm::repo
