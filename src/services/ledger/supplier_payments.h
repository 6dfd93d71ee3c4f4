// Money handed to suppliers: checking and storing one payment, and keeping an order's paid amount
// and its supplier's balance in step with the live payments.
// REQUIRES (all): connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::ledger {

struct PayNow {
    std::int64_t amountPaisa = 0;
    std::optional<std::int64_t> paymentTypeId;
    std::string reference;
};
TDM_DOCS(PayNow, "Money handed to the supplier with this action.", {"paymentTypeId", "`None` = cash."})
TDM_RECORD(PayNow, amountPaisa, paymentTypeId, reference)

struct PaymentContext {
    std::int64_t supplierId = 0;
    std::optional<std::int64_t> poId;
    std::string note;  // empty when the caller has none
    std::string businessDate;
    std::int64_t userId = 0;
    std::string now;
};

// Inserts the payment; answers its id. "errors.paymentAmount" (below 1), "errors.paymentType"
// (unknown, switched off or store credit; none means cash), "errors.tooLong" (reference over 60,
// note over 200 characters). Checks neither the supplier, the order nor the day.
Result<std::int64_t> record_supplier_payment(db::Db& db, const PayNow& pay, const PaymentContext& context);

// Sets the order's paid_paisa: the sum of its live payments, or for an order without a supplier
// what it owes (such an order counts as paid in full); with a supplier, also recomputes that
// supplier's balance. A missing order is a database error.
Result<void> update_po_paid(db::Db& db, std::int64_t po_id, const std::string& now);

// After a payment to the supplier was stored or taken back: brings the order it was paid against
// (if any) and the supplier's balance up to date, each recomputed once.
Result<void> supplier_payment_changed(db::Db& db, std::int64_t supplier_id, std::optional<std::int64_t> po_id,
                                      const std::string& now);

}  // namespace tdm::ledger
