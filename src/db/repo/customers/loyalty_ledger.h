// The loyalty ledger (loyalty_transactions): one signed booking per earning, redemption, expiry,
// adjustment or reversal, and the balance cached on the account that sums them. The rules of
// booking and expiry are the loyalty service's; this store writes and reads the rows.
//
// Invariants:
//  1. Bookings are only added, never changed or removed.
//  2. loyalty_accounts.points_balance is the sum of the account's bookings once recompute has run
//     after a booking.
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

struct LoyaltyBookingValues {
    std::int64_t accountId = 0;
    std::optional<std::int64_t> invoiceId;
    std::string kind;
    std::int64_t points = 0;
    std::int64_t valuePaisa = 0;
    std::optional<std::string> expiresOn;
    std::string note;
    std::string at;
    std::optional<std::int64_t> userId;
};

// One booking as the expiry run replays it.
struct LoyaltyLedgerRow {
    std::optional<std::int64_t> invoiceId;
    std::string kind;
    std::int64_t points = 0;
    std::optional<std::string> expiresOn;
};

Result<void> insert_loyalty_booking(db::Db& db, const LoyaltyBookingValues& booking);
// Sets the account's cached balance to the sum of its bookings and stamps updated_at.
Result<void> recompute_loyalty_points_balance(db::Db& db, std::int64_t account_id, const std::string& at);
// Every account's bookings by account id, each account's in booking order (at, then id).
Result<std::map<std::int64_t, std::vector<LoyaltyLedgerRow>>> loyalty_ledger_by_account(db::Db& db);
// The sum of the customer's bookings (0 without an account).
Result<std::int64_t> customer_loyalty_points_sum(db::Db& db, std::int64_t customer_id);
// The sum of the bookings made for the invoice.
Result<std::int64_t> invoice_loyalty_points_sum(db::Db& db, std::int64_t invoice_id);

}  // namespace tdm::repo
