/*
 * Gives the amounts behind customer statements in two ways: sorted for one customer by SQL alone,
 * or for a list of customers in one pass over the tables. The bulk way first sums the store-credit
 * payments per invoice in a map, then reads all live lines, keeps those of the wanted customers
 * and adds the sums in C++. It also gathers each customer's earliest promised date, which has a
 * query of its own in the single case. Both ways must keep the same signs and filters, or a
 * customer's balance would depend on which one was called.
 */
#include "db/repo/ledger/customer_statements.h"

#include <unordered_map>

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

// The amounts of the customer statement, with the same sources and signs.
constexpr const char* kStatementAmounts =
    "SELECT date, amount FROM ("
    "  SELECT as_of_date AS date, created_at, id, amount_paisa AS amount "
    "  FROM customer_opening_balances WHERE customer_id = ?1 AND deleted_at IS NULL "
    "  UNION ALL "
    "  SELECT i.business_date, i.created_at, i.id, i.credit_paisa + COALESCE(("
    "    SELECT SUM(p.amount_paisa) FROM invoice_payments p JOIN payment_types t ON t.id = p.payment_type_id "
    "    WHERE p.invoice_id = i.id AND t.code = 'store_credit'), 0) "
    "  FROM invoices i WHERE i.customer_id = ?1 AND i.deleted_at IS NULL "
    "  UNION ALL "
    "  SELECT business_date, created_at, id, CASE WHEN kind = 'receipt' THEN -amount_paisa ELSE amount_paisa END "
    "  FROM customer_payments WHERE customer_id = ?1 AND deleted_at IS NULL "
    "  UNION ALL "
    "  SELECT business_date, created_at, id, "
    "    CASE WHEN refund_method IN ('account', 'store_credit') THEN -total_paisa ELSE 0 END "
    "  FROM returns WHERE customer_id = ?1 AND deleted_at IS NULL "
    "  UNION ALL "
    "  SELECT e.business_date, e.created_at, e.id, e.difference_paisa "
    "  FROM exchanges e JOIN returns r ON r.id = e.return_id "
    "  WHERE r.customer_id = ?1 AND r.deleted_at IS NULL AND e.settlement = 'store_credit'"
    ") ORDER BY date, created_at, id";

// MIN over no rows is NULL, so a customer without such an invoice has no promised date. An invoice
// stops counting once its credit_paisa is down to 0, even if its promised date is still stored.
constexpr const char* kEarliestPromise =
    "SELECT MIN(promissory_date) FROM invoices "
    "WHERE customer_id = ?1 AND deleted_at IS NULL AND promissory_date IS NOT NULL AND credit_paisa > 0";

// Every live statement line of every customer in one pass, as kStatementAmounts gives them, with
// the invoice id (its store-credit payments are added in C++) and the promised date of an invoice
// still on credit. Invoices that leave nothing on the account (most of them) are not returned.
constexpr const char* kAllStatementLines =
    "SELECT customer_id, as_of_date, amount_paisa, NULL, NULL "
    "FROM customer_opening_balances WHERE deleted_at IS NULL "
    "UNION ALL "
    "SELECT customer_id, business_date, credit_paisa, id, CASE WHEN credit_paisa > 0 THEN promissory_date END "
    "FROM invoices WHERE deleted_at IS NULL AND customer_id IS NOT NULL AND (credit_paisa <> 0 OR id IN ("
    "  SELECT p.invoice_id FROM payment_types t JOIN invoice_payments p ON p.payment_type_id = t.id "
    "  WHERE t.code = 'store_credit')) "
    "UNION ALL "
    "SELECT customer_id, business_date, CASE WHEN kind = 'receipt' THEN -amount_paisa ELSE amount_paisa END, "
    "NULL, NULL FROM customer_payments WHERE deleted_at IS NULL "
    "UNION ALL "
    "SELECT customer_id, business_date, "
    "CASE WHEN refund_method IN ('account', 'store_credit') THEN -total_paisa ELSE 0 END, NULL, NULL "
    "FROM returns WHERE deleted_at IS NULL AND customer_id IS NOT NULL "
    "UNION ALL "
    "SELECT r.customer_id, e.business_date, e.difference_paisa, NULL, NULL "
    "FROM exchanges e JOIN returns r ON r.id = e.return_id "
    "WHERE r.deleted_at IS NULL AND e.settlement = 'store_credit' AND r.customer_id IS NOT NULL";

