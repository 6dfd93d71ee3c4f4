/*
 * Reads the six sums that make up a customer's balance in one statement, and writes a finished
 * balance back to the customer's row. The two steps are not linked here: the caller adds the terms
 * and passes the result on, so the stored column is only as fresh as the last such call.
 */
#include "db/repo/ledger/customer_balance.h"

#include "core/money.h"
#include "db/contracts.h"
#include "db/row_reader.h"
#include "db/split_sum.h"

namespace tdm::repo {

namespace {

// One row per term, in term order, each summed exactly in two halves (db/split_sum.h) and added
// up by the caller in checked 64-bit arithmetic.
std::string term_sum(int term, std::string_view value, std::string_view rows) {
    // The term number leads each row so that the union can be sorted by it.
    return "SELECT " + std::to_string(term) + ", " + db::split_sum_columns(value) + " " + std::string(rows);
}

// The number of terms must equal kBalanceTermCount, and ORDER BY is what ties rows to array
// positions. With an advance of 500, term 3 is -500; a bill of 300 paid from it adds +300 in term
// 2, leaving -200, an advance of 200.
const std::string kBalanceTermsSql =
    term_sum(0, "amount_paisa", "FROM customer_opening_balances WHERE customer_id = ?1 AND deleted_at IS NULL") +
    " UNION ALL " + term_sum(1, "credit_paisa", "FROM invoices WHERE customer_id = ?1 AND deleted_at IS NULL") +
    " UNION ALL " +
    term_sum(2, "p.amount_paisa",
             "FROM invoice_payments p JOIN invoices i ON i.id = p.invoice_id "
             "JOIN payment_types t ON t.id = p.payment_type_id "
             "WHERE i.customer_id = ?1 AND i.deleted_at IS NULL AND t.code = 'store_credit'") +
    " UNION ALL " +
    term_sum(3, "CASE kind WHEN 'receipt' THEN -amount_paisa ELSE amount_paisa END",
             "FROM customer_payments WHERE customer_id = ?1 AND deleted_at IS NULL") +
    " UNION ALL " +
    term_sum(4, "-total_paisa",
             "FROM returns WHERE customer_id = ?1 AND deleted_at IS NULL "
             "AND refund_method IN ('account', 'store_credit')") +
    " UNION ALL " +
    term_sum(5, "e.difference_paisa",
             "FROM exchanges e JOIN returns r ON r.id = e.return_id "
             "WHERE r.customer_id = ?1 AND r.deleted_at IS NULL AND e.settlement = 'store_credit'") +
    " ORDER BY 1";

constexpr const char* kStoreBalanceSql = "UPDATE customers SET balance_paisa = ?2, updated_at = ?3 WHERE id = ?1";

}  // namespace

Result<BalanceTerms> customer_balance_terms(db::Db& db, std::int64_t customer_id) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kBalanceTermsSql));
    stmt.bind(1, customer_id);
    return db::read_split_terms<kBalanceTermCount>(stmt, "customer balance");
}

// Replaces the old balance and does not add to it, so balance_paisa must be the full sum of the
// terms.
Result<void> store_customer_balance(db::Db& db, std::int64_t customer_id, std::int64_t balance_paisa,
                                    const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kStoreBalanceSql, customer_id, balance_paisa, at);
}

}  // namespace tdm::repo
