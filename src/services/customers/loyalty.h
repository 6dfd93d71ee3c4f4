// The loyalty points ledger: the one way points are booked, and the expiry of unspent points.
//
// Every change of a customer's points is one signed row of loyalty_transactions; the account's
// points_balance is a cached sum of those rows. Callers are the sale (earn, redeem), the credit
// note (reverse), the administrator's adjustment (adjust) and the expiry run (expire).
//
// Invariants:
//  1. After every booking points_balance equals the sum of the account's rows; it is recomputed
//     from all rows each time, never added to, so a balance out of step is mended by the next one.
//  2. No row has 0 points.
//  3. The expiry run never expires the same points twice: on replay an earlier "expire" row takes
//     from the parcels that were past their date when it was written, not from the oldest.
//
// None of these functions opens a transaction, takes a lock, checks a guard or writes an audit
// entry; the caller has done all of that and audits the business event in its own words.
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::loyalty {

enum class LoyaltyKind { earn, redeem, expire, adjust, reverse };
TDM_ENUM(LoyaltyKind, earn, redeem, expire, adjust, reverse)

// One booking. Points are signed (+ adds, - takes away); value_paisa is what redeemed points
// stood for; expires_on ("YYYY-MM-DD") only on earnings; user_id absent for system bookings.
struct Booking {
    std::int64_t accountId = 0;
    std::optional<std::int64_t> invoiceId{};
    LoyaltyKind kind = LoyaltyKind::adjust;
    std::int64_t points = 0;
    std::int64_t valuePaisa = 0;
    std::optional<std::string> expiresOn{};
    std::string note{};
    std::string at{};
    std::optional<std::int64_t> userId{};
};

// Books one row and recomputes the account's balance. 0 points books nothing and leaves the
// account untouched. An account, invoice or user id that does not exist fails on its foreign key.
// REQUIRES: inside the caller's write transaction.
Result<void> add_loyalty_transaction(db::Db& db, const Booking& booking);

// Sets the account's points_balance to the sum of its rows (0 when none) and updated_at to `at`.
// REQUIRES: inside the caller's write transaction.
Result<void> recompute_loyalty_balance(db::Db& db, std::int64_t account_id, const std::string& at);

// Books one "expire" row per account for the unspent points of earnings whose expires_on sorts
// before `run_date` ("YYYY-MM-DD"); answers the points expired in all. Does nothing and answers 0
// while the retail setting loyalty_expiry_days is 0. Called by the day close (the closed date) and
// the start-up catch-up (today's business date).
// REQUIRES: inside the caller's write transaction.
Result<std::int64_t> expire_loyalty_points(db::Db& db, const std::string& run_date, const std::string& now_text);

// The customer's loyalty account, made when missing.
// REQUIRES: inside the caller's write transaction.
Result<std::int64_t> ensure_loyalty_account(db::Db& db, std::int64_t customer_id, const std::string& now_text);
// The customer's points as the ledger records them.
Result<std::int64_t> customer_loyalty_points(db::Db& db, std::int64_t customer_id);

}  // namespace tdm::loyalty
