// The purchase-order store: orders, their items, the order view and list, and the serials and
// prices receiving writes. SQL in, records out; the rules live in services/purchasing.
//
// What an order owes is one SQL expression (kPoPayableExpr) over an order aliased `po`; the view,
// the list, the paid-amount refresh and the supplier's balance and ledger embed the same text so
// they can never disagree.
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/page.h"
#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// Only received goods owe: per line received quantity x price rounded on its own; charges and
// discount only once the order is fully received; deleted orders owe nothing.
inline constexpr std::string_view kPoPayableExpr =
    "(CASE WHEN po.status IN ('partial', 'received') AND po.deleted_at IS NULL THEN "
    "(SELECT COALESCE(SUM((i.qty_received_milli * i.purchase_price_paisa + 500) / 1000), 0) "
    "FROM purchase_order_items i WHERE i.po_id = po.id) "
    "+ CASE WHEN po.status = 'received' THEN po.other_charges_paisa - po.discount_paisa ELSE 0 END "
    "ELSE 0 END)";

struct SupplierPaymentRow {
    std::int64_t id = 0;
    std::string businessDate;
    std::int64_t amountPaisa = 0;
    std::string paymentType;
    std::string reference;
    std::string note;
    std::optional<std::string> poNo;
};
TDM_RECORD(SupplierPaymentRow, id, businessDate, amountPaisa, paymentType, reference, note, poNo)

struct PoItemView {
    std::int64_t id = 0;
    std::int64_t lineNo = 0;
    std::int64_t variantId = 0;
    std::int64_t productId = 0;
    std::string name;
    std::string code;
    std::optional<std::int64_t> unitId;
    std::optional<std::string> unitCode;
    std::optional<std::string> baseUnitCode;
    std::int64_t factorMilli = 1000;
    std::int64_t qtyOrderedMilli = 0;
    std::int64_t qtyReceivedMilli = 0;
    std::int64_t pricePaisa = 0;
    std::optional<std::int64_t> retailPricePaisa;
    std::optional<std::int64_t> discountedPricePaisa;
    std::optional<std::int64_t> oldCostPaisa;
    std::optional<std::int64_t> oldRetailPaisa;
    bool updatePrices = true;
    std::string batchNo;
    std::optional<std::string> mfgDate;
    std::optional<std::string> expiryDate;
    bool hasBatches = false;
    bool isSerialized = false;
    std::int64_t lineTotalPaisa = 0;
    std::vector<std::string> serials;
};
TDM_RECORD(PoItemView, id, lineNo, variantId, productId, name, code, unitId, unitCode, baseUnitCode, factorMilli,
           qtyOrderedMilli, qtyReceivedMilli, pricePaisa, retailPricePaisa, discountedPricePaisa, oldCostPaisa,
           oldRetailPaisa, updatePrices, batchNo, mfgDate, expiryDate, hasBatches, isSerialized, lineTotalPaisa,
           serials)

struct PoView {
    std::int64_t id = 0;
    std::string poNo;
    std::string status;
    std::optional<std::int64_t> supplierId;
    std::optional<std::string> supplierName;
    std::int64_t warehouseId = 0;
    std::string warehouseName;
    std::string supplierInvoiceNo;
    std::string orderDate;
    std::optional<std::string> receivedDate;
    std::int64_t subtotalPaisa = 0;
    std::int64_t discountPaisa = 0;
    std::int64_t otherChargesPaisa = 0;
    std::int64_t totalPaisa = 0;
    std::int64_t payablePaisa = 0;
    std::int64_t paidPaisa = 0;
    std::string notes;
    std::optional<std::string> billImageDataUrl;
    std::vector<PoItemView> items;
    std::vector<SupplierPaymentRow> payments;
    std::optional<std::string> createdByName;
    std::optional<std::string> deletedAt;
    std::optional<std::string> deleteReason;
};
TDM_DOCS(PoView, "",
         {"payablePaisa", "What is owed for the goods received so far (charges and discount once received)."})
TDM_RECORD(PoView, id, poNo, status, supplierId, supplierName, warehouseId, warehouseName, supplierInvoiceNo, orderDate,
           receivedDate, subtotalPaisa, discountPaisa, otherChargesPaisa, totalPaisa, payablePaisa, paidPaisa, notes,
           billImageDataUrl, items, payments, createdByName, deletedAt, deleteReason)

