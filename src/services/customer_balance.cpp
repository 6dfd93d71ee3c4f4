#include "services/customer_balance.h"

#include "core/money.h"

namespace tdm::balance {

namespace {

// Six terms, each summed over the customer's live rows, added up in checked 64-bit arithmetic
// here rather than in SQL, where an overflowing sum would turn into a floating-point number.
//  0 + opening balances
//  1 + unpaid part of each invoice
//  2 + bill payments taken from the advance (payment type "store_credit")
//  3 - receipts; + refunds of advance and signed adjustments
//  4 - credit notes refunded to the account or kept as store credit
//  5 + exchange differences kept as store credit
constexpr const char* kBalanceTermsSql =
    "SELECT "
    "(SELECT COALESCE(SUM(amount_paisa), 0) FROM customer_opening_balances "
    "   WHERE customer_id = ?1 AND deleted_at IS NULL), "
    "(SELECT COALESCE(SUM(credit_paisa), 0) FROM invoices WHERE customer_id = ?1 AND deleted_at IS NULL), "
    "(SELECT COALESCE(SUM(p.amount_paisa), 0) FROM invoice_payments p "
    "   JOIN invoices i ON i.id = p.invoice_id JOIN payment_types t ON t.id = p.payment_type_id "
    "   WHERE i.customer_id = ?1 AND i.deleted_at IS NULL AND t.code = 'store_credit'), "
    "(SELECT COALESCE(SUM(CASE kind WHEN 'receipt' THEN -amount_paisa ELSE amount_paisa END), 0) "
    "   FROM customer_payments WHERE customer_id = ?1 AND deleted_at IS NULL), "
    "(SELECT COALESCE(-SUM(total_paisa), 0) FROM returns "
    "   WHERE customer_id = ?1 AND deleted_at IS NULL AND refund_method IN ('account', 'store_credit')), "
    "(SELECT COALESCE(SUM(e.difference_paisa), 0) FROM exchanges e JOIN returns r ON r.id = e.return_id "
    "   WHERE r.customer_id = ?1 AND r.deleted_at IS NULL AND e.settlement = 'store_credit')";

constexpr const char* kStoreBalanceSql = "UPDATE customers SET balance_paisa = ?2, updated_at = ?3 WHERE id = ?1";

constexpr int kTerms = 6;

}  // namespace

Result<std::int64_t> customer_balance(db::Db& db, std::int64_t customer_id) {
    auto stmt = TRY(db.prepare(kBalanceTermsSql));
    stmt.bind(1, customer_id);
    if (!TRY(stmt.step())) return AppError::database("customer balance query answered no row");
    std::int64_t balance = 0;
    for (int term = 0; term < kTerms; ++term) balance = TRY(money::checked_add(balance, stmt.get_int(term)));
    return balance;
}

Result<std::int64_t> update_customer_balance(db::Db& db, std::int64_t customer_id, const std::string& now) {
    std::int64_t balance = TRY(customer_balance(db, customer_id));
    TRY(db.run(kStoreBalanceSql, customer_id, balance, now));
    return balance;
}

}  // namespace tdm::balance
