// An exact SQL sum of int64 values that never stops on the way. SQLite's SUM ends the statement
// with an error where its running total leaves the int64 range, even when the total would fit;
// told apart only by its message text. Summed in two halves instead, the upper 32 bits (an
// arithmetic shift) and the lower 32 bits, neither running total can leave the range below 2^31
// rows, and the whole is put together here in checked arithmetic.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"
#include "db/row_reader.h"

namespace tdm::db {

// The two result columns of the sum of `expr` over the rows: 0 and 0 when there are none.
std::string split_sum_columns(std::string_view expr);

// high x 2^32 + low, or "errors.amountTooLarge" when the sum does not fit in int64.
Result<std::int64_t> joined_sum(std::int64_t high, std::int64_t low);

// The N sums a statement answers as rows (term, high, low), the terms numbered 0 to N-1 in order;
// `what` names the query in its errors.
template <std::size_t N>
Result<std::array<std::int64_t, N>> read_split_terms(Stmt& stmt, const std::string& what) {
    std::array<std::int64_t, N> terms{};
    std::size_t rows = 0;
    while (TRY(stmt.step())) {
        RowReader r(stmt);
        const std::int64_t term = r.integer();
        const std::int64_t high = r.integer();
        const std::int64_t low = r.integer();
        TRY(r.done(what.c_str()));
        if (rows == N || term != static_cast<std::int64_t>(rows)) {
            return AppError::database(what + " query answered its terms out of order");
        }
        terms[rows++] = TRY(joined_sum(high, low));
    }
    if (rows != N) return AppError::database(what + " query answered too few terms");
    return terms;
}

}  // namespace tdm::db
