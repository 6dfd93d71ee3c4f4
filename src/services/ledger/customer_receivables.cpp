/*
 * Joins two reads, the debtors and their account lines, into one list with ageing per customer and
 * running totals. The lines are first gathered into one tally per customer, then each debtor picks
 * up its own by id, and the order of the debtor query is kept.
 */
#include "services/ledger/customer_receivables.h"

#include <unordered_map>

#include "core/calendar.h"
#include "core/money.h"
#include "db/contracts.h"
#include "db/repo/ledger/customer_ledger.h"
#include "services/business_day.h"

namespace tdm::ledger {

namespace {

// Every debtor's tally, from the lines in any order.
std::unordered_map<std::int64_t, AgeingTally> tallies_by_customer(const std::vector<repo::DebtorLine>& lines,
                                                                  calendar::Date reference) {
    std::unordered_map<std::int64_t, AgeingTally> by_customer;
    for (const auto& line : lines) {
        // The first line of a customer creates the tally with the reference date; later lines find
        // it and add to it, so lines need not be grouped by customer.
        by_customer.try_emplace(line.customerId, reference).first->second.add(line.date, line.amountPaisa);
    }
    return by_customer;
}

}  // namespace

Result<Receivables> load_receivables(db::Db& db, Instant now) {
    TDM_REQUIRES_LOCK(db);
    Receivables out;
    out.asOf = TRY(business_date(db, now));
    auto reference = calendar::leading_date(out.asOf);
    if (!reference) return AppError::internal("business date is no date: " + out.asOf);
    const auto debtors = TRY(repo::debtors(db));
    const auto lines = TRY(repo::debtor_lines(db));
    const auto by_customer = tallies_by_customer(lines, *reference);
    out.rows.reserve(debtors.size());
    for (const auto& d : debtors) {
        ReceivableRow row{d.customerId, d.name, d.phone, d.balancePaisa, d.creditLimitPaisa, d.lastPaymentDate, {}};
        // A debtor without any lines keeps its default ageing buckets and still counts in the
        // total.
        if (auto it = by_customer.find(d.customerId); it != by_customer.end()) {
            row.ageing = it->second.buckets();
        }
        TRY(add_buckets(out.ageingTotal, row.ageing));
        // The sum is checked, so a total too large for 64 bits fails the whole load instead of
        // wrapping round.
        out.totalPaisa = TRY(money::checked_add(out.totalPaisa, row.balancePaisa));
        out.rows.push_back(std::move(row));
    }
    return out;
}

}  // namespace tdm::ledger
