// Money booked on a customer account outside a sale: receipts, refunds of the advance and
// signed adjustments, as rows of customer_payments, and the printable receipt of one of them.
// REQUIRES (all): connection locked; the writers run inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/ledger/accounts.h"

namespace tdm::ledger {

// "errors.customerGone" unless the customer exists and is not deleted.
Result<void> require_customer(db::Db& db, std::int64_t customer_id);

// The payment type a receipt or refund is booked under: the given one, or the "cash" type when
// none is given. "errors.paymentType" when it is unknown, switched off or the store-credit type.
Result<std::int64_t> resolve_payment_type(db::Db& db, std::optional<std::int64_t> payment_type_id);

struct CustomerPayment {
    std::int64_t customerId = 0;
    repo::CustomerPaymentKind kind = repo::CustomerPaymentKind::receipt;
    std::int64_t amountPaisa = 0;
    std::optional<std::int64_t> paymentTypeId;
    std::string reference;  // trimmed, at most 60 characters
    std::string note;       // trimmed, at most 200 characters
    std::string businessDate;
    std::string at;
    std::optional<std::int64_t> userId;
};
// Checks the two texts ("errors.tooLong", the reference first), writes the row and answers its id.
Result<std::int64_t> insert_customer_payment(db::Db& db, const CustomerPayment& payment);

// The payment (deleted ones too) with the customer's live balance as balanceAfterPaisa; NotFound
// for an id of no payment.
Result<repo::PaymentReceipt> load_payment_receipt(db::Db& db, std::int64_t payment_id);

}  // namespace tdm::ledger
