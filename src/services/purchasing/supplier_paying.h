// Paying suppliers from purchasing: money handed over with a receipt, a payment on account, and
// taking a payment back; each leaves the order's paid amount and the supplier's balance in step.
// REQUIRES (all): connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/instant.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/ledger/supplier_ledger.h"
#include "services/ledger/supplier_payments.h"

namespace tdm::purchasing {

struct PaymentStamp {
    Instant now;
    std::string at;  // instant_text(now)
    std::int64_t userId = 0;
};

// Pays what `pay` asks against the order (nothing for a zero amount), then brings the order's paid
// amount and its supplier's balance up to date either way. "errors.paymentNeedsSupplier" for money
// paid on an order without a supplier; the payment's own refusals as record_supplier_payment.
Result<void> settle_order_payment(db::Db& db, std::int64_t po_id, std::optional<std::int64_t> supplier_id,
                                  const ledger::PayNow& pay, const std::string& business_date,
                                  const PaymentStamp& stamp);

struct SupplierPayment {
    std::int64_t supplierId = 0;
    std::optional<std::int64_t> poId;
    ledger::PayNow pay;
    std::string note;
};

// Stores a payment on the open business day with one "pay" audit entry on the supplier; answers
// its id. "errors.supplierGone" for a missing
// or deleted supplier, "errors.poGone" for an order that is not a live one of that supplier, the
// closed-day refusal, then the payment's own refusals.
Result<std::int64_t> pay_supplier(db::Db& db, const SupplierPayment& payment, const PaymentStamp& stamp);

// Takes a live payment back on an open day with one "delete_payment" audit entry on the supplier;
// answers the payment as it was. NotFound for no live payment.
Result<repo::LiveSupplierPayment> delete_supplier_payment(db::Db& db, std::int64_t payment_id,
                                                          const std::string& reason, const PaymentStamp& stamp);

}  // namespace tdm::purchasing
