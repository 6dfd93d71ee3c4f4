// Coupon and loyalty on a bill: whether the coupon may be used and what it takes off, whether the
// points may be spent and what they are worth, and how many points the bill earns. Only reads;
// the redemption and the loyalty entries are written when the invoice is saved.
//
// REQUIRES (all): connection locked (and a save's write transaction open when saving, so the usage
// counts and the points balance cannot change between the check and the write).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"
#include "services/invoice/lines.h"
#include "services/invoice/math.h"
#include "services/modules.h"

namespace tdm::invoice {

struct AppliedCoupon {
    std::int64_t couponId = 0;
    std::int64_t couponDiscountPaisa = 0;
};

struct CouponLoyaltyResult {
    std::optional<AppliedCoupon> coupon;
    std::int64_t loyaltyPointsRedeemed = 0;
    std::int64_t loyaltyDiscountPaisa = 0;
    std::int64_t loyaltyPointsEarned = 0;
};

struct CouponLoyaltyInput {
    std::optional<std::int64_t> customerId;
    std::string couponCode;
    std::int64_t loyaltyPointsRedeem = 0;
    const modules::ModuleSet* modules = nullptr;
    const std::vector<BuiltLine>* lines = nullptr;
    std::string businessDate;
    std::optional<std::int64_t> editingInvoiceId;
};

// When a coupon or loyalty amount results, `totals_input` and `totals` are replaced by the
// recomputed bill. Validation, in order: "errors.couponUnknown", "errors.couponInactive",
// "errors.couponNotYet", "errors.couponExpired", "errors.couponCustomer", "errors.couponUsedUp",
// "errors.couponMinBill", "errors.couponNoItems", "errors.loyaltyCustomer", "errors.loyaltyMin",
// "errors.loyaltyPoints", "errors.loyaltyTooMuch", then those of compute_totals.
Result<CouponLoyaltyResult> apply_coupon_and_loyalty(db::Db& db, const CouponLoyaltyInput& input,
                                                     TotalsInput& totals_input, Totals& totals);

// Live redemptions of the coupon, leaving out the edited invoice, and only the customer's when one
// is given.
Result<std::int64_t> coupon_usage_count(db::Db& db, std::int64_t coupon_id,
                                        std::optional<std::int64_t> editing_invoice_id,
                                        std::optional<std::int64_t> customer_id);
// What the customer may spend: the points less the net points of the edited invoice.
Result<std::int64_t> available_loyalty_points(db::Db& db, std::int64_t customer_id,
                                              std::optional<std::int64_t> editing_invoice_id);

}  // namespace tdm::invoice
