// Who owes the shop money, how much and since when: every live customer whose stored balance is
// above 0, largest debt first, with the ageing of the unpaid debt and the totals over all.
// REQUIRES: connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/instant.h"
#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"
#include "services/ledger/customer_ageing.h"

namespace tdm::ledger {

struct ReceivableRow {
    std::int64_t customerId = 0;
    std::string name;
    std::string phone;
    std::int64_t balancePaisa = 0;
    std::optional<std::int64_t> creditLimitPaisa;
    std::optional<std::string> lastPaymentDate;
    AgeingBuckets ageing;
};
TDM_DOCS(ReceivableRow, "One customer who owes the shop money.",
         {"balancePaisa", "The stored balance, always above 0 here."},
         {"lastPaymentDate", "The latest receipt's business date; none when there is no receipt."},
         {"ageing", "Unpaid debits by age: 0-30, 31-60, 61-90 and 91 days and more."})
TDM_RECORD(ReceivableRow, customerId, name, phone, balancePaisa, creditLimitPaisa, lastPaymentDate, ageing)

struct Receivables {
    std::string asOf;
    std::vector<ReceivableRow> rows;
    std::int64_t totalPaisa = 0;
    AgeingBuckets ageingTotal;
};
TDM_DOCS(Receivables, "Every debtor, largest balance first, with the totals.",
         {"asOf", "Today's business date, the reference date of the ageing."})
TDM_RECORD(Receivables, asOf, rows, totalPaisa, ageingTotal)

// The list as of the business date of `now`.
Result<Receivables> load_receivables(db::Db& db, Instant now);

}  // namespace tdm::ledger
