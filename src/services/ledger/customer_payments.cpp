/*
 * Books receipts, refunds and adjustments as payment rows and keeps the customer's stored balance
 * in step with them. The writers share one order: live customer, amount check, business day, row,
 * updated balance, audit entry. Receipts and refunds go through book_payment, which adds the
 * open-day and payment-type checks, while an adjustment goes straight to insert_customer_payment.
 * No transaction is opened here, so undoing a row when a later step fails is up to the caller. The
 * receipt loader only reads.
 */
#include "services/ledger/customer_payments.h"

#include "core/entry_bounds.h"
#include "core/instant.h"
#include "core/text_checks.h"
#include "db/contracts.h"
#include "services/access/clock_guard.h"
#include "services/audit.h"
#include "services/business_day.h"
#include "services/catalog/payment_types.h"
#include "services/customers/customer_balance.h"

namespace tdm::ledger {

namespace {

using repo::CustomerPaymentKind;

// Books a receipt or refund, once the kind's own amount check has passed.
Result<BookedPayment> book_payment(db::Db& db, CustomerPaymentKind kind, const PaymentRequest& request, Instant now,
                                   const std::string& at, std::optional<std::int64_t> user_id) {
    // The day is derived from `now`, while `at` is stored as the time stamp and also seeds the
    // row's ULID. Both have to describe the same moment, or the row would disagree with itself.
    const std::string day = TRY(business_date(db, now));
    TRY(access::ensure_day_open(db, day));
    const std::int64_t type = TRY(resolve_payment_type(db, request.paymentTypeId));
    BookedPayment booked;
    // A refund arrives as a positive amount just like a receipt; `kind` alone tells the two apart
    // in the row.
    booked.paymentId = TRY(insert_customer_payment(db, {.customerId = request.customerId,
                                                        .kind = kind,
                                                        .amountPaisa = request.amountPaisa,
                                                        .paymentTypeId = type,
                                                        .reference = request.reference,
                                                        .note = request.note,
                                                        .businessDate = day,
                                                        .at = at,
                                                        .userId = user_id}));
    // This has to follow the insert, so that the balance handed back already takes in the new row.
    booked.balancePaisa = TRY(balance::update_customer_balance(db, request.customerId, at));
    return booked;
}

}  // namespace

Result<void> require_customer(db::Db& db, std::int64_t customer_id) {
    TDM_REQUIRES_LOCK(db);
    if (!TRY(repo::customer_is_live(db, customer_id))) return AppError::validation("errors.customerGone");
    return {};
}

Result<std::int64_t> resolve_payment_type(db::Db& db, std::optional<std::int64_t> payment_type_id) {
    TDM_REQUIRES_LOCK(db);
    // The cash default passes through the same check as a typed id, so a cash type that is
    // switched off fails the booking as well.
    const std::int64_t id = payment_type_id ? *payment_type_id : TRY(catalog::cash_payment_type_id(db));
    if (!TRY(repo::payment_type_takes_account_money(db, id))) return AppError::validation("errors.paymentType");
    return id;
}

Result<std::int64_t> insert_customer_payment(db::Db& db, const CustomerPayment& p) {
    TDM_REQUIRES_LOCK(db);
    // Both texts are checked before anything is written, so a note that is too long leaves no row
    // behind. The checked results are stored, not the texts as they came in.
    std::string reference = TRY(require_max_len(p.reference, text_limits::kPaymentReference));
    std::string note = TRY(require_max_len(p.note, text_limits::kPaymentNote));
    return repo::insert_customer_payment(db, {.uuid = new_ulid_at(p.at),
                                              .customerId = p.customerId,
                                              .businessDate = p.businessDate,
                                              .kind = p.kind,
                                              .amountPaisa = p.amountPaisa,
                                              .paymentTypeId = p.paymentTypeId,
                                              .reference = std::move(reference),
                                              .note = std::move(note),
                                              .at = p.at,
                                              .createdBy = p.userId});
}

Result<repo::PaymentReceipt> load_payment_receipt(db::Db& db, std::int64_t payment_id) {
    TDM_REQUIRES_LOCK(db);
    auto stored = TRY(repo::stored_receipt(db, payment_id));
    if (!stored) return AppError::not_found();
    // This is the balance at the time of reading, not the one right after the payment. If a
    // payment left 300 and a later credit sale added 200, the receipt now shows 500.
    stored->receipt.balanceAfterPaisa = TRY(balance::customer_balance(db, stored->customerId));
    return std::move(stored->receipt);
}

Result<BookedPayment> receive_payment(db::Db& db, const PaymentRequest& request, Instant now, const std::string& at,
                                      std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    TRY(require_customer(db, request.customerId));
    // Amounts of 0 and below get their own message ahead of the general bounds check. Nothing
    // compares the amount with the balance: 800 received against 500 owed is accepted and leaves
    // -300.
    if (request.amountPaisa <= 0) return AppError::validation("errors.paymentAmount");
    TRY(money::require_entry_amount(request.amountPaisa));
    const auto booked = TRY(book_payment(db, CustomerPaymentKind::receipt, request, now, at, user_id));
    TRY(audit::write_audit(db, at, user_id,
                           {"receive", "customer", request.customerId, std::nullopt,
                            Json{{"amountPaisa", request.amountPaisa},
                                 {"balancePaisa", booked.balancePaisa},
                                 {"paymentId", booked.paymentId}},
                            std::nullopt}));
    return booked;
}

Result<BookedPayment> refund_advance(db::Db& db, const PaymentRequest& request, Instant now, const std::string& at,
                                     std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    TRY(require_customer(db, request.customerId));
    // The advance is the live balance below 0, read from the rows, not from the stored column.
    const std::int64_t balance = TRY(balance::customer_balance(db, request.customerId));
    // The balance is widened before its sign is turned, because the lowest 64-bit value has no
    // positive counterpart in 64 bits and negating it there would overflow.
    const __int128 advance = -static_cast<__int128>(balance);
    // A balance of -5000 allows 1 to 5000. A balance of 0 or more gives an advance of 0 or less,
    // so every amount is refused.
    if (request.amountPaisa < 1 || request.amountPaisa > advance) return AppError::validation("errors.refundAdvance");
    const auto booked = TRY(book_payment(db, CustomerPaymentKind::refund, request, now, at, user_id));
    TRY(audit::write_audit(db, at, user_id,
                           {"refund_advance", "customer", request.customerId, std::nullopt,
                            Json{{"amountPaisa", request.amountPaisa}, {"paymentId", booked.paymentId}},
                            std::nullopt}));
    return booked;
}

Result<AdjustedBalance> adjust_customer_balance(db::Db& db, std::int64_t customer_id, std::int64_t amount_paisa,
                                                const std::string& why, Instant now, const std::string& at,
                                                std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    TRY(require_customer(db, customer_id));
    // Only 0 is turned away by this test; a negative amount goes on, since a correction may lower
    // the balance.
    if (amount_paisa == 0) return AppError::validation("errors.paymentAmount");
    TRY(money::require_entry_amount(amount_paisa));
    const std::string day = TRY(business_date(db, now));
    AdjustedBalance adjusted;
    // This must be read before the insert, or the audit entry would lose the earlier figure. From
    // 1000 with an adjustment of -200 it records 1000 before and 800 after.
    adjusted.beforePaisa = TRY(balance::customer_balance(db, customer_id));
    // The reason is stored as the note, so it has to fit the note's length limit or the adjustment
    // fails. The audit entry below takes the same reason as it was passed in.
    TRY(insert_customer_payment(db, {.customerId = customer_id,
                                     .kind = CustomerPaymentKind::adjustment,
                                     .amountPaisa = amount_paisa,
                                     .paymentTypeId = std::nullopt,
                                     .reference = "",
                                     .note = why,
                                     .businessDate = day,
                                     .at = at,
                                     .userId = user_id}));
    adjusted.afterPaisa = TRY(balance::update_customer_balance(db, customer_id, at));
    TRY(audit::write_audit(db, at, user_id,
                           {"adjust_balance", "customer", customer_id, Json{{"balancePaisa", adjusted.beforePaisa}},
                            Json{{"balancePaisa", adjusted.afterPaisa}}, why}));
    return adjusted;
}

}  // namespace tdm::ledger
