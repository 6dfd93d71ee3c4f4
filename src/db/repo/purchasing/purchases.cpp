/*
 * Reads and writes purchase orders with their lines, payments, receipts and serials, mostly one
 * SQL statement to a function. The writers judge nothing, so the caller first reads the state
 * through po_edit_state(), live_po_head() or receipt_item() and decides. When receiving,
 * add_item_receipt() has to come before receipt_counts(), whose answer is the ground for the
 * status given to set_po_receipt(). Functions here require the connection lock, and writes that
 * belong together need the caller's transaction to succeed or fail as one.
 */
#include "db/repo/purchasing/purchases.h"

#include "core/image.h"
#include "core/instant.h"
#include "core/money.h"
#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

// Puts the one payable expression between two pieces of SQL, so that the order view, the list and
// po_payable() cannot disagree about the amount. The statements built with it all name the order
// table po.
std::string with_payable(std::string_view before, std::string_view after) {
    std::string sql(before);
    sql += kPoPayableExpr;
    sql += after;
    return sql;
}

// A line's serials are found through the serial index by variant (a serial brought in by a line
// is always of the line's variant), not by scanning every serial of the shop.
constexpr std::string_view kViewLines =
    "SELECT i.id, i.line_no, i.variant_id, p.id, p.name, COALESCE(NULLIF(v.sku, ''), p.code), i.unit_id, pu.code, "
    "bu.code, i.unit_factor_milli, i.qty_ordered_milli, i.qty_received_milli, i.purchase_price_paisa, "
    "i.retail_price_paisa, i.discounted_price_paisa, i.old_cost_paisa, i.old_retail_paisa, i.update_prices, "
    "i.batch_no, i.mfg_date, i.expiry_date, p.has_batches, p.is_serialized, "
    "(SELECT COALESCE(group_concat(serial, ', '), '') FROM serials s "
    "WHERE s.variant_id = i.variant_id AND s.purchase_order_item_id = i.id) "
    "FROM purchase_order_items i JOIN product_variants v ON v.id = i.variant_id JOIN products p ON p.id = v.product_id "
    "LEFT JOIN units pu ON pu.id = i.unit_id LEFT JOIN units bu ON bu.id = p.unit_id "
    "WHERE i.po_id = ?1 ORDER BY i.line_no, i.id";

// Deleted orders are not filtered out, as the view shows when and why an order was deleted. The
// supplier is joined loosely because an order may have none, while an order without its warehouse
// row would not be found at all.
const std::string kViewHeader = with_payable(
    "SELECT po.id, po.po_no, po.status, po.supplier_id, s.company_name, po.warehouse_id, w.name, "
    "po.supplier_invoice_no, po.order_date, po.received_date, po.subtotal_paisa, po.discount_paisa, "
    "po.other_charges_paisa, po.total_paisa, ",
    ", po.paid_paisa, po.notes, po.bill_image, po.bill_image_mime, u.name, po.deleted_at, po.delete_reason "
    "FROM purchase_orders po LEFT JOIN suppliers s ON s.id = po.supplier_id "
    "JOIN warehouses w ON w.id = po.warehouse_id LEFT JOIN users u ON u.id = po.created_by WHERE po.id = ?1");

// The loose join keeps payments made to a supplier without an order; their order number is null.
// The trailing space lets the two statements below append their WHERE.
constexpr std::string_view kPaymentsSelect =
    "SELECT p.id, p.business_date, p.amount_paisa, t.name, p.reference, p.note, po.po_no "
    "FROM supplier_payments p JOIN payment_types t ON t.id = p.payment_type_id "
    "LEFT JOIN purchase_orders po ON po.id = p.po_id ";
const std::string kPaymentsOfOrder =
    std::string(kPaymentsSelect) + "WHERE p.po_id = ?1 AND p.deleted_at IS NULL ORDER BY p.business_date, p.id";
const std::string kPaymentsOfSupplier =
    std::string(kPaymentsSelect) + "WHERE p.supplier_id = ?1 AND p.deleted_at IS NULL ORDER BY p.business_date, p.id";

