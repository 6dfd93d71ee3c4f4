// A customer's receivable account, derived on every read from the rows that move it: the
// statement with its running balance, the ageing of what is unpaid, and the account record the
// account screen shows and the account writers answer with.
//
// The statement sums exactly the rows customer_balance sums, with the same signs, so the last
// running balance equals the live balance read under the same lock.
// REQUIRES (all): connection locked (in the caller's transaction when it writes).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/instant.h"
#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/ledger/customer_ledger.h"
#include "services/ledger/customer_ageing.h"

namespace tdm::ledger {

// The statement in order, each line with the balance after it; an id without rows answers an
// empty list. A running balance that cannot fit is an internal fault.
Result<std::vector<repo::StatementEntry>> customer_ledger(db::Db& db, std::int64_t customer_id);

struct CustomerAccount {
    std::int64_t customerId = 0;
    std::string name;
    std::string phone;
    std::int64_t balancePaisa = 0;
    std::optional<std::int64_t> creditLimitPaisa;
    std::vector<repo::StatementEntry> entries;
    AgeingBuckets ageing;
};
TDM_DOCS(CustomerAccount, "A customer's account with its whole statement, oldest line first.",
         {"balancePaisa", "The live balance: + owes the shop, - advance."},
         {"creditLimitPaisa", "No limit when absent."},
         {"ageing", "Unpaid debits by age: 0-30, 31-60, 61-90 and 91 days and more."})
TDM_RECORD(CustomerAccount, customerId, name, phone, balancePaisa, creditLimitPaisa, entries, ageing)

// The account of any customer row, deleted or merged ones too; NotFound when no row has the id.
// The ageing is taken against the business date of `now`.
Result<CustomerAccount> load_customer_account(db::Db& db, Instant now, std::int64_t customer_id);

}  // namespace tdm::ledger
