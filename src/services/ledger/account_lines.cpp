/*
 * Takes one line off a customer's account in steps that share the caller's transaction: the line
 * is soft-deleted, the stored balance is updated, and an audit entry is written. The internal
 * helper chooses between opening balance and payment by the kind and hands back the customer,
 * which both later steps need.
 */
#include "services/ledger/account_lines.h"

#include "db/contracts.h"
#include "db/repo/ledger/accounts.h"
#include "services/access/clock_guard.h"
#include "services/audit.h"
#include "services/customers/customer_balance.h"

namespace tdm::ledger {

namespace {

// Soft-deletes the line and answers its customer.
Result<std::int64_t> delete_line(db::Db& db, const std::string& kind, std::int64_t id, const std::string& why,
                                 const std::string& at, std::optional<std::int64_t> user_id) {
    if (kind == "opening") {
        auto customer = TRY(repo::live_opening_customer(db, id));
        if (!customer) return AppError::not_found();
        TRY(repo::soft_delete_opening(db, id, at, user_id, why));
        return *customer;
    }
    // Every kind other than "opening" lands here, so an unknown kind is looked up as a payment id.
    auto payment = TRY(repo::live_payment(db, id));
    if (!payment) return AppError::not_found();
    // Money taken with a sale goes only when its invoice is edited or deleted.
    if (payment->invoiceId) return AppError::validation("errors.paymentWithInvoice");
    // The day checked is the payment's own business date, not the time of the deletion.
    TRY(access::ensure_day_open(db, payment->businessDate));
    TRY(repo::soft_delete_payment(db, id, at, user_id, why));
    return payment->customerId;
}

}  // namespace

Result<std::int64_t> delete_account_line(db::Db& db, const std::string& kind, std::int64_t id, const std::string& why,
                                         const std::string& at, std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    const std::int64_t customer = TRY(delete_line(db, kind, id, why, at, user_id));
    // Must follow the soft delete, or the stored balance would still count the line.
    TRY(balance::update_customer_balance(db, customer, at));
    TRY(audit::write_audit(db, at, user_id,
                           {"delete_entry", "customer", customer, Json{{"id", id}, {"kind", kind}}, std::nullopt,
                            why}));
    return customer;
}

}  // namespace tdm::ledger
