// Saving a customer whose data has passed the checks: the credit limit kept while the credit
// module is off, the sales person checked, then the row and its audit entry written.
// REQUIRES: connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/customers/customers.h"

namespace tdm::customers {

struct SavedCustomer {
    std::optional<repo::CustomerDetail> before;  // the customer as it was, for an edit
    repo::CustomerDetail after;
};
// Creates (no id) or updates the customer (NotFound for an id of none) from `data` as
// check_customer_data answered it. While the credit module is off the stored credit limit stands
// (none for a new customer), whatever `data` holds; a sales person must be active staff
// ("errors.salesPerson").
Result<SavedCustomer> save_customer(db::Db& db, std::optional<std::int64_t> id, repo::CustomerData data,
                                    const std::string& at, std::int64_t user_id);

}  // namespace tdm::customers
