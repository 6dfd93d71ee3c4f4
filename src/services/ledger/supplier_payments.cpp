/*
 * Stores payments to suppliers and recomputes the figures that depend on them.
 * record_supplier_payment only inserts the row; supplier_payment_changed, run after the row is
 * stored or taken back, refreshes the order through update_po_paid and then, where still needed,
 * the supplier. The figures are summed anew from stored rows, so running it before the change
 * would keep the old sums.
 */
#include "services/ledger/supplier_payments.h"

#include "core/entry_bounds.h"
#include "core/text_checks.h"
#include "db/contracts.h"
#include "db/repo/ledger/supplier_ledger.h"
#include "db/repo/purchasing/purchases.h"
#include "services/ledger/supplier_balance.h"

namespace tdm::ledger {

Result<std::int64_t> record_supplier_payment(db::Db& db, const PayNow& pay, const PaymentContext& context) {
    TDM_REQUIRES_WRITE_TX(db);
    if (pay.amountPaisa < 1) return AppError::validation("errors.paymentAmount");
    TRY(money::require_entry_amount(pay.amountPaisa));
    // The default cash type passes through the same usability check as a chosen one.
    const std::int64_t type_id = pay.paymentTypeId ? *pay.paymentTypeId : TRY(repo::supplier_cash_type_id(db));
    if (!TRY(repo::supplier_payment_type_usable(db, type_id))) return AppError::validation("errors.paymentType");
    repo::SupplierPaymentRecord row;
    row.supplierId = context.supplierId;
    row.poId = context.poId;
    row.businessDate = context.businessDate;
    row.amountPaisa = pay.amountPaisa;
    row.paymentTypeId = type_id;
    row.reference = TRY(require_max_len(pay.reference, text_limits::kPaymentReference));
    row.note = TRY(require_max_len(context.note, text_limits::kPaymentNote));
    return repo::insert_supplier_payment(db, row, context.userId, context.now);
}

Result<void> update_po_paid(db::Db& db, std::int64_t po_id, const std::string& now) {
    TDM_REQUIRES_WRITE_TX(db);
    const auto supplier = TRY(repo::po_supplier_id(db, po_id));
    // With no supplier there is no balance to refresh, so the function ends here: an order payable
    // at 12000 gets 12000 as paid.
    if (!supplier) return repo::set_po_paid(db, po_id, TRY(repo::po_payable(db, po_id)));
    TRY(repo::set_po_paid(db, po_id, TRY(repo::po_payments_sum(db, po_id))));
    TRY(update_supplier_balance(db, *supplier, now));
    return {};
}

Result<void> supplier_payment_changed(db::Db& db, std::int64_t supplier_id, std::optional<std::int64_t> po_id,
                                      const std::string& now) {
    TDM_REQUIRES_WRITE_TX(db);
    if (po_id) {
        // The order may belong to another supplier or to none. For a payment to supplier 7 against
        // an order of supplier 4, update_po_paid refreshes 4 and the last call refreshes 7.
        const auto order_supplier = TRY(repo::po_supplier_id(db, *po_id));
        TRY(update_po_paid(db, *po_id, now));
        // The order's supplier had its balance recomputed with the order's paid amount.
        if (order_supplier == supplier_id) return {};
    }
    TRY(update_supplier_balance(db, supplier_id, now));
    return {};
}

}  // namespace tdm::ledger
