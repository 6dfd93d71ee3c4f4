/*
 * Answers questions about payment types from one list held in memory, and settles a bill's payment
 * lines against its total. ShopPaymentTypes::load reads the list once, and the lookups then scan
 * it without going back to the database. check_payments is plain arithmetic on its arguments, so
 * the caller passes in the ids that count as cash. The last two functions do read the database and
 * need the connection locked.
 */
#include "services/invoice/payments.h"

#include <algorithm>

#include "core/entry_bounds.h"
#include "core/money.h"
#include "db/contracts.h"
#include "db/repo/catalog/lookups.h"
#include "db/repo/invoice/invoice_payments_store.h"
#include "db/repo/invoice/invoices.h"

namespace tdm::invoice {

Result<ShopPaymentTypes> ShopPaymentTypes::load(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    return ShopPaymentTypes(TRY(repo::list_payment_types(db)));
}

std::vector<std::int64_t> ShopPaymentTypes::usable_ids() const {
    std::vector<std::int64_t> ids;
    for (const auto& t : types_) {
        if (t.isActive || t.code == "exchange") ids.push_back(t.id);
    }
    return ids;
}

std::vector<std::int64_t> ShopPaymentTypes::cash_ids() const {
    std::vector<std::int64_t> ids;
    for (const auto& t : types_) {
        if (t.isCash) ids.push_back(t.id);
    }
    return ids;
}

// Codes are unique and compared byte for byte, as the column's own collation does.
std::optional<std::int64_t> ShopPaymentTypes::find(std::string_view code) const {
    for (const auto& t : types_) {
        if (t.code == code) return t.id;
    }
    return std::nullopt;
}

// Turns the empty result of find into a database error naming the code, so a caller can pass it on
// with TRY. Only presence is tested: a type that is not active is still returned.
Result<std::int64_t> ShopPaymentTypes::required(const char* code) const {
    const auto id = find(code);
    if (!id) return AppError::database(std::string("no payment type with code ") + code);
    return *id;
}

Result<PaymentTotals> check_payments(std::int64_t total_paisa, const std::vector<PaymentLine>& payments,
                                     const std::vector<std::int64_t>& cash_type_ids,
                                     std::optional<std::int64_t> cash_tendered_paisa, bool credit_allowed) {
    // The sums are kept in 128 bits so that a long list of large payments cannot overflow before
    // it is compared with the total.
    __int128 paid = 0;
    __int128 cash = 0;
    // Every amount is checked in a pass of its own before anything is summed, so a bad amount is
    // reported ahead of an overpaid or unpaid bill.
    for (const auto& p : payments) {
        if (p.amountPaisa <= 0) return AppError::validation("errors.paymentAmount");
        TRY(money::require_entry_amount(p.amountPaisa));
    }
    if (cash_tendered_paisa) TRY(money::require_entry_amount(*cash_tendered_paisa));
    for (const auto& p : payments) {
        paid += p.amountPaisa;
        if (std::find(cash_type_ids.begin(), cash_type_ids.end(), p.paymentTypeId) != cash_type_ids.end()) {
            cash += p.amountPaisa;
        }
    }
    // With a total of 100000 and lines of 60000 in cash and 30000 by another type, paid is 90000
    // and credit 10000, which passes only when credit is allowed. A negative total always ends as
    // overpaid, since paid is never below 0.
    const __int128 credit = static_cast<__int128>(total_paisa) - paid;
    if (credit < 0) return AppError::validation("errors.overpaid");
    if (credit > 0 && !credit_allowed) return AppError::validation("errors.unpaid");
    __int128 change = 0;
    if (cash_tendered_paisa) {
        // Change is measured against the cash lines, not the total: 70000 tendered for 60000 in
        // cash gives 10000, and 50000 tendered is refused. Without a cash line the whole tendered
        // amount comes back as change.
        change = static_cast<__int128>(*cash_tendered_paisa) - cash;
        if (change < 0) return AppError::validation("errors.tenderedLess");
    }
    // Each fits in 64 bits: paid and cash lie between 0 and the total, change between 0 and the
    // cash tendered.
    PaymentTotals out;
    out.paidPaisa = static_cast<std::int64_t>(paid);
    out.creditPaisa = static_cast<std::int64_t>(credit);
    out.cashPaisa = static_cast<std::int64_t>(cash);
    out.changePaisa = static_cast<std::int64_t>(change);
    return out;
}

Result<repo::CustomerBillFacts> customer_bill_facts(db::Db& db, std::int64_t customer_id) {
    TDM_REQUIRES_LOCK(db);
    auto facts = TRY(repo::customer_bill_facts_row(db, customer_id));
    // An empty row is the user's error to see, while a failed read has already left through TRY.
    if (!facts) return AppError::validation("errors.customerGone");
    return std::move(*facts);
}

Result<std::int64_t> edited_invoice_balance_effect(db::Db& db, const repo::StoredInvoice* editing) {
    TDM_REQUIRES_LOCK(db);
    if (!editing) return std::int64_t{0};
    // Store credit of 2000, stored credit of 5000 and 3000 collected give 4000. The checked steps
    // return an error on overflow rather than a wrapped balance.
    const auto store_credit = TRY(repo::invoice_store_credit_paid_paisa(db, editing->id));
    const auto collected = TRY(repo::invoice_collected_paisa(db, editing->id));
    return money::checked_sub(TRY(money::checked_add(store_credit, editing->creditPaisa)), collected);
}

}  // namespace tdm::invoice
