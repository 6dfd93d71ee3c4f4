// The customer statement as stored rows give it: the lines of one customer's account from its
// five sources (opening balances, invoices, customer payments, credit notes, exchanges kept as
// store credit), and the dated amounts of every debtor at once for the receivables list.
//
// Every line is the effect on what the customer owes (+ owes more); soft-deleted rows are never
// read. The order is date, then created_at, then the row id, all ascending.
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

struct StatementEntry {
    std::string date;
    std::string kind;  // opening, invoice, receipt, refund, adjustment, return, exchange
    std::int64_t id = 0;
    std::string reference;
    std::string note;
    std::int64_t amountPaisa = 0;
    std::int64_t balancePaisa = 0;
    std::optional<std::int64_t> totalPaisa;
};
TDM_DOCS(StatementEntry,
         "One line of a customer's statement. `amount_paisa` is the effect on the balance (+ owes more).",
         {"id", "The row id in the line's own table (ids of different kinds may coincide)."},
         {"balancePaisa", "Running balance after this line."},
         {"totalPaisa", "Invoices: the bill total (the amount above is only its unpaid part)."})
TDM_RECORD(StatementEntry, date, kind, id, reference, note, amountPaisa, balancePaisa, totalPaisa)

// The customer's lines in statement order, each with balancePaisa 0 (the caller keeps the
// running balance). An id without rows answers an empty list.
Result<std::vector<StatementEntry>> statement_lines(db::Db& db, std::int64_t customer_id);

// One statement amount of a debtor.
struct DebtorLine {
    std::int64_t customerId = 0;
    std::string date;
    std::int64_t amountPaisa = 0;
};
// The statement amounts of every live customer whose stored balance is above 0, in no particular
// order: enough for the ageing, which needs only each line's date and amount. An invoice's part
// paid from the advance comes as a line of its own on the invoice's date.
Result<std::vector<DebtorLine>> debtor_lines(db::Db& db);

// A live customer whose stored balance is above 0.
struct Debtor {
    std::int64_t customerId = 0;
    std::string name;
    std::string phone;
    std::int64_t balancePaisa = 0;
    std::optional<std::int64_t> creditLimitPaisa;
    std::optional<std::string> lastPaymentDate;  // latest live receipt
};
// Largest stored balance first, then name in byte order.
Result<std::vector<Debtor>> debtors(db::Db& db);

}  // namespace tdm::repo
