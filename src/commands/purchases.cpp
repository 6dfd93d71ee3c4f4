#include "commands/purchases.h"

#include <algorithm>

#include "commands/write.h"
#include "core/text_checks.h"
#include "services/access/clock_guard.h"
#include "services/business_day.h"
#include "services/modules.h"
#include "services/purchasing/order_removal.h"
#include "services/purchasing/orders.h"
#include "services/purchasing/supplier_paying.h"
#include "util/text.h"

namespace tdm::commands::purchases {

namespace {

constexpr std::int64_t kDefaultPage = 100;
constexpr std::int64_t kLargestPage = 500;

// The order, its header checks and lines, as saving and direct stock-in both need them.
struct CheckedOrder {
    std::vector<purchasing::PoLineInput> lines;
    std::int64_t warehouseId = 0;
};

Result<CheckedOrder> check_order(db::Db& db, const purchasing::PoInput& input) {
    TRY(purchasing::require_supplier(db, input.supplierId));
    CheckedOrder order;
    order.lines = TRY(purchasing::check_po_lines(db, input.lines));
    const std::int64_t subtotal = TRY(purchasing::po_subtotal(order.lines));
    TRY(purchasing::check_charges(subtotal, input.discountPaisa, input.otherChargesPaisa));
    order.warehouseId = TRY(purchasing::require_active_warehouse(db, input.warehouseId));
    return order;
}

purchasing::PaymentStamp payment_stamp(const WriteScope& w) { return {w.now, w.at, w.user_id.value_or(0)}; }

std::vector<purchasing::ReceiveLine> full_receipt(const std::vector<purchasing::PoLineInput>& lines,
                                                  const std::vector<std::int64_t>& item_ids) {
    std::vector<purchasing::ReceiveLine> out;
    for (std::size_t i = 0; i < lines.size() && i < item_ids.size(); ++i) {
        const auto& l = lines[i];
        out.push_back({item_ids[i], l.qtyMilli, l.batchNo, l.mfgDate, l.expiryDate, l.serials});
    }
    return out;
}

Result<std::string> open_business_date(WriteScope& w) {
    std::string day = TRY(business_date(w.db, w.now));
    TRY(access::ensure_day_open(w.db, day));
    return day;
}

Result<repo::PoListQuery> list_query(const repo::PoFilter& f) {
    repo::PoListQuery q;
    q.includeDeleted = f.includeDeleted;
    q.supplierId = f.supplierId;
    q.status = f.status;
    q.dateFrom = TRY(purchasing::clean_optional_date(f.dateFrom));
    q.dateTo = TRY(purchasing::clean_optional_date(f.dateTo));
    if (!text::trim(f.q).empty()) q.qPattern = escape_like(f.q);
    q.limit = f.limit ? std::clamp<std::int64_t>(*f.limit, 1, kLargestPage) : kDefaultPage;
    q.offset = f.offset && *f.offset > 0 ? *f.offset : 0;
    return q;
}

}  // namespace

Result<repo::PoView> save_purchase_order(AppState& state, const Caller& caller, std::optional<std::int64_t> id,
                                         purchasing::PoInput input, bool ordered) {
    return run_write(state, caller, Module::purchase_orders, [&](WriteScope& w) -> Result<repo::PoView> {
        if (!input.supplierId) return AppError::validation("errors.supplierRequired");
        const auto order = TRY(check_order(w.db, input));
        const std::string status = ordered ? "ordered" : "draft";
        std::int64_t po_id = 0;
        if (id) {
            TRY(purchasing::require_po_editable(w.db, *id));
            TRY(purchasing::update_purchase_order(w.db, *id, input, order.lines, status, order.warehouseId,
                                                  caller.user.id, w.at));
            po_id = *id;
        } else {
            const std::string day = TRY(business_date(w.db, w.now));
            po_id = TRY(purchasing::insert_purchase_order(
                w.db, input, order.lines, {status, order.warehouseId, day, caller.user.id, w.at}));
        }
        TRY(purchasing::replace_po_items(w.db, po_id, order.lines, w.at));
        TRY(purchasing::save_bill_image(w.db, po_id, input.billImage));
        auto view = TRY(repo::load_po_view(w.db, po_id));
        TRY(w.audit({"save", "purchase_order", po_id, std::nullopt,
                     Json{{"poNo", view.poNo}, {"status", view.status}, {"totalPaisa", view.totalPaisa}},
                     std::nullopt}));
        return view;
    });
}

Result<repo::PoView> get_purchase_order(AppState& state, std::int64_t id) {
    auto conn = state.lock_db();
    return repo::load_po_view(*conn, id);
}

Result<Page<repo::PoRow>> list_purchase_orders(AppState& state, repo::PoFilter filter) {
    auto conn = state.lock_db();
    const auto query = TRY(list_query(filter));
    return repo::list_po_rows(*conn, query);
}

Result<repo::PoView> receive_purchase_order(AppState& state, const Caller& caller, std::int64_t id,
                                            ReceiveInput input) {
    return run_write(state, caller, Module::purchase_orders, [&](WriteScope& w) -> Result<repo::PoView> {
        const auto head = TRY(purchasing::require_po_receivable(w.db, id));
        const std::string day = TRY(open_business_date(w));
        TRY(purchasing::receive_goods(w.db, {id, head.warehouseId, caller.user.id, w.at, day}, input.lines,
                                      input.close));
        TRY(purchasing::settle_order_payment(w.db, id, head.supplierId, input.pay, day, payment_stamp(w)));
        auto view = TRY(repo::load_po_view(w.db, id));
        TRY(w.audit({"receive", "purchase_order", id, std::nullopt,
                     Json{{"payablePaisa", view.payablePaisa}, {"status", view.status}}, std::nullopt}));
        return view;
    });
}

Result<repo::PoView> stock_in(AppState& state, const Caller& caller, purchasing::PoInput input, ledger::PayNow pay) {
    return run_write(state, caller, [&](WriteScope& w) -> Result<repo::PoView> {
        const auto order = TRY(check_order(w.db, input));
        const std::string day = TRY(open_business_date(w));
        const std::int64_t po_id = TRY(purchasing::insert_purchase_order(
            w.db, input, order.lines, {"ordered", order.warehouseId, day, caller.user.id, w.at}));
        TRY(purchasing::replace_po_items(w.db, po_id, order.lines, w.at));
        TRY(purchasing::save_bill_image(w.db, po_id, input.billImage));
        const auto item_ids = TRY(repo::po_item_ids(w.db, po_id));
        TRY(purchasing::receive_goods(w.db, {po_id, order.warehouseId, caller.user.id, w.at, day},
                                      full_receipt(order.lines, item_ids), true));
        TRY(purchasing::settle_order_payment(w.db, po_id, input.supplierId, pay, day, payment_stamp(w)));
        auto view = TRY(repo::load_po_view(w.db, po_id));
        TRY(w.audit({"stock_in", "purchase_order", po_id, std::nullopt,
                     Json{{"lines", static_cast<std::int64_t>(view.items.size())},
                          {"paidPaisa", view.paidPaisa},
                          {"payablePaisa", view.payablePaisa},
                          {"poNo", view.poNo}},
                     std::nullopt}));
        return view;
    });
}

Result<repo::PoView> cancel_purchase_order(AppState& state, const Caller& caller, std::int64_t id,
                                           std::string reason) {
    const std::string why = TRY(require_reason(reason));
    return run_write(state, caller, [&](WriteScope& w) -> Result<repo::PoView> {
        const auto before = TRY(purchasing::cancel_purchase_order(w.db, id, {w.now, w.at, caller.user.id}));
        TRY(w.audit({"cancel", "purchase_order", id, Json(before.status), std::nullopt, why}));
        return repo::load_po_view(w.db, id);
    });
}

Result<wire::Unit> delete_purchase(AppState& state, const Caller& caller, std::int64_t id, std::string reason) {
    const std::string why = TRY(require_reason(reason));
    return run_write(state, caller, [&](WriteScope& w) -> Result<wire::Unit> {
        const auto view = TRY(purchasing::delete_purchase_order(w.db, id, why, {w.now, w.at, caller.user.id}));
        TRY(w.audit({"delete", "purchase_order", id,
                     Json{{"payablePaisa", view.payablePaisa}, {"poNo", view.poNo}}, std::nullopt, why}));
        return wire::Unit{};
    });
}

Result<ledger::SupplierLedger> supplier_ledger(AppState& state, std::int64_t supplierId) {
    auto conn = state.lock_db();
    return ledger::load_supplier_ledger(*conn, supplierId);
}

Result<ledger::SupplierLedger> pay_supplier(AppState& state, const Caller& caller, SupplierPaymentInput input) {
    return run_write(state, caller, [&](WriteScope& w) -> Result<ledger::SupplierLedger> {
        const std::int64_t payment_id = TRY(purchasing::pay_supplier(
            w.db, {input.supplierId, input.poId, input.pay, input.note}, {w.now, w.at, caller.user.id}));
        TRY(w.audit({"pay", "supplier", input.supplierId, std::nullopt,
                     Json{{"amountPaisa", input.pay.amountPaisa}, {"paymentId", payment_id}}, std::nullopt}));
        return ledger::load_supplier_ledger(w.db, input.supplierId);
    });
}

Result<ledger::SupplierLedger> delete_supplier_payment(AppState& state, const Caller& caller, std::int64_t id,
                                                       std::string reason) {
    const std::string why = TRY(require_reason(reason));
    return run_write(state, caller, [&](WriteScope& w) -> Result<ledger::SupplierLedger> {
        const auto payment =
            TRY(purchasing::delete_supplier_payment(w.db, id, why, {w.now, w.at, caller.user.id}));
        TRY(w.audit({"delete_payment", "supplier", payment.supplierId,
                     Json{{"amountPaisa", payment.amountPaisa}, {"paymentId", id}}, std::nullopt, why}));
        return ledger::load_supplier_ledger(w.db, payment.supplierId);
    });
}

Result<repo::SupplierReturnView> return_to_supplier(AppState& state, const Caller& caller,
                                                    purchasing::SupplierReturnInput input) {
    const std::string why = TRY(require_reason(input.reason));
    return run_write(state, caller, [&](WriteScope& w) -> Result<repo::SupplierReturnView> {
        const std::string day = TRY(business_date(w.db, w.now));
        const std::int64_t note_id =
            TRY(purchasing::book_supplier_return(w.db, input, {why, caller.user.id, w.at, day}));
        auto view = TRY(repo::load_supplier_return_view(w.db, note_id));
        TRY(w.audit({"return", "supplier", input.supplierId, std::nullopt,
                     Json{{"returnNo", view.returnNo}, {"totalPaisa", view.totalPaisa}}, why}));
        return view;
    });
}

}  // namespace tdm::commands::purchases