const std::string kPayable = with_payable("SELECT ", " FROM purchase_orders po WHERE po.id = ?1");

// The sum runs over all lines and is 0 for an order without lines, so a single positive number
// means that goods have already come in.
constexpr std::string_view kEditState =
    "SELECT po.status, (SELECT COALESCE(SUM(qty_received_milli), 0) FROM purchase_order_items WHERE po_id = po.id) "
    "FROM purchase_orders po WHERE po.id = ?1 AND po.deleted_at IS NULL";
constexpr std::string_view kLiveHead =
    "SELECT status, warehouse_id, supplier_id FROM purchase_orders WHERE id = ?1 AND deleted_at IS NULL";

// Seventeen columns take fifteen parameters: ?14 fills both timestamps and ?15 both users, so a
// new order starts out with equal created and updated marks.
constexpr std::string_view kInsertPo =
    "INSERT INTO purchase_orders (uuid, po_no, seq, supplier_id, warehouse_id, supplier_invoice_no, status, "
    "order_date, subtotal_paisa, discount_paisa, other_charges_paisa, total_paisa, notes, created_at, updated_at, "
    "created_by, updated_by) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?14, ?15, ?15)";
// The order's number, sequence, order date and paid amount are left out, so an edit cannot change
// them.
constexpr std::string_view kUpdatePo =
    "UPDATE purchase_orders SET supplier_id = ?2, warehouse_id = ?3, supplier_invoice_no = ?4, status = ?5, "
    "subtotal_paisa = ?6, discount_paisa = ?7, other_charges_paisa = ?8, total_paisa = ?9, notes = ?10, "
    "updated_at = ?11, updated_by = ?12 WHERE id = ?1";
constexpr std::string_view kSetBillImage =
    "UPDATE purchase_orders SET bill_image = ?2, bill_image_mime = ?3 WHERE id = ?1";
constexpr std::string_view kDeleteItems = "DELETE FROM purchase_order_items WHERE po_id = ?1";
constexpr std::string_view kInsertItem =
    "INSERT INTO purchase_order_items (uuid, po_id, variant_id, unit_id, qty_ordered_milli, purchase_price_paisa, "
    "retail_price_paisa, discounted_price_paisa, update_prices, batch_no, mfg_date, expiry_date, unit_factor_milli, "
    "line_no) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)";
constexpr std::string_view kItemIds = "SELECT id FROM purchase_order_items WHERE po_id = ?1 ORDER BY line_no";

constexpr std::string_view kCancel =
    "UPDATE purchase_orders SET status = 'cancelled', updated_at = ?2, updated_by = ?3 WHERE id = ?1";
constexpr std::string_view kSetPaid = "UPDATE purchase_orders SET paid_paisa = ?2 WHERE id = ?1";
// Only live payments are marked, so one deleted earlier keeps its own time, user and reason.
constexpr std::string_view kDeletePayments =
    "UPDATE supplier_payments SET deleted_at = ?2, deleted_by = ?3, delete_reason = ?4 "
    "WHERE po_id = ?1 AND deleted_at IS NULL";
constexpr std::string_view kDeletePo =
    "UPDATE purchase_orders SET deleted_at = ?2, deleted_by = ?3, delete_reason = ?4, updated_at = ?2 WHERE id = ?1";

// The order id is part of the condition, so a line id belonging to another order finds nothing.
constexpr std::string_view kReceiptItem =
    "SELECT variant_id, qty_ordered_milli, qty_received_milli, purchase_price_paisa, unit_factor_milli, "
    "retail_price_paisa, discounted_price_paisa, update_prices, old_cost_paisa "
    "FROM purchase_order_items WHERE id = ?1 AND po_id = ?2";
constexpr std::string_view kSnapshot =
    "UPDATE purchase_order_items SET old_cost_paisa = ?2, old_retail_paisa = ?3 WHERE id = ?1";