// Payments of deleted invoices are read as well, but their sums are never looked up, because
// kAllStatementLines returns live invoices only.
constexpr const char* kStoreCreditPayments =
    "SELECT p.invoice_id, p.amount_paisa FROM payment_types t JOIN invoice_payments p ON p.payment_type_id = t.id "
    "WHERE t.code = 'store_credit'";

// The store-credit payments of each invoice, added up.
Result<std::unordered_map<std::int64_t, std::int64_t>> store_credit_by_invoice(db::Db& db) {
    auto stmt = TRY(db.prepare(kStoreCreditPayments));
    std::unordered_map<std::int64_t, std::int64_t> sums;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        const std::int64_t invoice = r.integer();
        const std::int64_t amount = r.integer();
        TRY(r.done("store-credit payments"));
        // A new key starts at 0, so the first payment needs no special case: payments of 1000 and
        // 500 on one invoice take its sum to 1000, then to 1500.
        auto& sum = sums[invoice];
        // Signed overflow is undefined in C++, so the addition is checked and a sum that does not
        // fit ends the call with an error instead of a wrong balance.
        if (__builtin_add_overflow(sum, amount, &sum)) return AppError::internal("store credit overflow");
    }
    return sums;
}

}  // namespace

// Lines of 0 are kept, such as a bill with nothing left on the account; customer_statements drops
// them.
Result<std::vector<StatementAmount>> statement_amounts(db::Db& db, std::int64_t customer_id) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kStatementAmounts));
    stmt.bind_all(customer_id);
    std::vector<StatementAmount> lines;
    while (TRY(stmt.step())) {
        lines.push_back(TRY(db::read_whole_row(
            stmt,
            [](db::RowReader& r) {
                // The braces matter: their reads run from left to right, so the date is taken
                // before the amount. As arguments in parentheses the two reads could run in either
                // order.
                return StatementAmount{r.text(), r.integer()};
            },
            "statement amounts")));
    }
    return lines;
}

Result<std::optional<std::string>> earliest_promise_date(db::Db& db, std::int64_t customer_id) {
    TDM_REQUIRES_LOCK(db);
    return db.query_text(kEarliestPromise, customer_id);
}

// With customer_ids {40, 12}, a line of customer 12 is returned with position 1, and promises[1]
// holds that customer's date. The ids should be distinct: emplace keeps the first position of a
// repeated id, so the later position would get no lines and no promise.
Result<CustomerStatements> customer_statements(db::Db& db, const std::vector<std::int64_t>& customer_ids) {
    TDM_REQUIRES_LOCK(db);
    // No debtor, no statement to read: the shop's whole history would be read for nothing.
    if (customer_ids.empty()) return CustomerStatements{};
    std::unordered_map<std::int64_t, std::uint32_t> position;
    position.reserve(customer_ids.size());
    for (std::size_t i = 0; i < customer_ids.size(); ++i) {
        position.emplace(customer_ids[i], static_cast<std::uint32_t>(i));
    }
    // Read in full before the main query, so that each invoice line can be completed as soon as it
    // is met.
    const auto store_credit = TRY(store_credit_by_invoice(db));
    CustomerStatements out;
    // Sized for all the customers at once, so promises[i] exists even for one without any line or
    // promise.
    out.promises.resize(customer_ids.size());
    auto stmt = TRY(db.prepare(kAllStatementLines));
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        const std::int64_t customer = r.integer();
        std::string date = r.text();
        std::int64_t amount = r.integer();
        const auto invoice = r.opt_integer();
        auto promised = r.opt_text();
        TRY(r.done("statement lines"));
        auto found = position.find(customer);
        // The query reads the lines of every customer; the choice of the wanted ones is made here.
        if (found == position.end()) continue;
        // Only invoice rows carry an id. The query gives just their credit_paisa, so 4000 on
        // credit with 1000 in the map becomes 5000, the amount kStatementAmounts works out in SQL.
        if (invoice) {
            if (auto paid = store_credit.find(*invoice); paid != store_credit.end()) {
                if (__builtin_add_overflow(amount, paid->second, &amount)) {
                    return AppError::internal("statement amount overflow");
                }
            }
        }
        // A line of 0 neither owes nor pays anything.
        if (amount != 0) out.lines.push_back({found->second, amount, std::move(date)});
        // The query gives a promised date only for an invoice with credit above 0, the same
        // condition as in kEarliestPromise. The dates are compared as text, so the smallest is the
        // earliest only when they are written year first.
        if (promised) {
            auto& promise = out.promises[found->second];
            if (!promise || *promised < *promise) promise = std::move(promised);
        }
    }
    return out;
}

}  // namespace tdm::repo
