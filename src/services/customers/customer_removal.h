// Taking customers off the live list: deleting one, or merging duplicates into the one kept.
// REQUIRES (all): connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/customers/customers.h"

namespace tdm::customers {

// Soft-deletes the customer (NotFound for none) and answers it as it was. Money owed either way
// must be settled first ("errors.customerHasBalance"). Writes the deletion's audit entry.
Result<repo::CustomerDetail> delete_customer(db::Db& db, std::int64_t id, const std::string& why, const std::string& at,
                                             std::int64_t user_id);

struct MergedCustomers {
    repo::CustomerDetail kept;                 // before the merge
    std::vector<repo::CustomerDetail> merged;  // each duplicate before the merge, in `merge_ids` order
    repo::CustomerDetail result;               // the kept customer after it
};
// Moves each duplicate's records onto the kept customer and deletes the duplicate; writes the
// merge's audit entry.
Result<MergedCustomers> merge_customers(db::Db& db, std::int64_t keep_id, const std::vector<std::int64_t>& merge_ids,
                                        const std::string& why, const std::string& at, std::int64_t user_id);

}  // namespace tdm::customers
