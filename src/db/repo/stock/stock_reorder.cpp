/*
 * Finds the variants due for reordering with a single query and copies each row into a candidate,
 * leaving the suggested quantity at 0 for the caller to fill in.
 */
#include "db/repo/stock/stock_reorder.h"

#include <string_view>

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

// Stock is summed per variant but compared with the product's reorder point: with a point of 5000,
// two variants holding 3000 each are both listed, though together they hold 6000. A variant at
// exactly 5000 is listed, one at 5001 is not. A NULL ?1 switches the supplier filter off. In the
// ordering, IS NULL yields 0 for named suppliers and 1 for the rest, which puts the named ones
// first.
constexpr std::string_view kCandidates =
    "SELECT v.id, p.id, p.name, COALESCE(NULLIF(v.sku, ''), p.code), u.code, "
    "(SELECT COALESCE(SUM(sl.qty_milli), 0) FROM stock_levels sl WHERE sl.variant_id = v.id) AS stock, "
    "p.reorder_point_milli, v.cost_paisa, p.preferred_supplier_id, s.company_name, COALESCE(u.is_fractional, 0) "
    "FROM product_variants v JOIN products p ON p.id = v.product_id LEFT JOIN units u ON u.id = p.unit_id "
    "LEFT JOIN suppliers s ON s.id = p.preferred_supplier_id "
    "WHERE p.kind = 'stock' AND p.is_active = 1 AND p.deleted_at IS NULL AND v.deleted_at IS NULL "
    "AND v.is_active = 1 AND p.reorder_point_milli > 0 AND stock <= p.reorder_point_milli "
    "AND (?1 IS NULL OR p.preferred_supplier_id = ?1) "
    "ORDER BY s.company_name IS NULL, s.company_name, p.name, v.id";

}  // namespace

Result<std::vector<ReorderCandidate>> reorder_candidates(db::Db& db, std::optional<std::int64_t> supplier_id) {
    TDM_REQUIRES_LOCK(db);
    auto st = TRY(db.prepare(kCandidates));
    st.bind_all(supplier_id);
    std::vector<ReorderCandidate> rows;
    while (TRY(st.step())) {
        db::RowReader r(st);
        ReorderCandidate c;
        c.row.variantId = r.integer();
        c.row.productId = r.integer();
        c.row.name = r.text();
        c.row.code = r.text();
        c.row.unitCode = r.opt_text();
        c.row.stockMilli = r.integer();
        c.row.reorderPointMilli = r.integer();
        c.row.costPaisa = r.integer();
        c.row.supplierId = r.opt_integer();
        c.row.supplier = r.opt_text();
        // Kept outside the row because ReorderRow has no such field; it is there for whoever works
        // out the suggested quantity.
        c.fractional = r.flag();
        TRY(r.done("reorder candidates"));
        rows.push_back(std::move(c));
    }
    return rows;
}

}  // namespace tdm::repo
