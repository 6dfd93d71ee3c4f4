// The supplier account store: the balance formula, the statement rows, and the payment rows.
// SQL in, records out; the rules live in services/ledger/supplier_*.
//
// The balance is opening balances + what orders owe (kPoPayableExpr) - live payments - debit
// notes, summed from the live rows each time; the statement walks the same rows in date order.
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/purchasing/purchases.h"

namespace tdm::repo {

struct LedgerEntry {
    std::string date;
    std::string kind;  // "opening", "purchase", "return" or "payment"
    std::string reference;
    std::optional<std::int64_t> poId;
    std::optional<std::int64_t> paymentId;
    std::int64_t amountPaisa = 0;   // + the shop owes more, - it paid or sent goods back
    std::int64_t balancePaisa = 0;  // running balance after this entry
};
TDM_RECORD(LedgerEntry, date, kind, reference, poId, paymentId, amountPaisa, balancePaisa)

// The sums of the supplier's live rows that make its balance, each by kind; "errors.amountTooLarge"
// for a sum past the int64 range.
struct SupplierBalanceTerms {
    std::int64_t openingsPaisa = 0;
    std::int64_t payablePaisa = 0;  // the orders' payable amounts
    std::int64_t paymentsPaisa = 0;
    std::int64_t returnsPaisa = 0;
};
Result<SupplierBalanceTerms> supplier_balance_terms(db::Db& db, std::int64_t supplier_id);
Result<void> set_supplier_balance(db::Db& db, std::int64_t supplier_id, std::int64_t balance_paisa,
                                  const std::string& now);
// One statement line with the keys that order it: date, then kind (0 openings, 1 purchases,
// 2 returns and payments), then the row id within its own table.
struct LedgerRow {
    LedgerEntry entry;
    int kindOrder = 0;
    std::int64_t rowId = 0;
};
// The supplier's live openings, owing orders and debit notes in ledger order, without running
// balances.
Result<std::vector<LedgerRow>> supplier_document_rows(db::Db& db, std::int64_t supplier_id);

// A live payment of the supplier with the order it was made against.
struct SupplierPaymentLine {
    SupplierPaymentRow row;
    std::optional<std::int64_t> poId;
};
// The supplier's live payments by business date, then id.
Result<std::vector<SupplierPaymentLine>> supplier_payment_lines(db::Db& db, std::int64_t supplier_id);
// The company name of any supplier row, deleted or not.
Result<std::optional<std::string>> supplier_company_name(db::Db& db, std::int64_t supplier_id);
Result<bool> live_supplier_exists(db::Db& db, std::int64_t supplier_id);
Result<bool> live_po_of_supplier(db::Db& db, std::int64_t po_id, std::int64_t supplier_id);

Result<std::int64_t> supplier_cash_type_id(db::Db& db);
// Active and not store credit.
Result<bool> supplier_payment_type_usable(db::Db& db, std::int64_t payment_type_id);

struct SupplierPaymentRecord {
    std::int64_t supplierId = 0;
    std::optional<std::int64_t> poId;
    std::string businessDate;
    std::int64_t amountPaisa = 0;
    std::int64_t paymentTypeId = 0;
    std::string reference;
    std::string note;
};
Result<std::int64_t> insert_supplier_payment(db::Db& db, const SupplierPaymentRecord& p, std::int64_t user_id,
                                             const std::string& now);

struct LiveSupplierPayment {
    std::int64_t supplierId = 0;
    std::optional<std::int64_t> poId;
    std::int64_t amountPaisa = 0;
    std::string businessDate;
};
Result<std::optional<LiveSupplierPayment>> live_supplier_payment(db::Db& db, std::int64_t payment_id);
Result<void> soft_delete_supplier_payment(db::Db& db, std::int64_t payment_id, std::int64_t user_id,
                                          const std::string& reason, const std::string& now);
// The sum of the order's live payments.
Result<std::int64_t> po_payments_sum(db::Db& db, std::int64_t po_id);
// The order's supplier; none for an order without one. Database error when the order is missing.
Result<std::optional<std::int64_t>> po_supplier_id(db::Db& db, std::int64_t po_id);

}  // namespace tdm::repo
