/*
 * Takes a purchase order from form input to stored rows, received stock and payment. Saving and
 * direct stock-in share check_order and write_order_body; receiving starts from an order already
 * stored. Each path checks first, then writes the order or receives and pays as it needs, and last
 * reloads the view, so the audit entry and the answer show the stored result. A failed step
 * returns at once, which leaves undoing the earlier writes to the caller's transaction.
 */
#include "services/purchasing/order_saving.h"

#include <string>

#include "db/contracts.h"
#include "db/repo/purchasing/purchases.h"
#include "services/access/clock_guard.h"
#include "services/audit.h"
#include "services/business_day.h"
#include "services/purchasing/orders.h"
#include "services/stock/warehouse_checks.h"

namespace tdm::purchasing {

namespace {

// The order's checked lines and warehouse, as saving and direct stock-in both need them.
struct CheckedOrder {
    std::vector<PoLineInput> lines;
    std::int64_t warehouseId = 0;
};

Result<CheckedOrder> check_order(db::Db& db, const PoInput& input) {
    // An absent supplier passes here: save_order refuses it beforehand, while stock_in makes no
    // such test of its own.
    TRY(require_supplier(db, input.supplierId));
    CheckedOrder order;
    order.lines = TRY(check_po_lines(db, input.lines));
    // The discount and other charges are checked against the subtotal of the checked lines, so
    // this sum has to come first.
    const std::int64_t subtotal = TRY(po_subtotal(order.lines));
    TRY(check_charges(subtotal, input.discountPaisa, input.otherChargesPaisa));
    order.warehouseId = TRY(stock::active_warehouse_module_on(db, input.warehouseId));
    return order;
}

std::vector<ReceiveLine> full_receipt(const std::vector<PoLineInput>& lines,
                                      const std::vector<std::int64_t>& item_ids) {
    std::vector<ReceiveLine> out;
    // Lines and item ids are paired by position, so the ids must come in line order. The shorter
    // list sets the end, which keeps both indexes in range.
    for (std::size_t i = 0; i < lines.size() && i < item_ids.size(); ++i) {
        const auto& l = lines[i];
        out.push_back({item_ids[i], l.qtyMilli, l.batchNo, l.mfgDate, l.expiryDate, l.serials});
    }
    return out;
}

// Used where goods and money are booked; save_order takes the business date without asking here
// whether that day is open.
Result<std::string> open_business_date(db::Db& db, Instant now) {
    std::string day = TRY(business_date(db, now));
    TRY(access::ensure_day_open(db, day));
    return day;
}

// Writes the order's items and bill picture after its row.
Result<void> write_order_body(db::Db& db, std::int64_t po_id, const PoInput& input, const CheckedOrder& order,
                              const PaymentStamp& stamp) {
    TRY(replace_po_items(db, po_id, order.lines, stamp.at));
    return save_bill_image(db, po_id, input.billImage);
}

}  // namespace

Result<repo::PoView> save_order(db::Db& db, std::optional<std::int64_t> po_id, const PoInput& input, bool ordered,
                                const PaymentStamp& stamp) {
    TDM_REQUIRES_WRITE_TX(db);
    if (!input.supplierId) return AppError::validation("errors.supplierRequired");
    const auto order = TRY(check_order(db, input));
    const std::string status = ordered ? "ordered" : "draft";
    std::int64_t id = 0;
    if (po_id) {
        // Has to come before the rewrite, as update_purchase_order does not look at the order's
        // state itself. An edit draws no new number, so the business date is needed only for a new
        // order.
        TRY(require_po_editable(db, *po_id));
        TRY(update_purchase_order(db, *po_id, input, order.lines, status, order.warehouseId, stamp.userId, stamp.at));
        id = *po_id;
    } else {
        const std::string day = TRY(business_date(db, stamp.now));
        id = TRY(
            insert_purchase_order(db, input, order.lines, {status, order.warehouseId, day, stamp.userId, stamp.at}));
    }
    TRY(write_order_body(db, id, input, order, stamp));
    auto view = TRY(repo::load_po_view(db, id));
    TRY(audit::write_audit(db, stamp.at, stamp.userId,
                           {"save", "purchase_order", id, std::nullopt,
                            Json{{"poNo", view.poNo}, {"status", view.status}, {"totalPaisa", view.totalPaisa}},
                            std::nullopt}));
    return view;
}

Result<repo::PoView> receive_order(db::Db& db, std::int64_t po_id, const std::vector<ReceiveLine>& lines, bool close,
                                   const ledger::PayNow& pay, const PaymentStamp& stamp) {
    TDM_REQUIRES_WRITE_TX(db);
    // The head supplies the warehouse and the supplier, so goods and payment follow the stored
    // order and not the request.
    const auto head = TRY(require_po_receivable(db, po_id));
    const std::string day = TRY(open_business_date(db, stamp.now));
    TRY(receive_goods(db, {po_id, head.warehouseId, stamp.userId, stamp.at, day}, lines, close));
    TRY(settle_order_payment(db, po_id, head.supplierId, pay, day, stamp));
    auto view = TRY(repo::load_po_view(db, po_id));
    TRY(audit::write_audit(db, stamp.at, stamp.userId,
                           {"receive", "purchase_order", po_id, std::nullopt,
                            Json{{"payablePaisa", view.payablePaisa}, {"status", view.status}}, std::nullopt}));
    return view;
}

Result<repo::PoView> stock_in(db::Db& db, const PoInput& input, const ledger::PayNow& pay, const PaymentStamp& stamp) {
    TDM_REQUIRES_WRITE_TX(db);
    const auto order = TRY(check_order(db, input));
    const std::string day = TRY(open_business_date(db, stamp.now));
    // The order is stored as ordered first and its goods are received afterwards; its number,
    // receipt and payment share one business day.
    const std::int64_t po_id =
        TRY(insert_purchase_order(db, input, order.lines, {"ordered", order.warehouseId, day, stamp.userId, stamp.at}));
    TRY(write_order_body(db, po_id, input, order, stamp));
    const auto item_ids = TRY(repo::po_item_ids(db, po_id));
    // The last argument is the close flag that receive_order takes from its caller; here it is
    // fixed to true, since every line arrives in full.
    TRY(receive_goods(db, {po_id, order.warehouseId, stamp.userId, stamp.at, day}, full_receipt(order.lines, item_ids),
                      true));
    TRY(settle_order_payment(db, po_id, input.supplierId, pay, day, stamp));
    auto view = TRY(repo::load_po_view(db, po_id));
    TRY(audit::write_audit(db, stamp.at, stamp.userId,
                           {"stock_in", "purchase_order", po_id, std::nullopt,
                            Json{{"lines", static_cast<std::int64_t>(view.items.size())},
                                 {"paidPaisa", view.paidPaisa},
                                 {"payablePaisa", view.payablePaisa},
                                 {"poNo", view.poNo}},
                            std::nullopt}));
    return view;
}

}  // namespace tdm::purchasing