constexpr std::string_view kBatchTaken =
    "SELECT EXISTS(SELECT 1 FROM purchase_order_items o JOIN purchase_order_items i ON i.id = ?2 "
    "WHERE o.po_id = ?1 AND o.id <> i.id AND o.variant_id = i.variant_id AND o.batch_no = ?3)";
// The quantity is added to what came before: 4000 received plus 2000 now gives 6000. A null date
// keeps the stored one, so a later part delivery without dates does not wipe them.
constexpr std::string_view kAddReceipt =
    "UPDATE purchase_order_items SET qty_received_milli = qty_received_milli + ?2, "
    "batch_no = CASE WHEN ?3 <> '' THEN ?3 ELSE batch_no END, "
    "expiry_date = COALESCE(?4, expiry_date), mfg_date = COALESCE(?5, mfg_date) WHERE id = ?1";
// A line that received more than was ordered counts as complete, since the comparison is strict.
constexpr std::string_view kOutstanding =
    "SELECT COUNT(*) FROM purchase_order_items WHERE po_id = ?1 AND qty_received_milli < qty_ordered_milli";
constexpr std::string_view kStarted =
    "SELECT COUNT(*) FROM purchase_order_items WHERE po_id = ?1 AND qty_received_milli > 0";
// The received date is overwritten with each receipt, so after several deliveries it is the date
// of the latest one stored.
constexpr std::string_view kSetReceipt =
    "UPDATE purchase_orders SET status = ?2, received_date = ?3, updated_at = ?4, updated_by = ?5 WHERE id = ?1";

constexpr std::string_view kUnitFractional = "SELECT is_fractional FROM units WHERE id = ?1";
constexpr std::string_view kVariantPrices =
    "SELECT cost_paisa, retail_price_paisa, discounted_price_paisa FROM product_variants WHERE id = ?1";
// Retail and discounted price have separate statements, so that one can change while the other
// stays as it is.
constexpr std::string_view kSetRetail =
    "UPDATE product_variants SET retail_price_paisa = ?2, updated_at = ?3 WHERE id = ?1";
constexpr std::string_view kSetDiscounted =
    "UPDATE product_variants SET discounted_price_paisa = ?2, updated_at = ?3 WHERE id = ?1";
// The source type is fixed here, and the source id is the order's, so a price change can be traced
// back to the purchase that caused it.
constexpr std::string_view kPriceHistory =
    "INSERT INTO product_prices_history (uuid, variant_id, field, old_paisa, new_paisa, source_type, source_id, at, "
    "user_id) VALUES (?1, ?2, ?3, ?4, ?5, 'purchase_order', ?6, ?7, ?8)";

// The key is looked up within one variant; the same serial under another variant is not a hit.
constexpr std::string_view kFindSerial = "SELECT id, status FROM serials WHERE variant_id = ?1 AND serial_key = ?2";
constexpr std::string_view kInsertSerial =
    "INSERT INTO serials (uuid, variant_id, serial, serial_key, warehouse_id, status, purchase_order_item_id, "
    "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, 'in_stock', ?6, ?7, ?7)";
// True as soon as one serial brought in by the order has left stock or lies in a warehouse other
// than the order's. An order without serials gives 0. The warehouse is the one stored on the order
// now, so the answer has to be taken before that is changed.
constexpr std::string_view kSerialsMoved =
    "SELECT EXISTS(SELECT 1 FROM serials s JOIN purchase_order_items i ON i.id = s.purchase_order_item_id "
    "JOIN purchase_orders po ON po.id = i.po_id "
    "WHERE i.po_id = ?1 AND (s.status <> 'in_stock' OR s.warehouse_id <> po.warehouse_id))";

// The serial texts of a line travel joined with ", ".
std::vector<std::string> split_serials(const std::string& joined) {
    std::vector<std::string> out;
    // No serials must give an empty list; without this the loop would return one empty text.
    if (joined.empty()) return out;
    std::size_t start = 0;
    // Each round takes the text up to the next separator and the last round takes the rest. For
    // "A1, A2" the separator is found at 2, "A1" is kept, the start moves to 4 and "A2" is the
    // remainder.
    while (true) {
        const auto at = joined.find(", ", start);
        if (at == std::string::npos) {
            out.push_back(joined.substr(start));
            return out;
        }
        out.push_back(joined.substr(start, at - start));
        start = at + 2;
    }
}

