/*
 * Writes the SQL that sums an expression in two halves and joins the halves again in 128 bits.
 */
#include "db/split_sum.h"

#include "core/money.h"

namespace tdm::db {

std::string split_sum_columns(std::string_view expr) {
    const std::string value = "(" + std::string(expr) + ")";
    return "COALESCE(SUM(" + value + " >> 32), 0), COALESCE(SUM(" + value + " & 4294967295), 0)";
}

// For a single -1 the halves are -1 and 4294967295, which join to -1.
Result<std::int64_t> joined_sum(std::int64_t high, std::int64_t low) {
    return money::checked_narrow(static_cast<__int128>(high) * (static_cast<__int128>(1) << 32) + low);
}

}  // namespace tdm::db
