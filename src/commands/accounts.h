// Customer accounts: receive_payment, refund_advance, adjust_balance, add_opening_balance,
// delete_account_entry, customer_account, payment_receipt, receivables, recovery, promises.
//
// Reads lock the connection without a transaction. Each writer books or removes one account
// line, brings the customer's stored balance to the live one and appends one audit entry in one
// transaction, and answers what the customer's screen shows next: the receipt of the new payment
// or the whole account.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/record.h"
#include "core/result.h"
#include "db/repo/ledger/accounts.h"
#include "services/app_state.h"
#include "services/ledger/customer_receivables.h"
#include "services/ledger/customer_statement.h"

namespace tdm::commands::accounts_commands {

struct PaymentInput {
    std::int64_t customerId = 0;
    std::int64_t amountPaisa = 0;
    std::optional<std::int64_t> paymentTypeId;
    std::string reference;
    std::string note;
};
TDM_DOCS(PaymentInput, "Money received from a customer, or paid back out of the customer's advance.",
         {"amountPaisa", "Always above 0."}, {"paymentTypeId", "Absent means cash."},
         {"reference", "A cheque or transfer number; may be empty."})
TDM_RECORD(PaymentInput, customerId, amountPaisa, paymentTypeId, reference, note)

struct AdjustBalanceInput {
    std::int64_t customerId = 0;
    std::int64_t amountPaisa = 0;
    std::string reason;
};
TDM_DOCS(AdjustBalanceInput, "A signed correction of a customer's balance.",
         {"amountPaisa", "+ the customer owes more, - less; never 0."})
TDM_RECORD(AdjustBalanceInput, customerId, amountPaisa, reason)

struct OpeningInput {
    std::int64_t customerId = 0;
    std::int64_t amountPaisa = 0;
    std::string asOfDate;
    std::string note;
};
TDM_DOCS(OpeningInput, "What a customer owed (or had in advance) before the records began.",
         {"amountPaisa", "+ owed to the shop, - an advance; never 0."}, {"asOfDate", "YYYY-MM-DD, not after today."})
TDM_RECORD(OpeningInput, customerId, amountPaisa, asOfDate, note)

// A receipt against the balance; more than the balance leaves an advance.
Result<repo::PaymentReceipt> receive_payment(AppState& state, const Caller& caller, PaymentInput input);
// Pays back at most the customer's advance.
Result<repo::PaymentReceipt> refund_advance(AppState& state, const Caller& caller, PaymentInput input);
// Accepted on a closed business day too: it carries no payment type.
Result<ledger::CustomerAccount> adjust_balance(AppState& state, const Caller& caller, AdjustBalanceInput input);
Result<ledger::CustomerAccount> add_opening_balance(AppState& state, const Caller& caller, OpeningInput input);
// Soft-deletes an opening balance ("opening") or any other line of customer_payments.
Result<ledger::CustomerAccount> delete_account_entry(AppState& state, const Caller& caller, std::string kind,
                                                     std::int64_t id, std::string reason);
Result<ledger::CustomerAccount> customer_account(AppState& state, const Caller& caller, std::int64_t customerId);
Result<repo::PaymentReceipt> payment_receipt(AppState& state, std::int64_t id);
Result<ledger::Receivables> receivables(AppState& state, const Caller& caller);
// Receipts booked from one business date to another, at most 3660 days apart.
Result<std::vector<repo::RecoveryRow>> recovery(AppState& state, std::string dateFrom, std::string dateTo);
// Promised payments up to `days` (0..365) ahead, overdue ones included.
Result<std::vector<repo::PromiseRow>> promises(AppState& state, const Caller& caller, std::int64_t days);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::accounts_commands