// Each read takes the next column, so these lines must stay in the exact order of the kViewLines
// list; two integers swapped would not be noticed by the types. The line total is not a column and
// is filled in by load_po_view().
Result<PoItemView> read_item(const db::Stmt& s) {
    db::RowReader r(s);
    PoItemView v;
    v.id = r.integer();
    v.lineNo = r.integer();
    v.variantId = r.integer();
    v.productId = r.integer();
    v.name = r.text();
    v.code = r.text();
    v.unitId = r.opt_integer();
    v.unitCode = r.opt_text();
    v.baseUnitCode = r.opt_text();
    v.factorMilli = r.integer();
    v.qtyOrderedMilli = r.integer();
    v.qtyReceivedMilli = r.integer();
    v.pricePaisa = r.integer();
    v.retailPricePaisa = r.opt_integer();
    v.discountedPricePaisa = r.opt_integer();
    v.oldCostPaisa = r.opt_integer();
    v.oldRetailPaisa = r.opt_integer();
    v.updatePrices = r.flag();
    v.batchNo = r.text();
    v.mfgDate = r.opt_text();
    v.expiryDate = r.opt_text();
    v.hasBatches = r.flag();
    v.isSerialized = r.flag();
    v.serials = split_serials(r.text());
    TRY(r.done("purchase_order_items"));
    return v;
}

}  // namespace

// Lines and payments are read before the header, so for an unknown id they come back empty and the
// header read then gives NotFound. Deleted orders load too, but their deleted payments are not
// listed.
Result<PoView> load_po_view(db::Db& db, std::int64_t po_id) {
    TDM_REQUIRES_LOCK(db);
    PoView view;
    {
        auto lines = TRY(db.prepare(kViewLines));
        lines.bind(1, po_id);
        while (TRY(lines.step())) {
            auto item = TRY(read_item(lines));
            // Quantities are in thousandths, so 2500 at a price of 12000 paisa is 2500 * 12000 /
            // 1000 = 30000 paisa. Multiplying before dividing keeps the fraction of the quantity
            // in the result, and a failed calculation ends the load instead of giving a wrong
            // total.
            item.lineTotalPaisa = TRY(money::checked_mul_div_round(item.qtyOrderedMilli, item.pricePaisa, 1000));
            view.items.push_back(std::move(item));
        }
    }
    view.payments = TRY(load_supplier_payment_rows(db, PaymentsOf::order, po_id));
    auto h = TRY(db.prepare(kViewHeader));
    h.bind(1, po_id);
    if (!TRY(h.step())) return AppError::not_found();
    db::RowReader r(h);
    view.id = r.integer();
    view.poNo = r.text();
    view.status = r.text();
    view.supplierId = r.opt_integer();
    view.supplierName = r.opt_text();
    view.warehouseId = r.integer();
    view.warehouseName = r.text();
    view.supplierInvoiceNo = r.text();
    view.orderDate = r.text();
    view.receivedDate = r.opt_text();
    view.subtotalPaisa = r.integer();
    view.discountPaisa = r.integer();
    view.otherChargesPaisa = r.integer();
    view.totalPaisa = r.integer();
    view.payablePaisa = r.integer();
    view.paidPaisa = r.integer();
    view.notes = r.text();
    const auto bytes = r.opt_blob();
    const auto mime = r.opt_text();
    // Bytes without a media type, or the reverse, cannot form a data URL, so the view then has no
    // image.
    if (bytes && mime) view.billImageDataUrl = encode_image_data_url(*bytes, *mime);
    view.createdByName = r.opt_text();
    view.deletedAt = r.opt_text();
    view.deleteReason = r.opt_text();
    TRY(r.done("purchase_orders"));
    return view;
}

