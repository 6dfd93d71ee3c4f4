#include "db/repo/ledger/customer_balance.h"

#include "core/money.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

// Each term is summed in SQL per source, but added up by the caller in checked 64-bit arithmetic:
// in SQL an overflowing sum would turn into a floating-point number.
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

// SQLite's SUM stops with this message where a term leaves the int64 range: money past what the
// balance column can hold, refused as every other such amount is.
AppError overflow_as_amount(AppError error) {
    if (error.detail() == "integer overflow") return AppError::validation(money::kAmountTooLarge);
    return error;
}

constexpr const char* kStoreBalanceSql = "UPDATE customers SET balance_paisa = ?2, updated_at = ?3 WHERE id = ?1";

}  // namespace

Result<BalanceTerms> customer_balance_terms(db::Db& db, std::int64_t customer_id) {
    auto stmt = TRY(db.prepare(kBalanceTermsSql));
    stmt.bind(1, customer_id);
    auto row = stmt.step();
    if (!row) return overflow_as_amount(row.error());
    if (!*row) return AppError::database("customer balance query answered no row");
    db::RowReader r(stmt);
    BalanceTerms terms{};
    for (auto& term : terms) term = r.integer();
    TRY(r.done("customer balance"));
    return terms;
}

Result<void> store_customer_balance(db::Db& db, std::int64_t customer_id, std::int64_t balance_paisa,
                                    const std::string& at) {
    return db.run(kStoreBalanceSql, customer_id, balance_paisa, at);
}

}  // namespace tdm::repo
