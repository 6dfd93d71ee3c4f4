#include "commands/accounts.h"

#include <algorithm>

#include "commands/write.h"
#include "core/entry_bounds.h"
#include "core/instant.h"
#include "core/text_checks.h"
#include "services/access/clock_guard.h"
#include "services/business_day.h"
#include "services/customer_balance.h"
#include "services/ledger/customer_payments.h"
#include "services/reminders.h"
#include "util/text.h"

namespace tdm::commands::accounts {

namespace {

using repo::CustomerPaymentKind;

constexpr std::int64_t kWidestRecoveryDays = 3660;
constexpr std::int64_t kLongestPromiseDays = 365;

// A calendar date written exactly "YYYY-MM-DD".
std::optional<reminders::Date> calendar_date(std::string_view text) {
    if (text.size() != 10) return std::nullopt;
    return reminders::leading_date(text);
}

// Books a receipt or refund of `input`, once the kind's own amount check has passed.
Result<repo::PaymentReceipt> book_payment(WriteScope& w, CustomerPaymentKind kind, const PaymentInput& input) {
    const std::string day = TRY(business_date(w.db, w.now));
    TRY(access::ensure_day_open(w.db, day));
    const std::int64_t type = TRY(ledger::resolve_payment_type(w.db, input.paymentTypeId));
    const std::int64_t payment = TRY(ledger::insert_customer_payment(w.db, {.customerId = input.customerId,
                                                                            .kind = kind,
                                                                            .amountPaisa = input.amountPaisa,
                                                                            .paymentTypeId = type,
                                                                            .reference = input.reference,
                                                                            .note = input.note,
                                                                            .businessDate = day,
                                                                            .at = w.at,
                                                                            .userId = w.user_id}));
    const std::int64_t balance = TRY(balance::update_customer_balance(w.db, input.customerId, w.at));
    if (kind == CustomerPaymentKind::receipt) {
        TRY(w.audit({"receive", "customer", input.customerId, std::nullopt,
                     Json{{"amountPaisa", input.amountPaisa}, {"balancePaisa", balance}, {"paymentId", payment}},
                     std::nullopt}));
    } else {
        TRY(w.audit({"refund_advance", "customer", input.customerId, std::nullopt,
                     Json{{"amountPaisa", input.amountPaisa}, {"paymentId", payment}}, std::nullopt}));
    }
    return ledger::load_payment_receipt(w.db, payment);
}

// Soft-deletes the line and answers its customer.
Result<std::int64_t> delete_line(WriteScope& w, const std::string& kind, std::int64_t id, const std::string& why) {
    if (kind == "opening") {
        auto customer = TRY(repo::live_opening_customer(w.db, id));
        if (!customer) return AppError::not_found();
        TRY(repo::soft_delete_opening(w.db, id, w.at, w.user_id, why));
        return *customer;
    }
    auto payment = TRY(repo::live_payment(w.db, id));
    if (!payment) return AppError::not_found();
    // Money taken with a sale goes only when its invoice is edited or deleted.
    if (payment->invoiceId) return AppError::validation("errors.paymentWithInvoice");
    TRY(access::ensure_day_open(w.db, payment->businessDate));
    TRY(repo::soft_delete_payment(w.db, id, w.at, w.user_id, why));
    return payment->customerId;
}

}  // namespace

Result<repo::PaymentReceipt> receive_payment(AppState& state, const Caller& caller, PaymentInput input) {
    return run_write(state, caller, [&](WriteScope& w) -> Result<repo::PaymentReceipt> {
        TRY(ledger::require_customer(w.db, input.customerId));
        if (input.amountPaisa <= 0) return AppError::validation("errors.paymentAmount");
        TRY(money::require_entry_amount(input.amountPaisa));
        return book_payment(w, CustomerPaymentKind::receipt, input);
    });
}

Result<repo::PaymentReceipt> refund_advance(AppState& state, const Caller& caller, PaymentInput input) {
    return run_write(state, caller, [&](WriteScope& w) -> Result<repo::PaymentReceipt> {
        TRY(ledger::require_customer(w.db, input.customerId));
        // The advance is the live balance below 0, read from the rows, not from the stored column.
        const std::int64_t balance = TRY(balance::customer_balance(w.db, input.customerId));
        const __int128 advance = -static_cast<__int128>(balance);
        if (input.amountPaisa < 1 || input.amountPaisa > advance) return AppError::validation("errors.refundAdvance");
        return book_payment(w, CustomerPaymentKind::refund, input);
    });
}

Result<ledger::CustomerAccount> adjust_balance(AppState& state, const Caller& caller, AdjustBalanceInput input) {
    const std::string why = TRY(require_reason(input.reason));
    return run_write(state, caller, [&](WriteScope& w) -> Result<ledger::CustomerAccount> {
        TRY(ledger::require_customer(w.db, input.customerId));
        if (input.amountPaisa == 0) return AppError::validation("errors.paymentAmount");
        TRY(money::require_entry_amount(input.amountPaisa));
        const std::string day = TRY(business_date(w.db, w.now));
        const std::int64_t before = TRY(balance::customer_balance(w.db, input.customerId));
        TRY(ledger::insert_customer_payment(w.db, {.customerId = input.customerId,
                                                   .kind = CustomerPaymentKind::adjustment,
                                                   .amountPaisa = input.amountPaisa,
                                                   .paymentTypeId = std::nullopt,
                                                   .reference = "",
                                                   .note = why,
                                                   .businessDate = day,
                                                   .at = w.at,
                                                   .userId = w.user_id}));
        const std::int64_t after = TRY(balance::update_customer_balance(w.db, input.customerId, w.at));
        TRY(w.audit({"adjust_balance", "customer", input.customerId, Json{{"balancePaisa", before}},
                     Json{{"balancePaisa", after}}, why}));
        return ledger::load_customer_account(w.db, w.now, input.customerId);
    });
}

Result<ledger::CustomerAccount> add_opening_balance(AppState& state, const Caller& caller, OpeningInput input) {
    return run_write(state, caller, [&](WriteScope& w) -> Result<ledger::CustomerAccount> {
        TRY(ledger::require_customer(w.db, input.customerId));
        auto as_of = calendar_date(text::trim(input.asOfDate));
        if (!as_of) return AppError::validation("errors.dateFormat");
        if (input.amountPaisa == 0) return AppError::validation("errors.openingBalance");
        TRY(money::require_entry_amount(input.amountPaisa));
        const std::string today = TRY(business_date(w.db, w.now));
        const std::string as_of_text = reminders::date_text(*as_of);
        if (as_of_text > today) return AppError::validation("errors.openingBalance");
        const std::string note = TRY(require_max_len(input.note, text_limits::kOpeningBalanceNote));
        const std::int64_t opening = TRY(repo::insert_opening_balance(w.db, {.uuid = new_ulid_at(w.at),
                                                                             .customerId = input.customerId,
                                                                             .amountPaisa = input.amountPaisa,
                                                                             .asOfDate = as_of_text,
                                                                             .note = note,
                                                                             .at = w.at,
                                                                             .createdBy = w.user_id}));
        TRY(balance::update_customer_balance(w.db, input.customerId, w.at));
        TRY(w.audit({"opening_balance", "customer", input.customerId, std::nullopt,
                     Json{{"amountPaisa", input.amountPaisa}, {"asOf", as_of_text}, {"openingId", opening}},
                     std::nullopt}));
        return ledger::load_customer_account(w.db, w.now, input.customerId);
    });
}

Result<ledger::CustomerAccount> delete_account_entry(AppState& state, const Caller& caller, std::string kind,
                                                     std::int64_t id, std::string reason) {
    const std::string why = TRY(require_reason(reason));
    return run_write(state, caller, [&](WriteScope& w) -> Result<ledger::CustomerAccount> {
        const std::int64_t customer = TRY(delete_line(w, kind, id, why));
        TRY(balance::update_customer_balance(w.db, customer, w.at));
        TRY(w.audit({"delete_entry", "customer", customer, Json{{"id", id}, {"kind", kind}}, std::nullopt, why}));
        return ledger::load_customer_account(w.db, w.now, customer);
    });
}

Result<ledger::CustomerAccount> customer_account(AppState& state, const Caller& caller, std::int64_t customerId) {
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
    auto from = calendar_date(dateFrom);
    if (!from) return AppError::validation("errors.dateFormat");
    auto to = calendar_date(dateTo);
    if (!to) return AppError::validation("errors.dateFormat");
    if (*from > *to || (*to - *from).count() > kWidestRecoveryDays) return AppError::validation("errors.dateRange");
    auto conn = state.lock_db();
    return repo::recovery_rows(*conn, reminders::date_text(*from), reminders::date_text(*to));
}

Result<std::vector<repo::PromiseRow>> promises(AppState& state, const Caller& caller, std::int64_t days) {
    auto conn = state.lock_db();
    const std::string today = TRY(business_date(*conn, caller.now));
    auto today_date = calendar_date(today);
    if (!today_date) return AppError::internal("business date is no date: " + today);
    auto until = reminders::add_days(*today_date, std::clamp<std::int64_t>(days, 0, kLongestPromiseDays));
    if (!until) return AppError::internal("promise bound leaves the calendar");
    auto rows = TRY(repo::promise_rows(*conn, reminders::date_text(*until)));
    for (auto& row : rows) row.overdue = row.promissoryDate < today;
    return rows;
}

}  // namespace tdm::commands::accounts