// One row shape serves both the payments of an order and those of a supplier; `of` picks the
// statement and thereby what `id` means.
Result<std::vector<SupplierPaymentRow>> load_supplier_payment_rows(db::Db& db, PaymentsOf of, std::int64_t id) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(of == PaymentsOf::order ? kPaymentsOfOrder : kPaymentsOfSupplier));
    s.bind(1, id);
    std::vector<SupplierPaymentRow> rows;
    while (TRY(s.step())) {
        db::RowReader r(s);
        // The braces matter: in a braced list the reads run from left to right, as the columns
        // need, whereas the arguments of an ordinary call may be evaluated in any order.
        rows.push_back({r.integer(), r.text(), r.integer(), r.text(), r.text(), r.text(), r.opt_text()});
        TRY(r.done("supplier_payments"));
    }
    return rows;
}

// Gives 0 when the order does not exist, so it cannot be used to test for one. A deleted order
// still gets its amount.
Result<std::int64_t> po_payable(db::Db& db, std::int64_t po_id) {
    TDM_REQUIRES_LOCK(db);
    return TRY(db.query_int(kPayable, po_id)).value_or(0);
}

// Builds one FROM and WHERE text for both the count and the page, so the total always speaks of
// the same orders as the rows. Values go in as bound parameters and never into the SQL text.
Result<Page<PoRow>> list_po_rows(db::Db& db, const PoListQuery& query) {
    TDM_REQUIRES_LOCK(db);
    // A condition that is true for every row lets each filter begin with AND, whether or not
    // another came before it.
    std::string where = "1 = 1";
    int params = 0;
    // Each condition names its parameter by position, so the two statements bind the same list.
    auto next = [&] { return "?" + std::to_string(++params); };
    if (!query.includeDeleted) where += " AND po.deleted_at IS NULL";
    // The filters from here on take their numbers in the order in which bind_filters() binds them;
    // a new filter must go into the same place in both.
    if (query.supplierId) where += " AND po.supplier_id = " + next();
    if (query.status) where += " AND po.status = " + next();
    // An order is dated by its receipt once it has one and by its order date until then. One
    // ordered in March and received in April is found under April only.
    if (query.dateFrom) where += " AND COALESCE(po.received_date, po.order_date) >= " + next();
    if (query.dateTo) where += " AND COALESCE(po.received_date, po.order_date) <= " + next();
    if (query.qPattern) {
        // One number is taken and used three times, so the pattern is bound once. The backslash is
        // the escape sign, which the caller's pattern has to follow.
        const std::string p = next();
        where += " AND (po.po_no LIKE " + p + " ESCAPE '\\' OR po.supplier_invoice_no LIKE " + p +
                 " ESCAPE '\\' OR s.company_name LIKE " + p + " ESCAPE '\\')";
    }
    const std::string from = "FROM purchase_orders po LEFT JOIN suppliers s ON s.id = po.supplier_id WHERE " + where;
    auto bind_filters = [&](db::Stmt& s) {
        int i = 0;
        if (query.supplierId) s.bind(++i, *query.supplierId);
        if (query.status) s.bind(++i, *query.status);
        if (query.dateFrom) s.bind(++i, *query.dateFrom);
        if (query.dateTo) s.bind(++i, *query.dateTo);
        if (query.qPattern) s.bind(++i, *query.qPattern);
    };
    Page<PoRow> page;
    {
        auto count = TRY(db.prepare("SELECT COUNT(*) " + from));
        bind_filters(count);
        if (TRY(count.step())) {
            db::RowReader r(count);
            page.total = r.integer();
            TRY(r.done("purchase order count"));
        }
    }
    // Numbered only after the count statement is built, because that one has no limit or offset to
    // bind.
    const std::string limit = next();
    const std::string offset = next();
    auto rows = TRY(
        db.prepare(with_payable("SELECT po.id, po.po_no, po.status, s.company_name, po.supplier_invoice_no, "
                                "po.order_date, po.received_date, "
                                "(SELECT COUNT(*) FROM purchase_order_items i WHERE i.po_id = po.id), po.total_paisa, ",
                                ", po.paid_paisa, po.deleted_at IS NOT NULL " + from + " ORDER BY po.id DESC LIMIT " +
                                    limit + " OFFSET " + offset)));
    bind_filters(rows);
    // The limit and offset are the last two numbers given out. With supplier and status set, the
    // filters are ?1 and ?2, params ends at 4, and these two bind ?3 and ?4.
    rows.bind(params - 1, query.limit);
    rows.bind(params, query.offset);
    while (TRY(rows.step())) {
        db::RowReader r(rows);
        page.rows.push_back({r.integer(), r.text(), r.text(), r.opt_text(), r.text(), r.text(), r.opt_text(),
                             r.integer(), r.integer(), r.integer(), r.integer(), r.flag()});
        TRY(r.done("purchase_orders"));
    }
    return page;
}

