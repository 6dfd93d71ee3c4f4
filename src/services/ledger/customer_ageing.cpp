/*
 * Splits a customer's unpaid debt by age. Statement lines are tallied into one credit sum and four
 * debit sums by age, and only when the buckets are asked for are the credits set against the
 * debits, so the lines may arrive in any order.
 */
#include "services/ledger/customer_ageing.h"

#include <algorithm>

#include "core/calendar.h"
#include "core/money.h"
#include "core/wire.h"

namespace tdm::ledger {

namespace {

// Upper ends of buckets 0 to 2 in whole days: under 31, under 61, under 91.
constexpr std::array<std::int64_t, 3> kBucketEnds{31, 61, 91};

}  // namespace

std::string wire_read(const Json& j, AgeingBuckets& out) {
    if (!j.is_array() || j.size() != out.paisa.size()) return wire::invalid_type(j, "an array of four integers");
    for (std::size_t i = 0; i < out.paisa.size(); ++i) {
        auto fault = wire::read(j[i], out.paisa[i]);
        if (!fault.empty()) return fault;
    }
    return {};
}

Json wire_write(const AgeingBuckets& v) {
    Json out = Json::array();
    for (std::int64_t amount : v.paisa) out.push_back(amount);
    return out;
}

Result<void> add_buckets(AgeingBuckets& total, const AgeingBuckets& b) {
    for (std::size_t i = 0; i < total.paisa.size(); ++i) {
        total.paisa[i] = TRY(money::checked_add(total.paisa[i], b.paisa[i]));
    }
    return {};
}

void AgeingTally::add(std::string_view date, std::int64_t amount_paisa) {
    // Subtracting straight from the 128-bit sum adds the credit's size without negating a 64-bit
    // value, which would overflow for the smallest one.
    if (amount_paisa < 0) credits_ -= amount_paisa;
    if (amount_paisa > 0) debits_[ageing_bucket(date, reference_)] += amount_paisa;
}

AgeingBuckets AgeingTally::buckets() const {
    AgeingBuckets out;
    __int128 credits = credits_;
    // Counts down from bucket 3 to 0, oldest first. Debits of 300, 0, 0, 500 with credits of 600
    // clear the 500, and the remaining 100 leaves 200 in bucket 0.
    for (std::size_t i = debits_.size(); i-- > 0;) {
        const __int128 paid = std::min(credits, debits_[i]);
        credits -= paid;
        // Together the unpaid parts are the balance, which fits: so does each of them.
        out.paisa[i] = static_cast<std::int64_t>(debits_[i] - paid);
    }
    return out;
}

int ageing_bucket(std::string_view line_date, calendar::Date reference) {
    auto date = calendar::leading_date(line_date);
    // The length test turns away text that merely begins with a date, such as one followed by a
    // time.
    if (!date || line_date.size() != 10) return 0;
    // A date after the reference gives a negative age and so falls into bucket 0; an age of 30
    // days does too, while 31 goes to bucket 1.
    std::int64_t age_days = (reference - *date).count();
    for (std::size_t i = 0; i < kBucketEnds.size(); ++i) {
        if (age_days < kBucketEnds[i]) return static_cast<int>(i);
    }
    return 3;
}

}  // namespace tdm::ledger
