// The loyalty account store: a customer's account, its card number and the history of its
// bookings. Points are booked only through the loyalty ledger (services/customers/loyalty.h); an account is
// made only by ensure_loyalty_account, which inserts it here when the customer has none. Besides
// that row this store writes nothing but the card number.
//
// Invariants:
//  1. A non-empty card number belongs to at most one account (unique index idx_loyalty_card,
//     compared exactly, letter case included); "no card" is stored as NULL, never as "".
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// One booking of a customer's loyalty account as the customer's screen lists it.
struct LoyaltyEntry {
    std::string at;
    std::string kind;  // "earn", "redeem", "expire", "adjust" or "reverse"
    std::int64_t points = 0;
    std::optional<std::string> invoiceNo;
    std::optional<std::string> expiresOn;
    std::string note;
};
TDM_DOCS(LoyaltyEntry, "One booking of a customer's loyalty points.",
         {"kind", "earn, redeem, expire, adjust or reverse."}, {"points", "Signed: + adds, - takes away."},
         {"expiresOn", "The day after which earned points lapse; null when they never do."},
         {"note", "The reason of an adjustment, \"return\" for a reversal."})
TDM_RECORD(LoyaltyEntry, at, kind, points, invoiceNo, expiresOn, note)

// The customer's account, or none.
Result<std::optional<std::int64_t>> loyalty_account_of_customer(db::Db& db, std::int64_t customer_id);
// Makes the customer's account with no card and no points. Answers its id.
Result<std::int64_t> insert_loyalty_account(db::Db& db, const std::string& uuid, std::int64_t customer_id,
                                            const std::string& now_text);
// The customer's card number; "" when the customer has no account or no card.
Result<std::string> loyalty_card_no(db::Db& db, std::int64_t customer_id);
// The latest `limit` bookings of the customer's account, newest first (same instant: latest
// booking first), with the invoice number also of a deleted invoice.
Result<std::vector<LoyaltyEntry>> loyalty_history(db::Db& db, std::int64_t customer_id, std::int64_t limit);
// Whether an account of another customer holds this card number; "" never conflicts.
Result<bool> loyalty_card_taken(db::Db& db, const std::string& card_no, std::int64_t customer_id);
// Sets the account's card number ("" stores NULL) and stamps updated_at.
Result<void> set_loyalty_card_no(db::Db& db, std::int64_t account_id, const std::string& card_no,
                                 const std::string& now_text);

}  // namespace tdm::repo
