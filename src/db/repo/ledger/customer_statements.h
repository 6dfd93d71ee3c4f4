// The customer statement's amounts: one customer's lines and promised date, or those of many
// customers read in one pass (the credit reminders and the due list's balances).
//
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// The date and amount of one statement line (+ owes more), in statement order.
struct StatementAmount {
    std::string date;
    std::int64_t amountPaisa;
};

// The customer's statement lines (opening balances, invoices, payments, returns, store-credit
// exchanges), ordered by date, then created_at, then id.
Result<std::vector<StatementAmount>> statement_amounts(db::Db& db, std::int64_t customer_id);
// The smallest promised payment date of the customer's live invoices still on credit.
Result<std::optional<std::string>> earliest_promise_date(db::Db& db, std::int64_t customer_id);

// The statements of many customers at once: every statement line of the customers in
// `customer_ids` (the same lines and amounts as statement_amounts, less those of 0), in no
// particular order, each with its customer's position in `customer_ids`; and `promises[i]`, the
// earliest_promise_date of `customer_ids[i]`.
struct CustomerAmount {
    std::uint32_t customer;
    std::int64_t amountPaisa;
    std::string date;
};
struct CustomerStatements {
    std::vector<CustomerAmount> lines;
    std::vector<std::optional<std::string>> promises;
};
// Each source table is read once, whatever the number of customers.
Result<CustomerStatements> customer_statements(db::Db& db, const std::vector<std::int64_t>& customer_ids);

}  // namespace tdm::repo
