#include "services/customers/customer_balance.h"

#include "core/money.h"
#include "db/contracts.h"
#include "db/repo/ledger/customer_balance.h"

namespace tdm::balance {

// The terms are added here in checked 64-bit arithmetic rather than in SQL, where an overflowing
// sum would turn into a floating-point number.
Result<std::int64_t> customer_balance(db::Db& db, std::int64_t customer_id) {
    TDM_REQUIRES_LOCK(db);
    std::int64_t balance = 0;
    for (std::int64_t term : TRY(repo::customer_balance_terms(db, customer_id))) {
        balance = TRY(money::checked_add(balance, term));
    }
    return balance;
}

Result<std::int64_t> update_customer_balance(db::Db& db, std::int64_t customer_id, const std::string& now) {
    TDM_REQUIRES_LOCK(db);
    std::int64_t balance = TRY(customer_balance(db, customer_id));
    TRY(repo::store_customer_balance(db, customer_id, balance, now));
    return balance;
}

}  // namespace tdm::balance
