#include "db/repo/stock/stock.h"

#include <string_view>

#include "db/contracts.h"
#include "db/repo/stock/stock_list_tables.h"
#include "db/row_reader.h"
#include "db/search/stock_list_order.h"
#include "db/search/stock_totals.h"
#include "util/text.h"

namespace tdm::repo {

namespace {

// One row of the list; ?2 the warehouse whose levels are summed, or NULL for all.
#define TDM_LEVEL_SUM(column)                                                                  \
    "(SELECT COALESCE(SUM(sl." column "), 0) FROM stock_levels sl WHERE sl.variant_id = v.id " \
    "AND (?2 IS NULL OR sl.warehouse_id = ?2))"
constexpr std::string_view kStockRow =
    "SELECT v.id, p.id, p.name, p.name_2, COALESCE(NULLIF(v.sku, ''), p.code), u.code, "
    "COALESCE(u.is_fractional, 0), " TDM_LEVEL_SUM("qty_milli") ", " TDM_LEVEL_SUM(
        "damaged_milli") ", "
                         "v.cost_paisa, v.retail_price_paisa, p.reorder_point_milli, p.has_batches, p.is_serialized, "
                         "CASE WHEN p.pack_qty_milli IS NOT NULL THEN pp.name END, p.pack_qty_milli "
                         "FROM product_variants v JOIN products p ON p.id = v.product_id "
                         "LEFT JOIN units u ON u.id = p.unit_id LEFT JOIN products pp ON pp.id = p.parent_product_id "
                         "WHERE v.id = ?1";
#undef TDM_LEVEL_SUM

constexpr std::string_view kLogCount =
    "SELECT COUNT(*) FROM inventory_log WHERE variant_id = ?1 AND (?2 IS NULL OR warehouse_id = ?2)";

// A soft-deleted document still gives its number; a source type without a document table none.
constexpr std::string_view kLogPage =
    "SELECT l.id, l.at, l.business_date, w.name, l.kind, l.qty_milli, l.balance_after_milli, l.unit_cost_paisa, "
    "b.batch_no, s.serial, "
    "CASE l.source_type "
    "WHEN 'invoice' THEN (SELECT invoice_no FROM invoices WHERE id = l.source_id) "
    "WHEN 'purchase' THEN (SELECT po_no FROM purchase_orders WHERE id = l.source_id) "
    "WHEN 'transfer' THEN (SELECT transfer_no FROM stock_transfers WHERE id = l.source_id) "
    "WHEN 'return' THEN (SELECT return_no FROM returns WHERE id = l.source_id) "
    "WHEN 'supplier_return' THEN (SELECT return_no FROM supplier_returns WHERE id = l.source_id) END, "
    "l.source_type, l.source_id, l.reason, u.name "
    "FROM inventory_log l JOIN warehouses w ON w.id = l.warehouse_id LEFT JOIN batches b ON b.id = l.batch_id "
    "LEFT JOIN serials s ON s.id = l.serial_id LEFT JOIN users u ON u.id = l.user_id "
    "WHERE l.variant_id = ?1 AND (?2 IS NULL OR l.warehouse_id = ?2) ORDER BY l.id DESC LIMIT ?3 OFFSET ?4";

Result<StockRow> stock_row(db::Db& db, std::int64_t variant_id, std::optional<std::int64_t> warehouse_id) {
    auto st = TRY(db.prepare(kStockRow));
    st.bind_all(variant_id, warehouse_id);
    if (!TRY(st.step())) return AppError::database("stock row vanished");
    db::RowReader r(st);
    StockRow row;
    row.variantId = r.integer();
    row.productId = r.integer();
    row.name = r.text();
    row.name2 = r.text();
    row.code = r.text();
    row.unitCode = r.opt_text();
    row.isFractional = r.flag();
    row.qtyMilli = r.integer();
    row.damagedMilli = r.integer();
    row.costPaisa = r.integer();
    row.retailPricePaisa = r.integer();
    row.reorderPointMilli = r.integer();
    row.hasBatches = r.flag();
    row.isSerialized = r.flag();
    row.opensFrom = r.opt_text();
    row.packQtyMilli = r.opt_integer();
    TRY(r.done("stock row"));
    return row;
}

// The search as the list's entries hold their texts: names contain it, a code or SKU equals it
// (both ignoring ASCII case), a barcode equals it exactly.
struct Search {
    std::string lowered;
    std::string exact;
};

bool matches(const StockListEntry& e, const Search& s) {
    return e.name().find(s.lowered) != std::string_view::npos || e.name2().find(s.lowered) != std::string_view::npos ||
           e.code() == s.lowered || e.sku() == s.lowered || e.barcode() == s.exact;
}

// The quantity tests of the low-stock and below-zero filters, for an entry that passed the rest.
bool matches_quantity(const StockListEntry& e, const StockFilter& filter, const StockTotals& totals) {
    const std::int64_t qty = totals.quantity(e.variant_id, filter.warehouseId);
    if (filter.lowStock && qty > e.reorder_point_milli) return false;
    return !filter.negative || qty < 0;
}

Result<LogRow> log_row(const db::Stmt& st) {
    db::RowReader r(st);
    LogRow row;
    row.id = r.integer();
    row.at = r.text();
    row.businessDate = r.text();
    row.warehouse = r.text();
    row.kind = r.text();
    row.qtyMilli = r.integer();
    row.balanceAfterMilli = r.integer();
    row.unitCostPaisa = r.integer();
    row.batchNo = r.opt_text();
    row.serial = r.opt_text();
    row.reference = r.opt_text();
    row.sourceType = r.text();
    row.sourceId = r.opt_integer();
    row.reason = r.text();
    row.userName = r.opt_text();
    TRY(r.done("inventory_log"));
    return row;
}

}  // namespace

// While the kept order is read apart, a page near the top is read from the tables; a later one
// reads the kept order here, leaving a read apart not yet finished.
Result<Page<StockRow>> list_stock(db::Db& db, const StockFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    const Paging paging = clamp_paging(filter.limit, filter.offset);
    auto& order = db.row_cache<StockListOrder>();
    if (!TRY(order.ready(db)) && paging.offset + paging.limit <= most_rows_from_tables(filter)) {
        const StockPageIds ids = TRY(stock_page_from_tables(db, filter, paging));
        Page<StockRow> page;
        page.total = ids.total;
        for (std::int64_t id : ids.variant_ids) page.rows.push_back(TRY(stock_row(db, id, filter.warehouseId)));
        order.start_wanted_read();
        return page;
    }
    const auto& entries = *TRY(order.entries(db));
    std::optional<Search> search;
    if (auto trimmed = text::trim(filter.q); !trimmed.empty()) search = Search{text::ascii_lower(trimmed), trimmed};
    auto& totals = db.row_cache<StockTotals>();
    // The sums are brought up to date only once an entry needs them: a low-stock list of a shop
    // that keeps few reorder points reads no stock level at all.
    bool totals_current = false;

    std::vector<std::int64_t> shown;
    Page<StockRow> page;
    for (const auto& e : entries) {
        if (search && !matches(e, *search)) continue;
        if (filter.lowStock && e.reorder_point_milli <= 0) continue;
        if (filter.lowStock || filter.negative) {
            if (!totals_current) {
                TRY(totals.refresh(db));
                totals_current = true;
            }
            if (!matches_quantity(e, filter, totals)) continue;
        }
        if (page.total >= paging.offset && page.total - paging.offset < paging.limit) shown.push_back(e.variant_id);
        ++page.total;
    }
    for (std::int64_t id : shown) page.rows.push_back(TRY(stock_row(db, id, filter.warehouseId)));
    return page;
}

Result<Page<LogRow>> stock_log(db::Db& db, std::int64_t variant_id, std::optional<std::int64_t> warehouse_id,
                               std::optional<std::int64_t> limit, std::optional<std::int64_t> offset) {
    TDM_REQUIRES_LOCK(db);
    const Paging paging = clamp_paging(limit, offset);
    Page<LogRow> page;
    page.total = TRY(db.query_int(kLogCount, variant_id, warehouse_id)).value_or(0);
    auto st = TRY(db.prepare(kLogPage));
    st.bind_all(variant_id, warehouse_id, paging.limit, paging.offset);
    while (TRY(st.step())) page.rows.push_back(TRY(log_row(st)));
    return page;
}

}  // namespace tdm::repo
