#include "commands/loyalty.h"

#include "commands/write.h"
#include "core/money.h"
#include "core/text_checks.h"
#include "db/repo/ledger/accounts.h"
#include "db/repo/settings.h"
#include "services/invoice/coupon.h"
#include "services/invoice/rewards.h"
#include "services/loyalty.h"
#include "services/modules.h"

namespace tdm::commands::loyalty {

namespace {

constexpr std::int64_t kHistoryRows = 200;
constexpr std::int64_t kMostAdjustPoints = 1'000'000;

// REQUIRES: connection locked (inside the caller's transaction when it writes).
Result<LoyaltyView> loyalty_view(db::Db& db, std::int64_t customer_id) {
    const auto settings = TRY(repo::load_retail_settings(db));
    LoyaltyView view;
    view.customerId = customer_id;
    view.points = TRY(invoice::customer_loyalty_points(db, customer_id));
    view.cardNo = TRY(repo::loyalty_card_no(db, customer_id));
    view.history = TRY(repo::loyalty_history(db, customer_id, kHistoryRows));
    view.valuePaisa = TRY(money::checked_narrow(static_cast<__int128>(view.points) * settings.loyaltyPointValuePaisa));
    view.minRedeemPoints = settings.loyaltyMinRedeemPoints;
    return view;
}

// NotFound for a customer id that names no customer, deleted ones included.
Result<void> require_customer(db::Db& db, std::int64_t customer_id) {
    if (!TRY(repo::customer_exists(db, customer_id))) return AppError::not_found();
    return {};
}

bool adjustment_allowed(std::int64_t points, std::int64_t balance) {
    if (points == 0 || points > kMostAdjustPoints || points < -kMostAdjustPoints) return false;
    return static_cast<__int128>(balance) + points >= 0;
}

}  // namespace

Result<LoyaltyView> loyalty_account(AppState& state, std::int64_t customerId) {
    auto conn = state.lock_db();
    TRY(modules::require_module(*conn, Module::loyalty));
    TRY(require_customer(*conn, customerId));
    return loyalty_view(*conn, customerId);
}

Result<LoyaltyView> set_loyalty_card(AppState& state, const Caller& caller, std::int64_t customerId,
                                     std::string cardNo) {
    const std::string card_no = TRY(require_max_len(cardNo, text_limits::kLoyaltyCardNo));
    return run_write(state, caller, Module::loyalty, [&](WriteScope& w) -> Result<LoyaltyView> {
        TRY(require_customer(w.db, customerId));
        if (TRY(repo::loyalty_card_taken(w.db, card_no, customerId))) return AppError::validation("errors.loyaltyCard");
        // Clearing the number also makes the account: the customer's loyalty box then exists.
        const std::int64_t account = TRY(invoice::ensure_loyalty_account(w.db, customerId, w.at));
        TRY(repo::set_loyalty_card_no(w.db, account, card_no, w.at));
        return loyalty_view(w.db, customerId);
    });
}

Result<LoyaltyView> adjust_loyalty(AppState& state, const Caller& caller, std::int64_t customerId,
                                   std::int64_t points, std::string reason) {
    const std::string why = TRY(require_reason(reason));
    return run_write(state, caller, Module::loyalty, [&](WriteScope& w) -> Result<LoyaltyView> {
        TRY(require_customer(w.db, customerId));
        const std::int64_t balance = TRY(invoice::customer_loyalty_points(w.db, customerId));
        if (!adjustment_allowed(points, balance)) return AppError::validation("errors.loyaltyPoints");
        const std::int64_t account = TRY(invoice::ensure_loyalty_account(w.db, customerId, w.at));
        TRY(::tdm::loyalty::add_loyalty_transaction(w.db, {.accountId = account,
                                                           .kind = ::tdm::loyalty::LoyaltyKind::adjust,
                                                           .points = points,
                                                           .note = why,
                                                           .at = w.at,
                                                           .userId = caller.user.id}));
        TRY(w.audit({"loyalty_adjust", "customer", customerId, std::nullopt, Json{{"points", points}}, why}));
        return loyalty_view(w.db, customerId);
    });
}

}  // namespace tdm::commands::loyalty
