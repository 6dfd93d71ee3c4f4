#include "commands/loyalty.h"

#include "commands/write.h"
#include "core/money.h"
#include "core/text_checks.h"
#include "db/repo/settings.h"
#include "services/customers/loyalty_edits.h"
#include "services/invoice/coupon.h"
#include "services/modules.h"

namespace tdm::commands::loyalty {

namespace {

constexpr std::int64_t kHistoryRows = 200;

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

}  // namespace

Result<LoyaltyView> loyalty_account(AppState& state, std::int64_t customerId) {
    auto conn = state.lock_db();
    TRY(modules::require_module(*conn, Module::loyalty));
    TRY(tdm::customers::require_loyalty_customer(*conn, customerId));
    return loyalty_view(*conn, customerId);
}

Result<LoyaltyView> set_loyalty_card(AppState& state, const Caller& caller, std::int64_t customerId,
                                     std::string cardNo) {
    const std::string card_no = TRY(require_max_len(cardNo, text_limits::kLoyaltyCardNo));
    return run_write(state, caller, Module::loyalty, [&](WriteScope& w) -> Result<LoyaltyView> {
        TRY(tdm::customers::set_loyalty_card(w.db, customerId, card_no, w.at));
        return loyalty_view(w.db, customerId);
    });
}

Result<LoyaltyView> adjust_loyalty(AppState& state, const Caller& caller, std::int64_t customerId,
                                   std::int64_t points, std::string reason) {
    const std::string why = TRY(require_reason(reason));
    return run_write(state, caller, Module::loyalty, [&](WriteScope& w) -> Result<LoyaltyView> {
        TRY(tdm::customers::adjust_loyalty_points(w.db, customerId, points, why, w.at, caller.user.id));
        TRY(w.audit({"loyalty_adjust", "customer", customerId, std::nullopt, Json{{"points", points}}, why}));
        return loyalty_view(w.db, customerId);
    });
}

}  // namespace tdm::commands::loyalty
