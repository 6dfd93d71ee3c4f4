/*
 * Works out what the shop owes a supplier in two ways: from four totals, for the balance stored on
 * the supplier, and by merging documents with payments line by line, for the statement. In both,
 * payments lower the figure, and the checked arithmetic turns an overflow into an error instead of
 * a wrong balance.
 */
#include "services/ledger/supplier_balance.h"

#include "core/money.h"
#include "db/contracts.h"

namespace tdm::ledger {

namespace {

// Places payments among documents of the same date: kind order 1 comes before a payment, 3 after
// it.
constexpr int kPaymentKindOrder = 2;

// Compares by date, then kind order, then row id. On a full tie it answers false, so the document
// goes first.
bool payment_first(const repo::SupplierPaymentLine& payment, const repo::LedgerRow& document) {
    const auto& date = payment.row.businessDate;
    if (date != document.entry.date) return date < document.entry.date;
    if (kPaymentKindOrder != document.kindOrder) return kPaymentKindOrder < document.kindOrder;
    return payment.row.id < document.rowId;
}

// The amount is negated because a payment reduces the debt. The closing 0 is the balance, which
// the merge in load_supplier_ledger fills in.
repo::LedgerEntry payment_entry(const repo::SupplierPaymentLine& payment) {
    const auto& p = payment.row;
    std::string reference = p.reference.empty() ? p.paymentType : p.paymentType + " " + p.reference;
    return {p.businessDate, "payment", std::move(reference), payment.poId, p.id, -p.amountPaisa, 0};
}

// What the shop owes: openings and the orders' payable amounts, less what was paid and sent back.
Result<std::int64_t> supplier_balance(const repo::SupplierBalanceTerms& t) {
    // Openings 1000, payable 5000, payments 2000 and returns 500 give 6000, then 4000, then 3500.
    // The result is below zero when more was paid and sent back than was owed.
    const std::int64_t owed = TRY(money::checked_add(t.openingsPaisa, t.payablePaisa));
    return money::checked_sub(TRY(money::checked_sub(owed, t.paymentsPaisa)), t.returnsPaisa);
}

}  // namespace

Result<std::int64_t> update_supplier_balance(db::Db& db, std::int64_t supplier_id, const std::string& now) {
    TDM_REQUIRES_WRITE_TX(db);
    // A failed read or an overflow returns here, so the stored balance keeps its former value.
    const std::int64_t balance = TRY(supplier_balance(TRY(repo::supplier_balance_terms(db, supplier_id))));
    TRY(repo::set_supplier_balance(db, supplier_id, balance, now));
    return balance;
}

Result<SupplierLedger> load_supplier_ledger(db::Db& db, std::int64_t supplier_id) {
    TDM_REQUIRES_LOCK(db);
    auto name = TRY(repo::supplier_company_name(db, supplier_id));
    if (!name) return AppError::not_found();
    const auto documents = TRY(repo::supplier_document_rows(db, supplier_id));
    auto payments = TRY(repo::supplier_payment_lines(db, supplier_id));
    SupplierLedger ledger;
    ledger.supplierId = supplier_id;
    ledger.name = std::move(*name);
    ledger.entries.reserve(documents.size() + payments.size());
    // Both lists come in ledger order (payments by date and id, all of kind order 2): merge them.
    std::size_t d = 0;
    std::int64_t running = 0;
    for (std::size_t p = 0; d < documents.size() || p < payments.size();) {
        // The check for used-up documents comes before payment_first, which would otherwise read
        // past the end of the list. Each turn takes exactly one line from one list.
        const bool take_payment =
            p < payments.size() && (d == documents.size() || payment_first(payments[p], documents[d]));
        repo::LedgerEntry entry = take_payment ? payment_entry(payments[p++]) : documents[d++].entry;
        running = TRY(money::checked_add(running, entry.amountPaisa));
        entry.balancePaisa = running;
        ledger.entries.push_back(std::move(entry));
    }
    ledger.balancePaisa = running;
    ledger.payments.reserve(payments.size());
    // The rows are moved out only now, since the merge above still reads them.
    for (auto& line : payments) ledger.payments.push_back(std::move(line.row));
    return ledger;
}

}  // namespace tdm::ledger
