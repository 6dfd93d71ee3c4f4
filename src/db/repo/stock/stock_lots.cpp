/*
 * Lists the batches in stock per warehouse, lists a warehouse's serials in stock, and finds
 * serials by part of their key together with their purchase and sale. Each function binds its
 * filters to one fixed statement and copies the rows out in the statement's order. Columns are
 * read by position, so a SELECT list and the reads below it must change together.
 */
#include "db/repo/stock/stock_lots.h"

#include <algorithm>
#include <string_view>

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

// Upper bound of the expiry filter in days, about ten years; a request for 5000 is read as 3650.
constexpr std::int64_t kMostDaysAhead = 3650;

// ?1 variant, ?2 days ahead, ?3 warehouse (each NULL: no filter), ?4 today. Dates compare as text.
constexpr std::string_view kBatches =
    "SELECT b.id, b.variant_id, p.name, COALESCE(NULLIF(v.sku, ''), p.code), b.batch_no, b.mfg_date, b.expiry_date, "
    "sl.warehouse_id, w.name, sl.qty_milli, b.cost_paisa, b.expiry_date IS NOT NULL AND b.expiry_date < ?4 "
    "FROM stock_levels sl JOIN batches b ON b.id = sl.batch_id JOIN product_variants v ON v.id = b.variant_id "
    "JOIN products p ON p.id = v.product_id JOIN warehouses w ON w.id = sl.warehouse_id "
    "WHERE sl.qty_milli > 0 AND (?1 IS NULL OR b.variant_id = ?1) "
    "AND (?2 IS NULL OR b.expiry_date <= date(?4, '+' || ?2 || ' days')) AND (?3 IS NULL OR sl.warehouse_id = ?3) "
    "ORDER BY b.expiry_date IS NULL, b.expiry_date, p.name, b.id, sl.warehouse_id";

// Serials with the lowest ids come first, and those past 500 are left out with no sign to the
// caller.
constexpr std::string_view kSerialsInStock =
    "SELECT serial FROM serials WHERE variant_id = ?1 AND warehouse_id = ?2 AND status = 'in_stock' "
    "ORDER BY id LIMIT 500";

// The left joins keep a serial that has no warehouse, purchase or invoice; inner joins would hide
// it from the search. The equality in ORDER BY yields 1 or 0, so an exact match sorts first and
// survives the limit of 50 however old it is.
constexpr std::string_view kSerialRows =
    "SELECT s.id, s.serial, s.variant_id, p.name, s.status, w.name, po.po_no, sup.company_name, po.received_date, "
    "i.id, i.invoice_no, i.business_date, c.name, p.warranty_months "
    "FROM serials s JOIN product_variants v ON v.id = s.variant_id JOIN products p ON p.id = v.product_id "
    "LEFT JOIN warehouses w ON w.id = s.warehouse_id "
    "LEFT JOIN purchase_order_items poi ON poi.id = s.purchase_order_item_id "
    "LEFT JOIN purchase_orders po ON po.id = poi.po_id LEFT JOIN suppliers sup ON sup.id = po.supplier_id "
    "LEFT JOIN invoice_items ii ON ii.id = s.invoice_item_id LEFT JOIN invoices i ON i.id = ii.invoice_id "
    "LEFT JOIN customers c ON c.id = i.customer_id "
    "WHERE s.serial_key LIKE ?1 ORDER BY s.serial_key = ?2 DESC, s.id DESC LIMIT 50";

}  // namespace

// One row per batch and warehouse with a quantity above zero, so a batch held in two warehouses
// gives two rows. The soonest expiry comes first and undated batches last. Deleted marks are not
// tested, so remaining stock of a deleted product is still listed.
Result<std::vector<BatchRow>> list_batch_rows(db::Db& db, const BatchFilter& filter, const std::string& today) {
    TDM_REQUIRES_LOCK(db);
    std::optional<std::int64_t> days;
    // The lower bound keeps the SQL date modifier valid: -3 would build "+-3 days", which gives
    // NULL and matches nothing. With 0 days the list holds batches expiring today and those
    // already past, as there is no earliest date; undated ones drop out.
    if (filter.expiringWithinDays) days = std::clamp<std::int64_t>(*filter.expiringWithinDays, 0, kMostDaysAhead);
    auto st = TRY(db.prepare(kBatches));
    st.bind_all(filter.variantId, days, filter.warehouseId, today);
    std::vector<BatchRow> rows;
    while (TRY(st.step())) {
        db::RowReader r(st);
        BatchRow row;
        row.batchId = r.integer();
        row.variantId = r.integer();
        row.name = r.text();
        row.code = r.text();
        row.batchNo = r.text();
        row.mfgDate = r.opt_text();
        row.expiryDate = r.opt_text();
        row.warehouseId = r.integer();
        row.warehouse = r.text();
        row.qtyMilli = r.integer();
        row.costPaisa = r.integer();
        // Expiry is tested strictly before today, so a batch is not yet expired on its expiry date
        // itself.
        row.expired = r.flag();
        TRY(r.done("batch rows"));
        rows.push_back(std::move(row));
    }
    return rows;
}

Result<std::vector<std::string>> serials_in_stock(db::Db& db, std::int64_t variant_id, std::int64_t warehouse_id) {
    TDM_REQUIRES_LOCK(db);
    auto st = TRY(db.prepare(kSerialsInStock));
    st.bind_all(variant_id, warehouse_id);
    std::vector<std::string> serials;
    while (TRY(st.step())) {
        db::RowReader r(st);
        serials.push_back(r.text());
        TRY(r.done("serials"));
    }
    return serials;
}

Result<std::vector<SerialRow>> find_serial_rows(db::Db& db, const std::string& key) {
    TDM_REQUIRES_LOCK(db);
    auto st = TRY(db.prepare(kSerialRows));
    // The key must be in the form serial_key is stored in: LIKE ignores ASCII case but the
    // equality that ranks an exact match does not. For key A1, the serial A1 comes first, then A10
    // and BA12 by newest id.
    st.bind_all("%" + key + "%", key);
    std::vector<SerialRow> rows;
    while (TRY(st.step())) {
        db::RowReader r(st);
        SerialRow row;
        row.id = r.integer();
        row.serial = r.text();
        row.variantId = r.integer();
        row.name = r.text();
        row.status = r.text();
        row.warehouse = r.opt_text();
        row.poNo = r.opt_text();
        row.supplier = r.opt_text();
        row.receivedDate = r.opt_text();
        // The invoice fields stay none together while the serial is linked to no invoice item; the
        // customer can be none on an invoice too.
        row.invoiceId = r.opt_integer();
        row.invoiceNo = r.opt_text();
        row.soldDate = r.opt_text();
        row.customer = r.opt_text();
        // Read from the product as it is now, so a later change to the product also shows on
        // serials sold before it.
        row.warrantyMonths = r.integer();
        TRY(r.done("serial rows"));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace tdm::repo
