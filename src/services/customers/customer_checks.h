// The checks a customer passes before it is saved, and the clean-up that goes with them. The
// customer form and the customer import both call them, so the import stores no customer the form
// would refuse.
//
// Invariants:
//  1. The checks run in a fixed order and the first failure wins: the e-mail, the discount and
//     credit limits, the name, the phones, then the other texts in field order.
//  2. Nothing is read from the database: the caller passes the shop's country rule.
#pragma once

#include "core/result.h"
#include "db/repo/customers/customers.h"

namespace tdm::customers {

// The customer with every text trimmed, the phones and the ID number cleaned under `pk` (the
// shop is in Pakistan), and no discount value left when there is no discount; or the Validation
// error of the first check that fails.
Result<repo::CustomerData> check_customer_data(const repo::CustomerData& input, bool pk);

}  // namespace tdm::customers
