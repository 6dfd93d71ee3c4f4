#include "services/invoice/payments.h"

#include <algorithm>

#include "core/money.h"
#include "db/repo/invoice/invoices.h"
#include "db/repo/catalog/lookups.h"

namespace tdm::invoice {
namespace {

constexpr const char* kPaymentTypeIdByCode = "SELECT id FROM payment_types WHERE code = ?1";
constexpr const char* kCustomerBillFacts =
    "SELECT kind, ntn, gst_number, credit_limit_paisa FROM customers WHERE id = ?1 AND deleted_at IS NULL";
constexpr const char* kStoreCreditPaidOnInvoice =
    "SELECT COALESCE(SUM(p.amount_paisa), 0) FROM invoice_payments p "
    "JOIN payment_types t ON t.id = p.payment_type_id WHERE p.invoice_id = ?1 AND t.code = 'store_credit'";
constexpr const char* kCollectedWithInvoice =
    "SELECT COALESCE(SUM(amount_paisa), 0) FROM customer_payments WHERE invoice_id = ?1 AND deleted_at IS NULL";

Result<std::optional<std::int64_t>> type_id_by_code(db::Db& db, const char* code) {
    return db.query_int(kPaymentTypeIdByCode, code);
}

Result<std::int64_t> required_type_id(db::Db& db, const char* code) {
    auto id = TRY(type_id_by_code(db, code));
    if (!id) return AppError::database(std::string("no payment type with code ") + code);
    return *id;
}

}  // namespace

Result<std::int64_t> cash_payment_type_id(db::Db& db) { return required_type_id(db, "cash"); }
Result<std::optional<std::int64_t>> store_credit_payment_type_id(db::Db& db) {
    return type_id_by_code(db, "store_credit");
}

Result<ShopPaymentTypes> ShopPaymentTypes::load(db::Db& db) {
    return ShopPaymentTypes(TRY(repo::load_payment_types(db)));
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

Result<std::int64_t> ShopPaymentTypes::required(const char* code) const {
    const auto id = find(code);
    if (!id) return AppError::database(std::string("no payment type with code ") + code);
    return *id;
}

Result<PaymentTotals> check_payments(std::int64_t total_paisa, const std::vector<PaymentLine>& payments,
                                     const std::vector<std::int64_t>& cash_type_ids,
                                     std::optional<std::int64_t> cash_tendered_paisa, bool credit_allowed) {
    __int128 paid = 0;
    __int128 cash = 0;
    for (const auto& p : payments) {
        if (p.amountPaisa <= 0) return AppError::validation("errors.paymentAmount");
    }
    for (const auto& p : payments) {
        paid += p.amountPaisa;
        if (std::find(cash_type_ids.begin(), cash_type_ids.end(), p.paymentTypeId) != cash_type_ids.end()) {
            cash += p.amountPaisa;
        }
    }
    const __int128 credit = static_cast<__int128>(total_paisa) - paid;
    if (credit < 0) return AppError::validation("errors.overpaid");
    if (credit > 0 && !credit_allowed) return AppError::validation("errors.unpaid");
    __int128 change = 0;
    if (cash_tendered_paisa) {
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

Result<CustomerBillFacts> customer_bill_facts(db::Db& db, std::int64_t customer_id) {
    auto stmt = TRY(db.prepare(kCustomerBillFacts));
    stmt.bind_all(customer_id);
    if (!TRY(stmt.step())) return AppError::validation("errors.customerGone");
    CustomerBillFacts facts;
    facts.kind = stmt.get_text(0);
    facts.ntn = stmt.get_opt_text(1).value_or("");
    facts.gstNumber = stmt.get_opt_text(2).value_or("");
    facts.creditLimitPaisa = stmt.get_opt_int(3);
    return facts;
}

Result<std::int64_t> edited_invoice_balance_effect(db::Db& db, const repo::StoredInvoice* editing) {
    if (!editing) return std::int64_t{0};
    const auto store_credit = TRY(db.query_int(kStoreCreditPaidOnInvoice, editing->id)).value_or(0);
    const auto collected = TRY(db.query_int(kCollectedWithInvoice, editing->id)).value_or(0);
    return money::checked_sub(TRY(money::checked_add(store_credit, editing->creditPaisa)), collected);
}

}  // namespace tdm::invoice
