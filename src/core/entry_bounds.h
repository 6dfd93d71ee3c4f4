// The bounds of one entry the program accepts, so that every sum of entries (a day, a period, a
// balance, a report, a stock value) stays within 64 bits: reaching the int64 range at these bounds
// takes over 92 million entries, more than a shop's file holds. Writers refuse an entry past them
// and the check of a file from outside refuses a stored value past them (db/check/stored_values.h).
#pragma once

#include <cstdint>

#include "core/result.h"

namespace tdm::money {

// The largest amount one entry of money may carry, either sign: a payment, a balance adjustment or
// opening balance, an expense or revenue entry, the unit cost of goods received from a branch; a
// price, cost, discount or charge typed on a sale, purchase, product, job card or coupon, a line's
// quantity x price and a bill's total; a billion rupees.
inline constexpr std::int64_t kLargestEntryPaisa = 100'000'000'000;

// The largest quantity one line of goods may carry: a million units.
inline constexpr std::int64_t kLargestLineQtyMilli = 1'000'000'000;

// Validation "errors.amountTooLarge" for an amount past kLargestEntryPaisa either way.
Result<void> require_entry_amount(std::int64_t amount_paisa);

}  // namespace tdm::money