struct PoFilter {
    std::string q;
    std::optional<std::int64_t> supplierId;
    std::optional<std::string> status;
    std::optional<std::string> dateFrom;
    std::optional<std::string> dateTo;
    bool includeDeleted = false;
    std::optional<std::int64_t> limit;
    std::optional<std::int64_t> offset;
};
TDM_DOCS(PoFilter, "", {"q", "PO number, supplier, supplier's bill number."})
TDM_RECORD(PoFilter, q, supplierId, status, dateFrom, dateTo, includeDeleted, limit, offset)

struct PoRow {
    std::int64_t id = 0;
    std::string poNo;
    std::string status;
    std::optional<std::string> supplierName;
    std::string supplierInvoiceNo;
    std::string orderDate;
    std::optional<std::string> receivedDate;
    std::int64_t items = 0;
    std::int64_t totalPaisa = 0;
    std::int64_t payablePaisa = 0;
    std::int64_t paidPaisa = 0;
    bool deleted = false;
};
TDM_RECORD(PoRow, id, poNo, status, supplierName, supplierInvoiceNo, orderDate, receivedDate, items, totalPaisa,
           payablePaisa, paidPaisa, deleted)

// ---- Reading orders

// The order, deleted or not, with every line and its live payments; NotFound for no such order.
Result<PoView> load_po_view(db::Db& db, std::int64_t po_id);

enum class PaymentsOf { order, supplier };
// Live payments of one order or one supplier, by business date then id.
Result<std::vector<SupplierPaymentRow>> load_supplier_payment_rows(db::Db& db, PaymentsOf of, std::int64_t id);

// The payable amount of one order (0 for no such order).
Result<std::int64_t> po_payable(db::Db& db, std::int64_t po_id);

// The list: `q_pattern` is an escaped contains-pattern or none; the dates are canonical.
struct PoListQuery {
    std::optional<std::string> qPattern;
    std::optional<std::int64_t> supplierId;
    std::optional<std::string> status;
    std::optional<std::string> dateFrom;
    std::optional<std::string> dateTo;
    bool includeDeleted = false;
    std::int64_t limit = 100;
    std::int64_t offset = 0;
};
Result<Page<PoRow>> list_po_rows(db::Db& db, const PoListQuery& query);

// Status and received sum of a live order; none when it is missing or deleted.
struct PoEditState {
    std::string status;
    std::int64_t receivedMilli = 0;
};
Result<std::optional<PoEditState>> po_edit_state(db::Db& db, std::int64_t po_id);

// The live order as receiving needs it; none when it is missing or deleted.
struct PoHead {
    std::string status;
    std::int64_t warehouseId = 0;
    std::optional<std::int64_t> supplierId;
};
Result<std::optional<PoHead>> live_po_head(db::Db& db, std::int64_t po_id);

// ---- Writing orders

struct PoHeaderRow {
    std::optional<std::int64_t> supplierId;
    std::int64_t warehouseId = 0;
    std::string supplierInvoiceNo;
    std::string status;
    std::int64_t subtotalPaisa = 0;
    std::int64_t discountPaisa = 0;
    std::int64_t otherChargesPaisa = 0;
    std::int64_t totalPaisa = 0;
    std::string notes;
};
Result<std::int64_t> insert_po(db::Db& db, const std::string& uuid, const std::string& po_no, std::int64_t seq,
                               const PoHeaderRow& row, const std::string& order_date, std::int64_t user_id,
                               const std::string& now);
Result<void> update_po(db::Db& db, std::int64_t po_id, const PoHeaderRow& row, std::int64_t user_id,
                       const std::string& now);
// Bytes and media type, or none for both.
Result<void> set_po_bill_image(db::Db& db, std::int64_t po_id, const std::optional<db::Blob>& bytes,
                               const std::optional<std::string>& media_type);

