/*
 * Works out what a coupon and spent points take off a bill and how many points the bill earns. The
 * coupon is priced first, the points are then held against what it leaves, the totals are
 * recomputed if either took something off, and the earned points are counted last from that
 * result. Both the coupon and the earning step spread bill discounts over the lines and use the
 * same looked-up categories. Lines, line totals, shares and categories are matched by index, so
 * they must stay in the same order.
 */
#include "services/invoice/coupon.h"

#include <algorithm>

#include "core/money.h"
#include "db/contracts.h"
#include "db/repo/customers/loyalty_ledger.h"
#include "db/repo/invoice/coupon_redemptions.h"
#include "db/repo/invoice/coupons.h"
#include "db/repo/invoice/sale_line_facts.h"
#include "db/repo/settings.h"
#include "util/text.h"

namespace tdm::invoice {
namespace {

AppError invalid(const char* key) { return AppError::validation(key); }

// Lines of other kinds add nothing to a coupon's base and earn no points, yet they still carry
// their share when a bill discount is spread.
bool counts_for_bill(LineKind kind) {
    return kind == LineKind::product || kind == LineKind::service || kind == LineKind::package;
}

// A negative line weighs 0 and so draws no discount: line totals of 500, -200 and 300 give weights
// 500, 0 and 300. No line is left out, because the shares are read back by line index.
std::vector<std::int64_t> positive_weights(const Totals& totals) {
    std::vector<std::int64_t> weights;
    weights.reserve(totals.lines.size());
    for (const auto& lt : totals.lines) weights.push_back(std::max<std::int64_t>(lt.lineTotalPaisa, 0));
    return weights;
}

// Gives one entry for each line, empty where the line has no product, so that entry i belongs to
// line i.
Result<std::vector<std::optional<repo::LineCategory>>> line_categories(db::Db& db,
                                                                       const std::vector<BuiltLine>& lines) {
    std::vector<std::optional<repo::LineCategory>> out;
    out.reserve(lines.size());
    for (const auto& line : lines) {
        if (!line.productId) {
            out.emplace_back();
            continue;
        }
        out.push_back(TRY(repo::product_line_category(db, *line.productId)));
    }
    return out;
}

// What the coupon takes off this bill, or the first reason it may not be used.
Result<AppliedCoupon> apply_coupon(db::Db& db, const CouponLoyaltyInput& in, const std::string& code,
                                   const Totals& totals,
                                   const std::vector<std::optional<repo::LineCategory>>& categories) {
    if (!in.modules->count(Module::coupons)) return AppError(ErrorKind::ModuleOff);
    const auto found = TRY(repo::coupon_by_code_key(db, repo::coupon_code_key(code)));
    if (!found) return invalid("errors.couponUnknown");
    const repo::CouponTerms& c = *found;
    if (!c.isActive) return invalid("errors.couponInactive");
    // Days are compared as text, which follows the calendar for "YYYY-MM-DD". Both ends count: a
    // coupon from 2024-03-01 to 2024-03-31 works on either of those days.
    if (c.startsOn && *c.startsOn > in.businessDate) return invalid("errors.couponNotYet");
    if (c.expiresOn && *c.expiresOn < in.businessDate) return invalid("errors.couponExpired");
    if (c.customerId && c.customerId != in.customerId) return invalid("errors.couponCustomer");
    // The invoice being edited is left out of the count. With a limit of 5 and five redemptions,
    // one of them this bill's, the count is 4 and the bill can be saved again.
    if (c.usageLimitTotal &&
        TRY(coupon_usage_count(db, c.id, in.editingInvoiceId, std::nullopt)) >= *c.usageLimitTotal) {
        return invalid("errors.couponUsedUp");
    }
    if (c.usageLimitPerCustomer) {
        // A limit per customer cannot be counted without one, so the bill is refused rather than
        // let through.
        if (!in.customerId) return invalid("errors.couponCustomer");
        if (TRY(coupon_usage_count(db, c.id, in.editingInvoiceId, in.customerId)) >= *c.usageLimitPerCustomer) {
            return invalid("errors.couponUsedUp");
        }
    }
    const auto coupon_categories = TRY(repo::coupon_category_ids(db, c.id));
    // The coupon works on what the lines cost after the invoice discount: 100 off lines of 600 and
    // 400 is shared as 60 and 40, leaving 540 and 360.
    const auto shares = money::allocate_proportionally(totals.invoiceDiscountPaisa, positive_weights(totals));
    __int128 eligible = 0;
    const auto& lines = *in.lines;
    for (std::size_t i = 0; i < lines.size() && i < totals.lines.size(); ++i) {
        if (!counts_for_bill(lines[i].kind)) continue;
        // A coupon without categories covers all counted lines. Otherwise the line's own category
        // or its direct parent has to be listed, and a line without a category does not qualify.
        bool qualifies = coupon_categories.empty();
        if (!qualifies && categories[i]) {
            const auto& cat = *categories[i];
            for (auto id : coupon_categories) {
                if (id == cat.id || (cat.parentId && id == *cat.parentId)) qualifies = true;
            }
        }
        if (qualifies) eligible += totals.lines[i].lineTotalPaisa - shares[i];
    }
    // The minimum is held against the whole bill after its invoice discount, not against the
    // qualifying lines alone.
    if (totals.subtotalPaisa - totals.invoiceDiscountPaisa < c.minBillPaisa) return invalid("errors.couponMinBill");
    if (eligible <= 0) return invalid("errors.couponNoItems");
    const std::int64_t eligible64 = TRY(money::checked_narrow(eligible));
    std::int64_t value = c.discountValue;
    // A percentage is kept in hundredths of a percent: 1,250 on 80,000 paisa gives 80,000 * 1,250
    // / 10,000 = 10,000 paisa.
    if (c.discountKind == "percent") value = TRY(money::checked_mul_div_round(eligible64, c.discountValue, 10'000));
    if (c.maxDiscountPaisa && *c.maxDiscountPaisa < value) value = *c.maxDiscountPaisa;
    // Keeps a fixed amount within the lines it covers: 50,000 off eligible lines of 30,000 takes
    // only 30,000.
    value = std::clamp<std::int64_t>(value, 0, eligible64);
    return AppliedCoupon{c.id, value};
}

// Whole points the bill earns: milli-points per line pooled over the bill, then truncated.
Result<std::int64_t> points_earned(const std::vector<BuiltLine>& lines, const Totals& totals,
                                   const std::vector<std::optional<repo::LineCategory>>& categories,
                                   const repo::RetailSettings& retail) {
    const std::int64_t bill_discounts =
        totals.invoiceDiscountPaisa + totals.couponDiscountPaisa + totals.loyaltyDiscountPaisa;
    const auto shares = money::allocate_proportionally(bill_discounts, positive_weights(totals));
    __int128 milli_points = 0;
    for (std::size_t i = 0; i < lines.size() && i < totals.lines.size(); ++i) {
        if (!counts_for_bill(lines[i].kind)) continue;
        const __int128 value = static_cast<__int128>(totals.lines[i].lineTotalPaisa) - shares[i];
        // A line that the discounts bring to zero or below earns nothing, and does not lower what
        // other lines earn.
        if (value <= 0) continue;
        if (categories[i]) {
            // 100 rupees are 10,000 paisa, so 25,000 paisa at 3 points per 100 rupees give 7,500
            // milli-points. A category's rate is used even when it is 0; the shop's general rate
            // does not step in.
            milli_points += value * categories[i]->pointsPer100Rupees * 1000 / 10'000;
        } else if (retail.loyaltyRupeesPerPoint > 0) {
            // At 40 rupees per point, 10,000 paisa give 10,000 * 1,000 / 4,000 = 2,500
            // milli-points. The test above also keeps a rate of 0 from dividing by zero.
            milli_points += value * 1000 / (static_cast<__int128>(retail.loyaltyRupeesPerPoint) * 100);
        }
    }
    // Cutting once for the bill keeps the fractions: 7,500 and 2,500 milli-points make 10 points,
    // where cutting each line would give 9.
    return money::checked_narrow(milli_points / 1000);
}

}  // namespace

Result<CouponLoyaltyResult> apply_coupon_and_loyalty(db::Db& db, const CouponLoyaltyInput& in,
                                                     TotalsInput& totals_input, Totals& totals) {
    TDM_REQUIRES_LOCK(db);
    CouponLoyaltyResult result;
    const std::string code = text::trim(in.couponCode);
    const bool earns = in.modules->count(Module::loyalty) && in.customerId;
    // Leaves the totals untouched when there is nothing to do. A negative number of points is not
    // zero, so it goes on and is refused by the minimum below.
    if (code.empty() && in.loyaltyPointsRedeem == 0 && !earns) return result;

    const auto categories = TRY(line_categories(db, *in.lines));
    if (!code.empty()) result.coupon = TRY(apply_coupon(db, in, code, totals, categories));
    const std::int64_t coupon_paisa = result.coupon ? result.coupon->couponDiscountPaisa : 0;

    const auto retail = TRY(repo::load_retail_settings(db));
    if (in.loyaltyPointsRedeem != 0) {
        if (!in.modules->count(Module::loyalty)) return AppError(ErrorKind::ModuleOff);
        if (!in.customerId) return invalid("errors.loyaltyCustomer");
        // The minimum is at least 1 even when the setting is 0, which is what turns negative
        // points away.
        if (in.loyaltyPointsRedeem < std::max<std::int64_t>(retail.loyaltyMinRedeemPoints, 1)) {
            return invalid("errors.loyaltyMin");
        }
        if (in.loyaltyPointsRedeem > TRY(available_loyalty_points(db, *in.customerId, in.editingInvoiceId))) {
            return invalid("errors.loyaltyPoints");
        }
        // Multiplied in 128 bits so that a huge number of points cannot overflow before the
        // comparison. 200 points of 50 paisa are worth 10,000 paisa and are refused if only 9,000
        // remain after the invoice discount and the coupon.
        const __int128 value = static_cast<__int128>(in.loyaltyPointsRedeem) * retail.loyaltyPointValuePaisa;
        if (value > static_cast<__int128>(totals.subtotalPaisa) - totals.invoiceDiscountPaisa - coupon_paisa) {
            return invalid("errors.loyaltyTooMuch");
        }
        result.loyaltyPointsRedeemed = in.loyaltyPointsRedeem;
        result.loyaltyDiscountPaisa = static_cast<std::int64_t>(value);
    }

    // A coupon whose percentage rounds to 0 stays in the result but leaves the totals as they
    // came.
    if (coupon_paisa > 0 || result.loyaltyDiscountPaisa > 0) {
        totals_input.couponDiscountPaisa = coupon_paisa;
        totals_input.loyaltyDiscountPaisa = result.loyaltyDiscountPaisa;
        totals = TRY(compute_totals(totals_input));
    }
    // Must follow the recomputation, so that the coupon and the points spent on this bill lower
    // what it earns.
    if (earns) result.loyaltyPointsEarned = TRY(points_earned(*in.lines, totals, categories, retail));
    return result;
}

Result<std::int64_t> coupon_usage_count(db::Db& db, std::int64_t coupon_id,
                                        std::optional<std::int64_t> editing_invoice_id,
                                        std::optional<std::int64_t> customer_id) {
    TDM_REQUIRES_LOCK(db);
    return repo::coupon_redemption_count(db, coupon_id, editing_invoice_id, customer_id);
}

Result<std::int64_t> available_loyalty_points(db::Db& db, std::int64_t customer_id,
                                              std::optional<std::int64_t> editing_invoice_id) {
    TDM_REQUIRES_LOCK(db);
    std::int64_t points = TRY(repo::customer_loyalty_points_sum(db, customer_id));
    // Takes the edited bill's own entries back out: a sum of 120 that includes 30 earned and 50
    // spent on it (net -20) leaves 140 to spend.
    if (editing_invoice_id) points -= TRY(repo::invoice_loyalty_points_sum(db, *editing_invoice_id));
    return points;
}

}  // namespace tdm::invoice
