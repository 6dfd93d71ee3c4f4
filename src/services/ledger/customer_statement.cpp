/*
 * Derives a customer's statement and account record from the stored lines. load_customer_account
 * confirms the customer, builds the entries through customer_ledger and uses those same entries
 * for the ageing, so statement and ageing rest on one read.
 */
#include "services/ledger/customer_statement.h"

#include "core/calendar.h"
#include "core/money.h"
#include "db/contracts.h"
#include "db/repo/ledger/accounts.h"
#include "services/business_day.h"
#include "services/customers/customer_balance.h"

namespace tdm::ledger {

Result<std::vector<repo::StatementEntry>> customer_ledger(db::Db& db, std::int64_t customer_id) {
    TDM_REQUIRES_LOCK(db);
    auto lines = TRY(repo::statement_lines(db, customer_id));
    std::int64_t running = 0;
    for (auto& line : lines) {
        // Lines of 1000, -400 and 250 get the balances 1000, 600 and 850, so the result depends on
        // the order in which the lines arrive.
        running = TRY(money::checked_add(running, line.amountPaisa));
        line.balancePaisa = running;
    }
    return lines;
}

Result<CustomerAccount> load_customer_account(db::Db& db, Instant now, std::int64_t customer_id) {
    TDM_REQUIRES_LOCK(db);
    auto contact = TRY(repo::customer_contact(db, customer_id));
    // The test for an unknown customer has to be made here, because customer_ledger answers an
    // unknown id with an empty list and no error.
    if (!contact) return AppError::not_found();
    CustomerAccount account;
    account.customerId = customer_id;
    account.name = std::move(contact->name);
    account.phone = std::move(contact->phone);
    account.creditLimitPaisa = contact->creditLimitPaisa;
    account.entries = TRY(customer_ledger(db, customer_id));
    const std::string today = TRY(business_date(db, now));
    account.balancePaisa = TRY(balance::customer_balance(db, customer_id));
    auto reference = calendar::leading_date(today);
    if (!reference) return AppError::internal("business date is no date: " + today);
    account.ageing = ageing_buckets(account.entries, *reference);
    return account;
}

}  // namespace tdm::ledger
