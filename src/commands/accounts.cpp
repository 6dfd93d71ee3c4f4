/*
 * Runs the commands that book, correct and remove lines of a customer's account, and the queries
 * that read accounts, receipts, dues and promises. A writer hands run_write a lambda that calls
 * one ledger function on the scope's connection and then loads the answer through that same
 * connection. A reader locks the connection itself and returns what one ledger call gives. TRY
 * leaves the lambda or function at the first error, so an answer is loaded only after the change
 * has succeeded.
 */
#include "commands/accounts.h"

#include "commands/command.h"
#include "commands/stale_families.h"
#include "commands/write.h"
#include "core/text_checks.h"
#include "services/ledger/account_lines.h"
#include "services/ledger/customer_payments.h"
#include "services/ledger/dues_follow_up.h"
#include "services/ledger/opening_balances.h"

namespace tdm::commands::accounts_commands {

namespace {

// Receiving and refunding share this mapping, and the amount passes unchanged: 50000 paisa is
// 50000 in both cases. The direction of the money comes from the ledger function that is called,
// not from a sign set here.
ledger::PaymentRequest payment_request(const PaymentInput& input) {
    return {.customerId = input.customerId,
            .amountPaisa = input.amountPaisa,
            .paymentTypeId = input.paymentTypeId,
            .reference = input.reference,
            .note = input.note};
}

}  // namespace

Result<repo::PaymentReceipt> receive_payment(AppState& state, const Caller& caller, PaymentInput input) {
    return run_write(state, caller, [&](WriteScope& w) -> Result<repo::PaymentReceipt> {
        const auto booked = TRY(ledger::receive_payment(w.db, payment_request(input), w.now, w.at, caller.user.id));
        // Read through w.db while the scope is still open, so the receipt shows the payment just
        // booked, found by the id the booking returned.
        return ledger::load_payment_receipt(w.db, booked.paymentId);
    });
}

Result<repo::PaymentReceipt> refund_advance(AppState& state, const Caller& caller, PaymentInput input) {
    return run_write(state, caller, [&](WriteScope& w) -> Result<repo::PaymentReceipt> {
        const auto booked = TRY(ledger::refund_advance(w.db, payment_request(input), w.now, w.at, caller.user.id));
        return ledger::load_payment_receipt(w.db, booked.paymentId);
    });
}

Result<ledger::CustomerAccount> adjust_balance(AppState& state, const Caller& caller, AdjustBalanceInput input) {
    // Checked before run_write, so a refused reason opens no write scope. The ledger gets the
    // string that comes back, not input.reason.
    const std::string why = TRY(require_reason(input.reason));
    return run_write(state, caller, [&](WriteScope& w) -> Result<ledger::CustomerAccount> {
        TRY(ledger::adjust_customer_balance(w.db, input.customerId, input.amountPaisa, why, w.now, w.at,
                                            caller.user.id));
        // Must follow the adjustment: loaded earlier, the account would still show the old
        // balance.
        return ledger::load_customer_account(w.db, w.now, input.customerId);
    });
}

Result<ledger::CustomerAccount> add_opening_balance(AppState& state, const Caller& caller, OpeningInput input) {
    return run_write(state, caller, [&](WriteScope& w) -> Result<ledger::CustomerAccount> {
        TRY(ledger::add_opening_balance(w.db,
                                        {.customerId = input.customerId,
                                         .amountPaisa = input.amountPaisa,
                                         .asOfDate = input.asOfDate,
                                         .note = input.note},
                                        w.now, w.at, caller.user.id));
        return ledger::load_customer_account(w.db, w.now, input.customerId);
    });
}

Result<ledger::CustomerAccount> delete_account_entry(AppState& state, const Caller& caller, std::string kind,
                                                     std::int64_t id, std::string reason) {
    const std::string why = TRY(require_reason(reason));
    return run_write(state, caller, [&](WriteScope& w) -> Result<ledger::CustomerAccount> {
        // The caller names only the line, by kind and id. The customer it belonged to comes back
        // from the deletion and is what the next step needs to load the right account.
        const std::int64_t customer = TRY(ledger::delete_account_line(w.db, kind, id, why, w.at, caller.user.id));
        return ledger::load_customer_account(w.db, w.now, customer);
    });
}

Result<ledger::CustomerAccount> customer_account(AppState& state, const Caller& caller, std::int64_t customerId) {
    // The guard lives until the function returns, so the connection stays locked for the whole
    // load. The writers above leave this to run_write.
    auto conn = state.lock_db();
    return ledger::load_customer_account(*conn, caller.now, customerId);
}

Result<repo::PaymentReceipt> payment_receipt(AppState& state, std::int64_t id) {
    auto conn = state.lock_db();
    return ledger::load_payment_receipt(*conn, id);
}

Result<ledger::Receivables> receivables(AppState& state, const Caller& caller) {
    auto conn = state.lock_db();
    return ledger::load_receivables(*conn, caller.now);
}

Result<std::vector<repo::RecoveryRow>> recovery(AppState& state, std::string dateFrom, std::string dateTo) {
    auto conn = state.lock_db();
    return ledger::recovered_payments(*conn, dateFrom, dateTo);
}

Result<std::vector<repo::PromiseRow>> promises(AppState& state, const Caller& caller, std::int64_t days) {
    auto conn = state.lock_db();
    // `days` is relative and needs caller.now as its starting point; recovery gets both dates and
    // so takes no Caller.
    return ledger::promised_payments(*conn, caller.now, days);
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    // Argument names pair by position with the parameters after state and caller, so "kind", "id",
    // "reason" must keep the order of delete_account_entry's signature. Taking a payment needs
    // only a session, while the other writers need a manager.
    return {
        bind_command<&receive_payment>("receive_payment", kSession, {"input"}).writing(stale::account()),
        bind_command<&refund_advance>("refund_advance", kManager, {"input"}).writing(stale::account()),
        bind_command<&adjust_balance>("adjust_balance", kManager, {"input"}).writing(stale::account()),
        bind_command<&add_opening_balance>("add_opening_balance", kManager, {"input"}).writing(stale::account()),
        bind_command<&delete_account_entry>("delete_account_entry", kManager, {"kind", "id", "reason"})
            .writing(stale::account()),
        bind_command<&customer_account>("customer_account", kSession, {"customerId"}).reads(),
        bind_command<&payment_receipt>("payment_receipt", kSession, {"id"}).reads(),
        bind_command<&receivables>("receivables", kSession).reads(),
        bind_command<&recovery>("recovery", kSession, {"dateFrom", "dateTo"}).reads(),
        bind_command<&promises>("promises", kSession, {"days"}).reads(),
    };
}

}  // namespace tdm::commands::accounts_commands
