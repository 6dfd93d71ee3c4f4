// The ageing of what a customer still owes: four amounts of unpaid debit, 0-30, 31-60, 61-90 and
// 91 days and more before the reference date.
//
// First in, first out: every credit of the statement (a receipt, a negative opening balance or
// adjustment, a credit note on the account, an exchange kept as store credit) settles the oldest
// debits first, whatever its own date. The buckets add up to the balance when it is above 0 and
// are all 0 otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/calendar.h"
#include "core/result.h"
#include "core/type_registry.h"
#include "util/json.h"

namespace tdm::ledger {

// On the wire: a JSON array of exactly four integers.
struct AgeingBuckets {
    std::array<std::int64_t, 4> paisa{};

    friend bool operator==(const AgeingBuckets&, const AgeingBuckets&) = default;
};
std::string wire_read(const Json& j, AgeingBuckets& out);
Json wire_write(const AgeingBuckets& v);
inline std::string wire_name(const AgeingBuckets*) { return "i64[4]"; }
inline void wire_describe(command_catalog::TypeRegistry&, const AgeingBuckets*) {}

// Adds the buckets of `b` to `total`; a sum that cannot fit is an internal fault.
Result<void> add_buckets(AgeingBuckets& total, const AgeingBuckets& b);

// The bucket (0..3) of a debit dated `line_date`; a date that does not read goes to bucket 0.
int ageing_bucket(std::string_view line_date, calendar::Date reference);

// The statement lines of one customer, taken in any order: the credits pay the oldest bucket
// first, which is statement order, since an older date never lies in a younger bucket. A date
// that does not read counts as the youngest.
class AgeingTally {
public:
    explicit AgeingTally(calendar::Date reference) : reference_(reference) {}
    void add(std::string_view date, std::int64_t amount_paisa);
    AgeingBuckets buckets() const;

private:
    calendar::Date reference_;
    __int128 credits_ = 0;
    std::array<__int128, 4> debits_{};
};

// `lines`: a range of statement lines, each with `date` and `amountPaisa`.
template <typename Lines>
AgeingBuckets ageing_buckets(const Lines& lines, calendar::Date reference) {
    AgeingTally tally(reference);
    for (const auto& line : lines) tally.add(line.date, line.amountPaisa);
    return tally.buckets();
}

}  // namespace tdm::ledger
