/*
 * Reads single facts about stock levels, variants, packs and batches, and writes one column, the
 * damaged count of a level. Each function runs one statement on the caller's locked connection and
 * keeps nothing between calls, so a value read here holds for a later write only while the caller
 * keeps the lock. For a pack opening, find_pack_link gives the pack's product and
 * default_variant_of turns that product into the variant to open.
 */
#include "db/repo/stock/stock_levels.h"

#include <string_view>

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

using db::RowReader;

// In SQL, NULL = NULL is not true, so both batch ids are folded to 0; a plain comparison would
// never find the level kept without a batch. This needs 0 to stay unused as a batch id.
constexpr std::string_view kLevel =
    "SELECT qty_milli, damaged_milli FROM stock_levels "
    "WHERE variant_id = ?1 AND warehouse_id = ?2 AND COALESCE(batch_id, 0) = COALESCE(?3, 0)";
// The sum is made in SQL from the stored count: 2000 with a delta of -500 becomes 1500. The
// statement sets no floor, so a caller lowering the count checks first that enough is there.
constexpr std::string_view kAddDamaged =
    "UPDATE stock_levels SET damaged_milli = damaged_milli + ?4, updated_at = COALESCE(?5, updated_at) "
    "WHERE variant_id = ?1 AND warehouse_id = ?2 AND COALESCE(batch_id, 0) = COALESCE(?3, 0)";
constexpr std::string_view kVariantCost = "SELECT cost_paisa FROM product_variants WHERE id = ?1";
constexpr std::string_view kStockInWarehouse =
    "SELECT COALESCE(SUM(qty_milli), 0) FROM stock_levels WHERE variant_id = ?1 AND warehouse_id = ?2";
constexpr std::string_view kPackFacts =
    "SELECT p.parent_product_id, p.pack_qty_milli FROM product_variants v JOIN products p ON p.id = v.product_id "
    "WHERE v.id = ?1 AND p.deleted_at IS NULL";
constexpr std::string_view kPackVariant =
    "SELECT id FROM product_variants WHERE product_id = ?1 AND is_default = 1 AND deleted_at IS NULL";
constexpr std::string_view kBatchOfVariant = "SELECT EXISTS(SELECT 1 FROM batches WHERE id = ?1 AND variant_id = ?2)";

}  // namespace

Result<LevelCounts> read_stock_level(db::Db& db, std::int64_t variant_id, std::int64_t warehouse_id,
                                     std::optional<std::int64_t> batch_id) {
    TDM_REQUIRES_LOCK(db);
    auto st = TRY(db.prepare(kLevel));
    st.bind_all(variant_id, warehouse_id, batch_id);
    if (!TRY(st.step())) return LevelCounts{};
    RowReader r(st);
    LevelCounts counts;
    counts.qty_milli = r.integer();
    counts.damaged_milli = r.integer();
    TRY(r.done("stock_levels"));
    return counts;
}

Result<void> add_damaged(db::Db& db, std::int64_t variant_id, std::int64_t warehouse_id,
                         std::optional<std::int64_t> batch_id, std::int64_t delta_milli,
                         const std::optional<std::string>& at) {
    TDM_REQUIRES_LOCK(db);
    // An update that matches no level still succeeds, so success does not prove that a count
    // changed.
    return db.run(kAddDamaged, variant_id, warehouse_id, batch_id, delta_milli, at);
}

Result<std::int64_t> variant_cost(db::Db& db, std::int64_t variant_id) {
    TDM_REQUIRES_LOCK(db);
    const auto cost = TRY(db.query_int(kVariantCost, variant_id));
    // A missing variant is an error and not a cost of 0, which would pass for a real cost.
    if (!cost) return AppError::database("no variant " + std::to_string(variant_id));
    return *cost;
}

Result<std::int64_t> variant_stock_in_warehouse(db::Db& db, std::int64_t variant_id, std::int64_t warehouse_id) {
    TDM_REQUIRES_LOCK(db);
    return TRY(db.query_int(kStockInWarehouse, variant_id, warehouse_id)).value_or(0);
}

Result<std::optional<PackLink>> find_pack_link(db::Db& db, std::int64_t loose_variant_id) {
    TDM_REQUIRES_LOCK(db);
    auto st = TRY(db.prepare(kPackFacts));
    st.bind_all(loose_variant_id);
    // An outer none means no live product; a product that is no loose item gives a link with both
    // fields none.
    if (!TRY(st.step())) return std::optional<PackLink>();
    RowReader r(st);
    PackLink link;
    link.pack_product_id = r.opt_integer();
    link.pack_qty_milli = r.opt_integer();
    TRY(r.done("pack link"));
    return std::optional<PackLink>(link);
}

Result<std::optional<std::int64_t>> default_variant_of(db::Db& db, std::int64_t product_id) {
    TDM_REQUIRES_LOCK(db);
    return db.query_int(kPackVariant, product_id);
}

Result<bool> batch_of_variant(db::Db& db, std::int64_t batch_id, std::int64_t variant_id) {
    TDM_REQUIRES_LOCK(db);
    return TRY(db.query_int(kBatchOfVariant, batch_id, variant_id)).value_or(0) != 0;
}

}  // namespace tdm::repo
