/*
 * Gathers one customer's loyalty figures for display. The worth is worked out at each call from
 * the current retail settings, so a changed point value shows at once.
 */
#include "services/customers/loyalty_account_view.h"

#include "core/money.h"
#include "db/contracts.h"
#include "db/repo/settings.h"
#include "services/customers/loyalty.h"

namespace tdm::customers {

namespace {

constexpr std::int64_t kHistoryRows = 200;

}  // namespace

Result<LoyaltyView> loyalty_view(db::Db& db, std::int64_t customer_id) {
    TDM_REQUIRES_LOCK(db);
    const auto settings = TRY(repo::load_retail_settings(db));
    LoyaltyView view;
    view.customerId = customer_id;
    view.points = TRY(loyalty::customer_loyalty_points(db, customer_id));
    view.cardNo = TRY(repo::loyalty_card_no(db, customer_id));
    view.history = TRY(repo::loyalty_history(db, customer_id, kHistoryRows));
    // The product is formed in 128 bits and narrowed with a check: 250 points at 150 paisa give
    // 37,500.
    view.valuePaisa = TRY(money::checked_narrow(static_cast<__int128>(view.points) * settings.loyaltyPointValuePaisa));
    view.minRedeemPoints = settings.loyaltyMinRedeemPoints;
    return view;
}

}  // namespace tdm::customers