struct PoItemRow {
    std::int64_t variantId = 0;
    std::optional<std::int64_t> unitId;
    std::int64_t qtyOrderedMilli = 0;
    std::int64_t pricePaisa = 0;
    std::optional<std::int64_t> retailPricePaisa;
    std::optional<std::int64_t> discountedPricePaisa;
    bool updatePrices = true;
    std::string batchNo;
    std::optional<std::string> mfgDate;
    std::optional<std::string> expiryDate;
    std::int64_t factorMilli = 1000;
    std::int64_t lineNo = 0;
};
Result<void> delete_po_items(db::Db& db, std::int64_t po_id);
Result<void> insert_po_item(db::Db& db, std::int64_t po_id, const PoItemRow& row, const std::string& now);
// Item ids in line order.
Result<std::vector<std::int64_t>> po_item_ids(db::Db& db, std::int64_t po_id);

Result<void> set_po_cancelled(db::Db& db, std::int64_t po_id, std::int64_t user_id, const std::string& now);
Result<void> set_po_paid(db::Db& db, std::int64_t po_id, std::int64_t paid_paisa);
// Soft-deletes the order and its live payments.
Result<void> soft_delete_po(db::Db& db, std::int64_t po_id, std::int64_t user_id, const std::string& reason,
                            const std::string& now);

// ---- Receiving

struct ReceiptItem {
    std::int64_t variantId = 0;
    std::int64_t qtyOrderedMilli = 0;
    std::int64_t qtyReceivedMilli = 0;
    std::int64_t pricePaisa = 0;
    std::int64_t factorMilli = 1000;
    std::optional<std::int64_t> retailPricePaisa;
    std::optional<std::int64_t> discountedPricePaisa;
    bool updatePrices = false;
    std::optional<std::int64_t> oldCostPaisa;
};
// None when the item is not on that order.
Result<std::optional<ReceiptItem>> receipt_item(db::Db& db, std::int64_t item_id, std::int64_t po_id);
Result<void> set_item_snapshot(db::Db& db, std::int64_t item_id, std::int64_t old_cost, std::int64_t old_retail);
// Whether another item of the order already carries that variant and batch number.
Result<bool> batch_taken_on_order(db::Db& db, std::int64_t po_id, std::int64_t item_id, const std::string& batch_no);
Result<void> add_item_receipt(db::Db& db, std::int64_t item_id, std::int64_t qty_milli, const std::string& batch_no,
                              const std::optional<std::string>& expiry_date,
                              const std::optional<std::string>& mfg_date);
struct ReceiptCounts {
    std::int64_t outstanding = 0;
    std::int64_t started = 0;
};
Result<ReceiptCounts> receipt_counts(db::Db& db, std::int64_t po_id);
Result<void> set_po_receipt(db::Db& db, std::int64_t po_id, const std::string& status, const std::string& business_date,
                            std::int64_t user_id, const std::string& now);

// None when no unit has the id.
Result<std::optional<bool>> unit_is_fractional(db::Db& db, std::int64_t unit_id);

struct VariantPrices {
    std::int64_t costPaisa = 0;
    std::int64_t retailPaisa = 0;
    std::optional<std::int64_t> discountedPaisa;
};
Result<VariantPrices> variant_prices(db::Db& db, std::int64_t variant_id);
Result<void> set_variant_retail(db::Db& db, std::int64_t variant_id, std::int64_t retail_paisa, const std::string& now);
Result<void> set_variant_discounted(db::Db& db, std::int64_t variant_id, std::optional<std::int64_t> discounted_paisa,
                                    const std::string& now);
// One product_prices_history row with source "purchase_order".
Result<void> insert_purchase_price_history(db::Db& db, std::int64_t variant_id, std::string_view field,
                                           std::optional<std::int64_t> old_paisa, std::optional<std::int64_t> new_paisa,
                                           std::int64_t po_id, const std::string& now, std::int64_t user_id);

// ---- Serials brought in by orders

struct SerialHit {
    std::int64_t id = 0;
    std::string status;
};
Result<std::optional<SerialHit>> find_serial(db::Db& db, std::int64_t variant_id, const std::string& serial_key);
Result<std::int64_t> insert_serial(db::Db& db, std::int64_t variant_id, const std::string& serial,
                                   const std::string& serial_key, std::int64_t warehouse_id, std::int64_t item_id,
                                   const std::string& now);
// A serial of the order no longer in stock where the order put it.
Result<bool> po_serials_moved(db::Db& db, std::int64_t po_id);

}  // namespace tdm::repo