// Empty for a missing order and for a deleted one alike, so the caller cannot tell the two apart
// here.
Result<std::optional<PoEditState>> po_edit_state(db::Db& db, std::int64_t po_id) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kEditState));
    s.bind(1, po_id);
    if (!TRY(s.step())) return std::optional<PoEditState>();
    db::RowReader r(s);
    PoEditState state{r.text(), r.integer()};
    TRY(r.done("purchase order state"));
    return std::optional<PoEditState>(std::move(state));
}

// The supplier may be null in the result, while the warehouse is read as always present.
Result<std::optional<PoHead>> live_po_head(db::Db& db, std::int64_t po_id) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kLiveHead));
    s.bind(1, po_id);
    if (!TRY(s.step())) return std::optional<PoHead>();
    db::RowReader r(s);
    PoHead head{r.text(), r.integer(), r.opt_integer()};
    TRY(r.done("purchase_orders"));
    return std::optional<PoHead>(std::move(head));
}

// The order date is given apart from the header row because it is set only here; update_po() takes
// the same header row and leaves the date alone.
Result<std::int64_t> insert_po(db::Db& db, const std::string& uuid, const std::string& po_no, std::int64_t seq,
                               const PoHeaderRow& r, const std::string& order_date, std::int64_t user_id,
                               const std::string& now) {
    TDM_REQUIRES_LOCK(db);
    TRY(db.run(kInsertPo, uuid, po_no, seq, r.supplierId, r.warehouseId, r.supplierInvoiceNo, r.status, order_date,
               r.subtotalPaisa, r.discountPaisa, r.otherChargesPaisa, r.totalPaisa, r.notes, now, user_id));
    // Read right after the insert, since another insert on this connection would replace the id.
    return db.last_insert_id();
}

Result<void> update_po(db::Db& db, std::int64_t po_id, const PoHeaderRow& r, std::int64_t user_id,
                       const std::string& now) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kUpdatePo, po_id, r.supplierId, r.warehouseId, r.supplierInvoiceNo, r.status, r.subtotalPaisa,
                  r.discountPaisa, r.otherChargesPaisa, r.totalPaisa, r.notes, now, user_id);
}

// Both values are written as given, so passing two nulls removes the image. They should be set or
// cleared together, as load_po_view() shows an image only when it has both.
Result<void> set_po_bill_image(db::Db& db, std::int64_t po_id, const std::optional<db::Blob>& bytes,
                               const std::optional<std::string>& media_type) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kSetBillImage, po_id, bytes, media_type);
}

// The rows are really removed, together with the received quantities and old prices kept on them,
// and lines inserted afterwards get rows of their own. The caller has to make sure through
// po_edit_state() that nothing has been received.
Result<void> delete_po_items(db::Db& db, std::int64_t po_id) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kDeleteItems, po_id);
}

// Received quantity and old prices are not among the columns written, as they belong to the
// receiving steps.
Result<void> insert_po_item(db::Db& db, std::int64_t po_id, const PoItemRow& r, const std::string& now) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kInsertItem, new_ulid_at(now), po_id, r.variantId, r.unitId, r.qtyOrderedMilli, r.pricePaisa,
                  r.retailPricePaisa, r.discountedPricePaisa, r.updatePrices, r.batchNo, r.mfgDate, r.expiryDate,
                  r.factorMilli, r.lineNo);
}

