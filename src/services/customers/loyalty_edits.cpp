/*
 * Applies manual changes to a customer's card number or points. Both changes first require the
 * customer, then test the request, and only then make a missing account, so a refused change
 * leaves no empty account behind. A points correction goes through the shared ledger booking,
 * which also recomputes the cached balance.
 */
#include "services/customers/loyalty_edits.h"

#include "db/contracts.h"
#include "db/repo/customers/loyalty_accounts.h"
#include "db/repo/ledger/accounts.h"
#include "services/audit.h"
#include "services/customers/loyalty.h"

namespace tdm::customers {

namespace {

// Bounds one adjustment, not the balance: several in a row may add up to more.
constexpr std::int64_t kMostAdjustPoints = 1'000'000;

// Zero is refused because the ledger would book no row for it, yet the audit would record a
// change. With a balance of 300, -300 is allowed and -301 is not.
bool adjustment_allowed(std::int64_t points, std::int64_t balance) {
    if (points == 0 || points > kMostAdjustPoints || points < -kMostAdjustPoints) return false;
    return static_cast<__int128>(balance) + points >= 0;
}

}  // namespace

Result<void> require_loyalty_customer(db::Db& db, std::int64_t customer_id) {
    TDM_REQUIRES_LOCK(db);
    if (!TRY(repo::customer_exists(db, customer_id))) return AppError::not_found();
    return {};
}

Result<void> set_loyalty_card(db::Db& db, std::int64_t customer_id, const std::string& card_no, const std::string& at) {
    TDM_REQUIRES_WRITE_TX(db);
    TRY(require_loyalty_customer(db, customer_id));
    // The customer's own id goes along so that saving their present number again is not refused.
    if (TRY(repo::loyalty_card_taken(db, card_no, customer_id))) return AppError::validation("errors.loyaltyCard");
    // Clearing the number also makes the account: the customer's loyalty box then exists.
    const std::int64_t account = TRY(loyalty::ensure_loyalty_account(db, customer_id, at));
    return repo::set_loyalty_card_no(db, account, card_no, at);
}

Result<void> adjust_loyalty_points(db::Db& db, std::int64_t customer_id, std::int64_t points, const std::string& why,
                                   const std::string& at, std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    TRY(require_loyalty_customer(db, customer_id));
    // Summed from the ledger rather than read from the cached balance, so a stale cache cannot let
    // the points fall below 0.
    const std::int64_t balance = TRY(loyalty::customer_loyalty_points(db, customer_id));
    if (!adjustment_allowed(points, balance)) return AppError::validation("errors.loyaltyPoints");
    const std::int64_t account = TRY(loyalty::ensure_loyalty_account(db, customer_id, at));
    TRY(loyalty::add_loyalty_transaction(db, {.accountId = account,
                                              .kind = loyalty::LoyaltyKind::adjust,
                                              .points = points,
                                              .note = why,
                                              .at = at,
                                              .userId = user_id}));
    // The entry records the signed change, not the balance before or after it.
    return audit::write_audit(db, at, user_id,
                              {"loyalty_adjust", "customer", customer_id, std::nullopt, Json{{"points", points}}, why});
}

}  // namespace tdm::customers
