// An exact SQL sum of int64 values that never stops on the way. SQLite's SUM ends the statement
// with an error where its running total leaves the int64 range, even when the total would fit;
// told apart only by its message text. Summed in two halves instead, the upper 32 bits (an
// arithmetic shift) and the lower 32 bits, neither running total can leave the range below 2^31
// rows, and the whole is put together here in checked arithmetic.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tdm::db {

// The two result columns of the sum of `expr` over the rows: 0 and 0 when there are none.
std::string split_sum_columns(std::string_view expr);

// high x 2^32 + low, or "errors.amountTooLarge" when the sum does not fit in int64.
Result<std::int64_t> joined_sum(std::int64_t high, std::int64_t low);

}  // namespace tdm::db