// The ids come by line number, so a caller that has just inserted numbered lines can match them up
// with its own list.
Result<std::vector<std::int64_t>> po_item_ids(db::Db& db, std::int64_t po_id) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kItemIds));
    s.bind(1, po_id);
    std::vector<std::int64_t> ids;
    while (TRY(s.step())) {
        db::RowReader r(s);
        ids.push_back(r.integer());
        TRY(r.done("purchase_order_items"));
    }
    return ids;
}

// Changes the status and the update marks only; lines, payments and stock are not touched, and the
// present status is not checked.
Result<void> set_po_cancelled(db::Db& db, std::int64_t po_id, std::int64_t user_id, const std::string& now) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kCancel, po_id, now, user_id);
}

// Takes the new total paid, not an amount to add, so the caller has to work it out from the
// payments first.
Result<void> set_po_paid(db::Db& db, std::int64_t po_id, std::int64_t paid_paisa) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kSetPaid, po_id, paid_paisa);
}

// Marks the order's live payments and then the order itself with the same time, user and reason.
// Both need one transaction, or a failure between them would leave a live order without its
// payments. The lines and the stored paid amount stay as they were.
Result<void> soft_delete_po(db::Db& db, std::int64_t po_id, std::int64_t user_id, const std::string& reason,
                            const std::string& now) {
    TDM_REQUIRES_LOCK(db);
    TRY(db.run(kDeletePayments, po_id, now, user_id, reason));
    return db.run(kDeletePo, po_id, now, user_id, reason);
}

// Empty when the line does not exist or is not on this order, which stops a receipt from landing
// on a different order's line.
Result<std::optional<ReceiptItem>> receipt_item(db::Db& db, std::int64_t item_id, std::int64_t po_id) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kReceiptItem));
    s.bind_all(item_id, po_id);
    if (!TRY(s.step())) return std::optional<ReceiptItem>();
    db::RowReader r(s);
    ReceiptItem item{r.integer(),     r.integer(),     r.integer(), r.integer(),    r.integer(),
                     r.opt_integer(), r.opt_integer(), r.flag(),    r.opt_integer()};
    TRY(r.done("purchase_order_items"));
    return std::optional<ReceiptItem>(item);
}

// Stores the cost and retail price from before the receipt, so it has to be called before the
// variant's prices change. receipt_item() gives the stored cost back, and null there means no
// snapshot has been taken.
Result<void> set_item_snapshot(db::Db& db, std::int64_t item_id, std::int64_t old_cost, std::int64_t old_retail) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kSnapshot, item_id, old_cost, old_retail);
}

// Looks only at the batch numbers now stored on the order's other lines, so when several lines are
// received together each must be stored before the next is checked.
Result<bool> batch_taken_on_order(db::Db& db, std::int64_t po_id, std::int64_t item_id, const std::string& batch_no) {
    TDM_REQUIRES_LOCK(db);
    return TRY(db.query_int(kBatchTaken, po_id, item_id, batch_no)).value_or(0) != 0;
}

Result<void> add_item_receipt(db::Db& db, std::int64_t item_id, std::int64_t qty_milli, const std::string& batch_no,
                              const std::optional<std::string>& expiry_date,
                              const std::optional<std::string>& mfg_date) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kAddReceipt, item_id, qty_milli, batch_no, expiry_date, mfg_date);
}

// The two counts overlap. A line with 2000 of 5000 received adds to both, a full one only to
// started and an untouched one only to outstanding; no outstanding lines means that the order is
// complete.
Result<ReceiptCounts> receipt_counts(db::Db& db, std::int64_t po_id) {
    TDM_REQUIRES_LOCK(db);
    ReceiptCounts c;
    c.outstanding = TRY(db.query_int(kOutstanding, po_id)).value_or(0);
    c.started = TRY(db.query_int(kStarted, po_id)).value_or(0);
    return c;
}

