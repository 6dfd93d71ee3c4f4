/*
 * Books signed point rows and finds the earned points that have lapsed unspent. The expiry run
 * rebuilds what is left of each earning by replaying an account's rows in order: a positive row
 * opens a parcel, a negative one drains parcels. What remains in parcels past their date is booked
 * as a single negative row, through the same function as other bookings, so the cached balance
 * follows.
 */
#include "services/customers/loyalty.h"

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

#include "core/instant.h"
#include "db/contracts.h"
#include "db/repo/customers/loyalty_accounts.h"
#include "db/repo/customers/loyalty_ledger.h"
#include "db/repo/settings.h"

namespace tdm::loyalty {

namespace {

using Wide = __int128;

// The unspent rest of one positive row.
struct Parcel {
    // Lets a reversal find the parcels of its own invoice.
    std::optional<std::int64_t> invoiceId;
    std::int64_t remaining = 0;
    // A parcel without a date never lapses.
    std::optional<std::string> expiry;
};

// Lowers both sides, so the caller can carry the rest to the next parcel: 50 wanted from a parcel
// of 30 leaves the parcel at 0 and the amount at 20.
void take_from(Parcel& parcel, Wide& amount) {
    Wide taken = std::min<Wide>(amount, parcel.remaining);
    parcel.remaining -= static_cast<std::int64_t>(taken);
    amount -= taken;
}

// An earlier expiry run wrote exactly the rest of the parcels past their date at that time, and
// those are the parcels with the earliest dates; taking from them first (rather than from the
// oldest earnings) keeps points that already lapsed from being found unspent again.
void take_for_expiry(std::vector<Parcel>& parcels, Wide& amount) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < parcels.size(); ++i) {
        if (parcels[i].expiry) order.push_back(i);
    }
    // Positions are sorted, not the parcels, because the sweep in replay relies on ledger order.
    // The stable sort keeps parcels of the same date in that order too.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return *parcels[a].expiry < *parcels[b].expiry; });
    for (std::size_t i : order) {
        if (amount == 0) return;
        take_from(parcels[i], amount);
    }
}

// A negative row may first have preferred parcels, then drains the rest from the oldest on. With
// parcels of 100 (invoice 7) and 50 (invoice 8), a reversal of 60 on invoice 8 empties the second
// and takes the other 10 from the first, leaving 90.
void replay(std::vector<Parcel>& parcels, const repo::LoyaltyLedgerRow& row) {
    if (row.points > 0) {
        parcels.push_back({row.invoiceId, row.points, row.expiresOn});
        return;
    }
    // Widened before the sign change, since the smallest 64-bit value has no positive counterpart
    // in 64 bits.
    Wide amount = -static_cast<Wide>(row.points);
    if (row.kind == "reverse" && row.invoiceId) {
        for (auto& parcel : parcels) {
            if (parcel.invoiceId == row.invoiceId) take_from(parcel, amount);
        }
    } else if (row.kind == "expire") {
        take_for_expiry(parcels, amount);
    }
    // Whatever no parcel covers is dropped: no debt is carried to later earnings.
    for (auto& parcel : parcels) {
        if (amount == 0) break;
        take_from(parcel, amount);
    }
}

// A parcel dated on the run date itself does not count yet; it lapses in a run for a later date.
Wide lapsed_points(const std::vector<Parcel>& parcels, const std::string& run_date) {
    Wide sum = 0;
    for (const auto& parcel : parcels) {
        if (parcel.expiry && *parcel.expiry < run_date) sum += parcel.remaining;
    }
    return sum;
}

}  // namespace

Result<void> add_loyalty_transaction(db::Db& db, const Booking& b) {
    TDM_REQUIRES_WRITE_TX(db);
    if (b.points == 0) return {};
    TRY(repo::insert_loyalty_booking(db, {b.accountId, b.invoiceId, std::string(to_text(b.kind)), b.points,
                                          b.valuePaisa, b.expiresOn, b.note, b.at, b.userId}));
    return recompute_loyalty_balance(db, b.accountId, b.at);
}

Result<void> recompute_loyalty_balance(db::Db& db, std::int64_t account_id, const std::string& at) {
    TDM_REQUIRES_WRITE_TX(db);
    return repo::recompute_loyalty_points_balance(db, account_id, at);
}

Result<std::int64_t> expire_loyalty_points(db::Db& db, const std::string& run_date, const std::string& now_text) {
    TDM_REQUIRES_WRITE_TX(db);
    // The number of days is applied where points are earned; here it only switches the run.
    auto settings = TRY(repo::load_retail_settings(db));
    if (settings.loyaltyExpiryDays < 1) return std::int64_t{0};

    auto ledger = TRY(repo::loyalty_ledger_by_account(db));
    constexpr Wide kLargest = std::numeric_limits<std::int64_t>::max();
    Wide total = 0;
    for (const auto& [account_id, rows] : ledger) {
        std::vector<Parcel> parcels;
        for (const auto& row : rows) replay(parcels, row);
        Wide lapsed = lapsed_points(parcels, run_date);
        if (lapsed <= 0) continue;
        // Checked before the narrowing below, as the sum of many parcels can exceed 64 bits.
        if (lapsed > kLargest) return AppError::internal("loyalty: expired points out of range");
        TRY(add_loyalty_transaction(db, {.accountId = account_id,
                                         .kind = LoyaltyKind::expire,
                                         .points = -static_cast<std::int64_t>(lapsed),
                                         .at = now_text}));
        total += lapsed;
    }
    // The total over all accounts can pass the limit though each account stayed within it. Rows
    // are already booked by then, so the caller must roll back on this error.
    if (total > kLargest) return AppError::internal("loyalty: expired points out of range");
    return static_cast<std::int64_t>(total);
}

// Repeated calls answer the same account, so callers can ask for it before a booking without
// looking first.
Result<std::int64_t> ensure_loyalty_account(db::Db& db, std::int64_t customer_id, const std::string& now_text) {
    TDM_REQUIRES_WRITE_TX(db);
    if (const auto id = TRY(repo::loyalty_account_of_customer(db, customer_id))) return *id;
    return repo::insert_loyalty_account(db, new_ulid_at(now_text), customer_id, now_text);
}

Result<std::int64_t> customer_loyalty_points(db::Db& db, std::int64_t customer_id) {
    TDM_REQUIRES_LOCK(db);
    return repo::customer_loyalty_points_sum(db, customer_id);
}

}  // namespace tdm::loyalty
