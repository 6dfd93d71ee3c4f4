/*
 * Records and deletes supplier payments and keeps the amounts that depend on them current. Each
 * function changes the payment row first and then calls the ledger to refresh, so the refresh sees
 * the change. pay_supplier and delete_supplier_payment also require an open business day and write
 * an audit entry; settle_order_payment does neither itself.
 */
#include "services/purchasing/supplier_paying.h"

#include "db/contracts.h"
#include "services/access/clock_guard.h"
#include "services/audit.h"
#include "services/business_day.h"
#include "services/purchasing/orders.h"

namespace tdm::purchasing {

Result<void> settle_order_payment(db::Db& db, std::int64_t po_id, std::optional<std::int64_t> supplier_id,
                                  const ledger::PayNow& pay, const std::string& business_date,
                                  const PaymentStamp& stamp) {
    TDM_REQUIRES_WRITE_TX(db);
    // An order without a supplier is accepted as long as nothing is paid on it.
    if (pay.amountPaisa > 0) {
        if (!supplier_id) return AppError::validation("errors.paymentNeedsSupplier");
        TRY(ledger::record_supplier_payment(db, pay, {*supplier_id, po_id, "", business_date, stamp.userId, stamp.at}));
    }
    // Runs even when no payment was recorded, so the order's paid amount is refreshed in both
    // cases.
    return ledger::update_po_paid(db, po_id, stamp.at);
}

Result<std::int64_t> pay_supplier(db::Db& db, const SupplierPayment& payment, const PaymentStamp& stamp) {
    TDM_REQUIRES_WRITE_TX(db);
    TRY(require_supplier(db, payment.supplierId));
    // The order is optional, but a given one must be live and belong to this same supplier.
    if (payment.poId && !TRY(repo::live_po_of_supplier(db, *payment.poId, payment.supplierId))) {
        return AppError::validation("errors.poGone");
    }
    const std::string day = TRY(business_date(db, stamp.now));
    TRY(access::ensure_day_open(db, day));
    const std::int64_t payment_id = TRY(
        ledger::record_supplier_payment(db, payment.pay,
                                        {payment.supplierId, payment.poId, payment.note, day, stamp.userId, stamp.at}));
    TRY(ledger::supplier_payment_changed(db, payment.supplierId, payment.poId, stamp.at));
    TRY(audit::write_audit(db, stamp.at, stamp.userId,
                           {"pay", "supplier", payment.supplierId, std::nullopt,
                            Json{{"amountPaisa", payment.pay.amountPaisa}, {"paymentId", payment_id}}, std::nullopt}));
    return payment_id;
}

Result<repo::LiveSupplierPayment> delete_supplier_payment(db::Db& db, std::int64_t payment_id,
                                                          const std::string& reason, const PaymentStamp& stamp) {
    TDM_REQUIRES_WRITE_TX(db);
    // The row is read before deletion because its day, supplier, order and amount drive the steps
    // below.
    const auto payment = TRY(repo::live_supplier_payment(db, payment_id));
    if (!payment) return AppError::not_found();
    // The day tested is the payment's own, not today's.
    TRY(access::ensure_day_open(db, payment->businessDate));
    TRY(repo::soft_delete_supplier_payment(db, payment_id, stamp.userId, reason, stamp.at));
    TRY(ledger::supplier_payment_changed(db, payment->supplierId, payment->poId, stamp.at));
    // The amount goes in the entry's earlier state here, while pay_supplier puts it in the later
    // one.
    TRY(audit::write_audit(db, stamp.at, stamp.userId,
                           {"delete_payment", "supplier", payment->supplierId,
                            Json{{"amountPaisa", payment->amountPaisa}, {"paymentId", payment_id}}, std::nullopt,
                            reason}));
    return *payment;
}

}  // namespace tdm::purchasing
