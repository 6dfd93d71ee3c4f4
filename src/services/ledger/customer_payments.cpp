#include "services/ledger/customer_payments.h"

#include "core/instant.h"
#include "core/text_checks.h"
#include "services/customer_balance.h"
#include "services/invoice/payments.h"

namespace tdm::ledger {

Result<void> require_customer(db::Db& db, std::int64_t customer_id) {
    if (!TRY(repo::customer_is_live(db, customer_id))) return AppError::validation("errors.customerGone");
    return {};
}

Result<std::int64_t> resolve_payment_type(db::Db& db, std::optional<std::int64_t> payment_type_id) {
    const std::int64_t id = payment_type_id ? *payment_type_id : TRY(invoice::cash_payment_type_id(db));
    if (!TRY(repo::payment_type_takes_account_money(db, id))) return AppError::validation("errors.paymentType");
    return id;
}

Result<std::int64_t> insert_customer_payment(db::Db& db, const CustomerPayment& p) {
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
    auto stored = TRY(repo::stored_receipt(db, payment_id));
    if (!stored) return AppError::not_found();
    stored->receipt.balanceAfterPaisa = TRY(balance::customer_balance(db, stored->customerId));
    return std::move(stored->receipt);
}

}  // namespace tdm::ledger
