#include "services/invoice/coupon.h"

#include <algorithm>

#include "db/repo/invoice/coupons.h"
#include "db/repo/settings.h"
#include "core/money.h"
#include "util/text.h"

namespace tdm::invoice {
namespace {

constexpr const char* kLineCategory =
    "SELECT c.id, c.parent_id, c.loyalty_points_per_100_rupees FROM products p "
    "JOIN categories c ON c.id = p.category_id WHERE p.id = ?1";
constexpr const char* kCouponByKey =
    "SELECT id, customer_id, discount_kind, discount_value, max_discount_paisa, min_bill_paisa, starts_on, "
    "expires_on, usage_limit_total, usage_limit_per_customer, is_active FROM coupons "
    "WHERE code_key = ?1 AND deleted_at IS NULL";
constexpr const char* kCouponCategories = "SELECT category_id FROM coupon_categories WHERE coupon_id = ?1";
constexpr const char* kCouponUsage =
    "SELECT COUNT(*) FROM coupon_redemptions WHERE coupon_id = ?1 AND reversed_at IS NULL "
    "AND invoice_id <> COALESCE(?2, -1) AND (?3 IS NULL OR customer_id = ?3)";
constexpr const char* kCustomerPoints =
    "SELECT COALESCE(SUM(t.points), 0) FROM loyalty_transactions t "
    "JOIN loyalty_accounts a ON a.id = t.account_id WHERE a.customer_id = ?1";
constexpr const char* kInvoicePoints = "SELECT COALESCE(SUM(points), 0) FROM loyalty_transactions WHERE invoice_id = ?1";

AppError invalid(const char* key) { return AppError::validation(key); }

struct LineCategory {
    std::int64_t id = 0;
    std::optional<std::int64_t> parentId;
    std::int64_t pointsPer100Rupees = 0;
};

struct Coupon {
    std::int64_t id = 0;
    std::optional<std::int64_t> customerId;
    std::string discountKind;
    std::int64_t discountValue = 0;
    std::optional<std::int64_t> maxDiscountPaisa;
    std::int64_t minBillPaisa = 0;
    std::optional<std::string> startsOn;
    std::optional<std::string> expiresOn;
    std::optional<std::int64_t> usageLimitTotal;
    std::optional<std::int64_t> usageLimitPerCustomer;
    bool isActive = true;
};

bool counts_for_bill(LineKind kind) {
    return kind == LineKind::product || kind == LineKind::service || kind == LineKind::package;
}

std::vector<std::int64_t> positive_weights(const Totals& totals) {
    std::vector<std::int64_t> weights;
    weights.reserve(totals.lines.size());
    for (const auto& lt : totals.lines) weights.push_back(std::max<std::int64_t>(lt.lineTotalPaisa, 0));
    return weights;
}

Result<std::vector<std::optional<LineCategory>>> line_categories(db::Db& db, const std::vector<BuiltLine>& lines) {
    std::vector<std::optional<LineCategory>> out;
    out.reserve(lines.size());
    for (const auto& line : lines) {
        if (!line.productId) {
            out.emplace_back();
            continue;
        }
        auto stmt = TRY(db.prepare(kLineCategory));
        stmt.bind_all(*line.productId);
        if (TRY(stmt.step())) {
            out.emplace_back(LineCategory{stmt.get_int(0), stmt.get_opt_int(1), stmt.get_int(2)});
        } else {
            out.emplace_back();
        }
    }
    return out;
}

Result<std::optional<Coupon>> coupon_by_key(db::Db& db, const std::string& key) {
    auto stmt = TRY(db.prepare(kCouponByKey));
    stmt.bind_all(key);
    if (!TRY(stmt.step())) return std::optional<Coupon>();
    Coupon c;
    c.id = stmt.get_int(0);
    c.customerId = stmt.get_opt_int(1);
    c.discountKind = stmt.get_text(2);
    c.discountValue = stmt.get_int(3);
    c.maxDiscountPaisa = stmt.get_opt_int(4);
    c.minBillPaisa = stmt.get_int(5);
    c.startsOn = stmt.get_opt_text(6);
    c.expiresOn = stmt.get_opt_text(7);
    c.usageLimitTotal = stmt.get_opt_int(8);
    c.usageLimitPerCustomer = stmt.get_opt_int(9);
    c.isActive = stmt.get_bool(10);
    return std::optional<Coupon>(std::move(c));
}

Result<std::vector<std::int64_t>> coupon_category_ids(db::Db& db, std::int64_t coupon_id) {
    auto stmt = TRY(db.prepare(kCouponCategories));
    stmt.bind_all(coupon_id);
    std::vector<std::int64_t> ids;
    while (TRY(stmt.step())) ids.push_back(stmt.get_int(0));
    return ids;
}

// What the coupon takes off this bill, or the first reason it may not be used.
Result<AppliedCoupon> apply_coupon(db::Db& db, const CouponLoyaltyInput& in, const std::string& code,
                                   const Totals& totals, const std::vector<std::optional<LineCategory>>& categories) {
    if (!in.modules->count(Module::coupons)) return AppError(ErrorKind::ModuleOff);
    const auto found = TRY(coupon_by_key(db, repo::coupon_code_key(code)));
    if (!found) return invalid("errors.couponUnknown");
    const Coupon& c = *found;
    if (!c.isActive) return invalid("errors.couponInactive");
    if (c.startsOn && *c.startsOn > in.businessDate) return invalid("errors.couponNotYet");
    if (c.expiresOn && *c.expiresOn < in.businessDate) return invalid("errors.couponExpired");
    if (c.customerId && c.customerId != in.customerId) return invalid("errors.couponCustomer");
    if (c.usageLimitTotal &&
        TRY(coupon_usage_count(db, c.id, in.editingInvoiceId, std::nullopt)) >= *c.usageLimitTotal) {
        return invalid("errors.couponUsedUp");
    }
    if (c.usageLimitPerCustomer) {
        if (!in.customerId) return invalid("errors.couponCustomer");
        if (TRY(coupon_usage_count(db, c.id, in.editingInvoiceId, in.customerId)) >= *c.usageLimitPerCustomer) {
            return invalid("errors.couponUsedUp");
        }
    }
    const auto coupon_categories = TRY(coupon_category_ids(db, c.id));
    const auto shares = money::allocate_proportionally(totals.invoiceDiscountPaisa, positive_weights(totals));
    __int128 eligible = 0;
    const auto& lines = *in.lines;
    for (std::size_t i = 0; i < lines.size() && i < totals.lines.size(); ++i) {
        if (!counts_for_bill(lines[i].kind)) continue;
        bool qualifies = coupon_categories.empty();
        if (!qualifies && categories[i]) {
            const auto& cat = *categories[i];
            for (auto id : coupon_categories) {
                if (id == cat.id || (cat.parentId && id == *cat.parentId)) qualifies = true;
            }
        }
        if (qualifies) eligible += totals.lines[i].lineTotalPaisa - shares[i];
    }
    if (totals.subtotalPaisa - totals.invoiceDiscountPaisa < c.minBillPaisa) return invalid("errors.couponMinBill");
    if (eligible <= 0) return invalid("errors.couponNoItems");
    const std::int64_t eligible64 = TRY(money::checked_narrow(eligible));
    std::int64_t value = c.discountValue;
    if (c.discountKind == "percent") value = TRY(money::checked_mul_div_round(eligible64, c.discountValue, 10'000));
    if (c.maxDiscountPaisa && *c.maxDiscountPaisa < value) value = *c.maxDiscountPaisa;
    value = std::clamp<std::int64_t>(value, 0, eligible64);
    return AppliedCoupon{c.id, value};
}

// Whole points the bill earns: milli-points per line pooled over the bill, then truncated.
Result<std::int64_t> points_earned(const std::vector<BuiltLine>& lines, const Totals& totals,
                                   const std::vector<std::optional<LineCategory>>& categories,
                                   const repo::RetailSettings& retail) {
    const std::int64_t bill_discounts =
        totals.invoiceDiscountPaisa + totals.couponDiscountPaisa + totals.loyaltyDiscountPaisa;
    const auto shares = money::allocate_proportionally(bill_discounts, positive_weights(totals));
    __int128 milli_points = 0;
    for (std::size_t i = 0; i < lines.size() && i < totals.lines.size(); ++i) {
        if (!counts_for_bill(lines[i].kind)) continue;
        const __int128 value = static_cast<__int128>(totals.lines[i].lineTotalPaisa) - shares[i];
        if (value <= 0) continue;
        if (categories[i]) {
            milli_points += value * categories[i]->pointsPer100Rupees * 1000 / 10'000;
        } else if (retail.loyaltyRupeesPerPoint > 0) {
            milli_points += value * 1000 / (static_cast<__int128>(retail.loyaltyRupeesPerPoint) * 100);
        }
    }
    return money::checked_narrow(milli_points / 1000);
}

}  // namespace

Result<CouponLoyaltyResult> apply_coupon_and_loyalty(db::Db& db, const CouponLoyaltyInput& in,
                                                     TotalsInput& totals_input, Totals& totals) {
    CouponLoyaltyResult result;
    const std::string code = text::trim(in.couponCode);
    const bool earns = in.modules->count(Module::loyalty) && in.customerId;
    if (code.empty() && in.loyaltyPointsRedeem == 0 && !earns) return result;

    const auto categories = TRY(line_categories(db, *in.lines));
    if (!code.empty()) result.coupon = TRY(apply_coupon(db, in, code, totals, categories));
    const std::int64_t coupon_paisa = result.coupon ? result.coupon->couponDiscountPaisa : 0;

    const auto retail = TRY(repo::load_retail_settings(db));
    if (in.loyaltyPointsRedeem != 0) {
        if (!in.modules->count(Module::loyalty)) return AppError(ErrorKind::ModuleOff);
        if (!in.customerId) return invalid("errors.loyaltyCustomer");
        if (in.loyaltyPointsRedeem < std::max<std::int64_t>(retail.loyaltyMinRedeemPoints, 1)) {
            return invalid("errors.loyaltyMin");
        }
        if (in.loyaltyPointsRedeem > TRY(available_loyalty_points(db, *in.customerId, in.editingInvoiceId))) {
            return invalid("errors.loyaltyPoints");
        }
        const __int128 value = static_cast<__int128>(in.loyaltyPointsRedeem) * retail.loyaltyPointValuePaisa;
        if (value > static_cast<__int128>(totals.subtotalPaisa) - totals.invoiceDiscountPaisa - coupon_paisa) {
            return invalid("errors.loyaltyTooMuch");
        }
        result.loyaltyPointsRedeemed = in.loyaltyPointsRedeem;
        result.loyaltyDiscountPaisa = static_cast<std::int64_t>(value);
    }

    if (coupon_paisa > 0 || result.loyaltyDiscountPaisa > 0) {
        totals_input.couponDiscountPaisa = coupon_paisa;
        totals_input.loyaltyDiscountPaisa = result.loyaltyDiscountPaisa;
        totals = TRY(compute_totals(totals_input));
    }
    if (earns) result.loyaltyPointsEarned = TRY(points_earned(*in.lines, totals, categories, retail));
    return result;
}

Result<std::int64_t> coupon_usage_count(db::Db& db, std::int64_t coupon_id,
                                        std::optional<std::int64_t> editing_invoice_id,
                                        std::optional<std::int64_t> customer_id) {
    return TRY(db.query_int(kCouponUsage, coupon_id, editing_invoice_id, customer_id)).value_or(0);
}

Result<std::int64_t> customer_loyalty_points(db::Db& db, std::int64_t customer_id) {
    return TRY(db.query_int(kCustomerPoints, customer_id)).value_or(0);
}

Result<std::int64_t> available_loyalty_points(db::Db& db, std::int64_t customer_id,
                                              std::optional<std::int64_t> editing_invoice_id) {
    std::int64_t points = TRY(customer_loyalty_points(db, customer_id));
    if (editing_invoice_id) points -= TRY(db.query_int(kInvoicePoints, *editing_invoice_id)).value_or(0);
    return points;
}

}  // namespace tdm::invoice