// The status is stored as passed, so the caller has to derive it from receipt_counts() after the
// last line is added.
Result<void> set_po_receipt(db::Db& db, std::int64_t po_id, const std::string& status, const std::string& business_date,
                            std::int64_t user_id, const std::string& now) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kSetReceipt, po_id, status, business_date, now, user_id);
}

// There are three answers: empty for an unknown unit, otherwise whether its flag is non-zero.
// Testing only the outer optional would take every known unit as fractional.
Result<std::optional<bool>> unit_is_fractional(db::Db& db, std::int64_t unit_id) {
    TDM_REQUIRES_LOCK(db);
    auto v = TRY(db.query_int(kUnitFractional, unit_id));
    if (!v) return std::optional<bool>();
    return std::optional<bool>(*v != 0);
}

Result<VariantPrices> variant_prices(db::Db& db, std::int64_t variant_id) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kVariantPrices));
    s.bind(1, variant_id);
    // A missing variant is an error here and not an empty result, because an order line refers to
    // it and its row has to exist.
    if (!TRY(s.step())) return AppError::database("variant row missing");
    db::RowReader r(s);
    VariantPrices prices{r.integer(), r.integer(), r.opt_integer()};
    TRY(r.done("product_variants"));
    return prices;
}

Result<void> set_variant_retail(db::Db& db, std::int64_t variant_id, std::int64_t retail_paisa,
                                const std::string& now) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kSetRetail, variant_id, retail_paisa, now);
}

// Null is a real value here and takes the discounted price away, unlike the retail price, which
// must be a number.
Result<void> set_variant_discounted(db::Db& db, std::int64_t variant_id, std::optional<std::int64_t> discounted_paisa,
                                    const std::string& now) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kSetDiscounted, variant_id, discounted_paisa, now);
}

// Either price may be null, so a discounted price that appears or is taken away can be recorded as
// well as one that changes. It does not touch the variant, so it has to go along with the call
// that sets the price.
Result<void> insert_purchase_price_history(db::Db& db, std::int64_t variant_id, std::string_view field,
                                           std::optional<std::int64_t> old_paisa, std::optional<std::int64_t> new_paisa,
                                           std::int64_t po_id, const std::string& now, std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kPriceHistory, new_ulid_at(now), variant_id, field, old_paisa, new_paisa, po_id, now, user_id);
}

// The hit comes back whatever its status, so a serial that is known but no longer in stock is
// still found and the caller has to look at the status.
Result<std::optional<SerialHit>> find_serial(db::Db& db, std::int64_t variant_id, const std::string& serial_key) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kFindSerial));
    s.bind_all(variant_id, serial_key);
    if (!TRY(s.step())) return std::optional<SerialHit>();
    db::RowReader r(s);
    SerialHit hit{r.integer(), r.text()};
    TRY(r.done("serials"));
    return std::optional<SerialHit>(std::move(hit));
}

// The new serial is in stock from the start and tied to the order line. That tie is how the order
// view lists it and how po_serials_moved() finds it later. The text is stored as given beside its
// key, which find_serial() searches by.
Result<std::int64_t> insert_serial(db::Db& db, std::int64_t variant_id, const std::string& serial,
                                   const std::string& serial_key, std::int64_t warehouse_id, std::int64_t item_id,
                                   const std::string& now) {
    TDM_REQUIRES_LOCK(db);
    TRY(db.run(kInsertSerial, new_ulid_at(now), variant_id, serial, serial_key, warehouse_id, item_id, now));
    return db.last_insert_id();
}

// To be asked before a receipt is undone, as a serial that was sold or transferred can no longer
// be taken back with its order.
Result<bool> po_serials_moved(db::Db& db, std::int64_t po_id) {
    TDM_REQUIRES_LOCK(db);
    return TRY(db.query_int(kSerialsMoved, po_id)).value_or(0) != 0;
}

}  // namespace tdm::repo
