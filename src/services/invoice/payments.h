// Payments on a bill: the payment-type lookups of the engine, the final check of the payment lines
// against the bill total (paid, credit, cash, change), and the two customer reads a sale needs.
//
// REQUIRES (all that take a Db): connection locked; nothing here writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/invoice_draft.h"
#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/catalog/lookups.h"
#include "db/repo/invoice/sale_party_facts.h"

namespace tdm::repo {
struct StoredInvoice;
}

namespace tdm::invoice {

struct PaymentTotals {
    std::int64_t paidPaisa = 0;
    std::int64_t creditPaisa = 0;  // total - paid: added to the customer's balance
    std::int64_t cashPaisa = 0;    // paid with cash types
    std::int64_t changePaisa = 0;  // tendered - cash, 0 when nothing was tendered
};
TDM_DOCS(PaymentTotals, "", {"creditPaisa", "Unpaid part, added to the customer's balance."})
TDM_RECORD(PaymentTotals, paidPaisa, creditPaisa, cashPaisa, changePaisa)

// The shop's payment types read once, for the several questions building one bill asks of them.
class ShopPaymentTypes {
public:
    static Result<ShopPaymentTypes> load(db::Db& db);
    // By code, as the functions above; 'exchange' is required as 'cash' is.
    Result<std::int64_t> cash() const { return required("cash"); }
    Result<std::int64_t> exchange() const { return required("exchange"); }
    std::optional<std::int64_t> store_credit() const { return find("store_credit"); }
    // Active types, plus the exchange type whether active or not, in load order.
    std::vector<std::int64_t> usable_ids() const;
    // The types that count as cash, in load order.
    std::vector<std::int64_t> cash_ids() const;

private:
    explicit ShopPaymentTypes(std::vector<repo::PaymentType> types) : types_(std::move(types)) {}
    std::optional<std::int64_t> find(std::string_view code) const;
    Result<std::int64_t> required(const char* code) const;

    std::vector<repo::PaymentType> types_;
};

// Validation, in this order: "errors.paymentAmount", "errors.amountTooLarge" (a payment or the
// cash tendered past money::kLargestEntryPaisa), "errors.overpaid", "errors.unpaid",
// "errors.tenderedLess".
Result<PaymentTotals> check_payments(std::int64_t total_paisa, const std::vector<PaymentLine>& payments,
                                     const std::vector<std::int64_t>& cash_type_ids,
                                     std::optional<std::int64_t> cash_tendered_paisa, bool credit_allowed);

// "errors.customerGone" when the customer is missing or deleted.
Result<repo::CustomerBillFacts> customer_bill_facts(db::Db& db, std::int64_t customer_id);

// What the edited invoice added to its customer's balance: its store-credit payments plus its
// stored credit, minus the earlier balance collected with it. 0 without an edited invoice. A
// database fault is returned as such (never counted as 0).
Result<std::int64_t> edited_invoice_balance_effect(db::Db& db, const repo::StoredInvoice* editing);

}  // namespace tdm::invoice
