// Money booked on a customer account outside a sale: receipts, refunds of the advance and
// signed adjustments, as rows of customer_payments, and the printable receipt of one of them.
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/instant.h"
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

struct PaymentRequest {
    std::int64_t customerId = 0;
    std::int64_t amountPaisa = 0;
    std::optional<std::int64_t> paymentTypeId;  // none means cash
    std::string reference;
    std::string note;
};
struct BookedPayment {
    std::int64_t paymentId = 0;
    std::int64_t balancePaisa = 0;  // the customer's stored balance after it
};
// A receipt against the balance of a live customer; more than the balance leaves an advance. The
// amount is above 0 ("errors.paymentAmount") and within one entry's bounds, the day open. Writes
// one "receive" audit entry.
Result<BookedPayment> receive_payment(db::Db& db, const PaymentRequest& request, Instant now, const std::string& at,
                                      std::int64_t user_id);
// Pays back 1 up to the customer's advance, the live balance below 0 ("errors.refundAdvance").
// Writes one "refund_advance" audit entry.
Result<BookedPayment> refund_advance(db::Db& db, const PaymentRequest& request, Instant now, const std::string& at,
                                     std::int64_t user_id);

struct AdjustedBalance {
    std::int64_t beforePaisa = 0;  // live, before the adjustment
    std::int64_t afterPaisa = 0;   // stored, after it
};
// A signed correction of a live customer's balance, never 0 ("errors.paymentAmount"), noted with
// the reason. Accepted on a closed business day too: it carries no payment type. Writes one
// "adjust_balance" audit entry with the balance before and after.
Result<AdjustedBalance> adjust_customer_balance(db::Db& db, std::int64_t customer_id, std::int64_t amount_paisa,
                                                const std::string& why, Instant now, const std::string& at,
                                                std::int64_t user_id);

}  // namespace tdm::ledger
