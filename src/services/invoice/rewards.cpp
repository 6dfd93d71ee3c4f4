/*
 * Writes the rows that a finished bill earns its customer and its staff. record_invoice_rewards
 * updates the invoice row and hands over to record_reward_rows, which books the coupon, then the
 * loyalty points, then the warranties. record_staff_commissions is called separately and can be
 * repeated, because it first reverses what it wrote before. Lines, item ids, totals and draft
 * lines are matched by position alone, so the lists must be in the same order. Money is whole
 * paisa, quantities are thousandths and rates are basis points.
 */
#include "services/invoice/rewards.h"

#include <date/date.h>

#include <algorithm>

#include "core/calendar.h"
#include "core/instant.h"
#include "core/money.h"
#include "db/contracts.h"
#include "db/repo/invoice/coupon_redemptions.h"
#include "db/repo/invoice/invoice_commissions.h"
#include "db/repo/invoice/invoice_stock_lots.h"
#include "db/repo/invoice/invoice_writes.h"
#include "db/repo/invoice/sale_party_facts.h"
#include "db/repo/invoice/warranties.h"
#include "db/repo/settings.h"
#include "services/customers/loyalty.h"
#include "services/invoice/lookups.h"
#include "services/modules.h"
#include "util/ulid.h"

namespace tdm::invoice {
namespace {

// Spent points are booked first, as a negative number, then the earned ones. The caller checks
// only that one of the two counts is above zero, so the other entry may carry 0 points.
Result<void> record_loyalty(db::Db& db, std::int64_t invoice_id, std::int64_t customer_id, const BuiltInvoice& built,
                            const std::string& business_date, const std::string& now_text, std::int64_t user_id) {
    const std::int64_t account = TRY(loyalty::ensure_loyalty_account(db, customer_id, now_text));
    loyalty::Booking redeem;
    redeem.accountId = account;
    redeem.invoiceId = invoice_id;
    redeem.kind = loyalty::LoyaltyKind::redeem;
    redeem.points = -built.loyaltyPointsRedeemed;
    redeem.valuePaisa = built.loyaltyDiscountPaisa;
    redeem.at = now_text;
    redeem.userId = user_id;
    TRY(loyalty::add_loyalty_transaction(db, redeem));
    const auto retail = TRY(repo::load_retail_settings(db));
    loyalty::Booking earn = redeem;
    earn.kind = loyalty::LoyaltyKind::earn;
    earn.points = built.loyaltyPointsEarned;
    earn.valuePaisa = 0;
    earn.expiresOn = date_plus_days(retail.loyaltyExpiryDays > 0, business_date, retail.loyaltyExpiryDays);
    return loyalty::add_loyalty_transaction(db, earn);
}

// Serial numbers must already be linked to the item rows when this runs, since it reads them back
// by item id to choose between one warranty per serial and one for the whole line. An unserialised
// line of 3 pieces thus gets a single row.
Result<void> record_warranties(db::Db& db, const InvoiceDraft& draft, const std::vector<BuiltLine>& lines,
                               const std::vector<std::int64_t>& item_ids, const std::string& business_date,
                               const std::string& now_text) {
    for (std::size_t i = 0; i < lines.size() && i < item_ids.size(); ++i) {
        const BuiltLine& line = lines[i];
        if (line.kind != LineKind::product || line.baseQtyMilli < 1 || !line.productId) continue;
        if (line.warrantyMonths <= 0) continue;
        const auto ends_on = date_plus_months(business_date, line.warrantyMonths);
        if (!ends_on) return AppError::validation("errors.dateFormat");
        const auto serials = TRY(repo::invoice_line_serial_ids(db, item_ids[i]));
        if (serials.empty()) {
            TRY(repo::insert_warranty(db, new_ulid_at(now_text), std::nullopt, item_ids[i], draft.customerId,
                                      business_date, *ends_on, now_text));
        }
        for (auto serial : serials) {
            TRY(repo::insert_warranty(db, new_ulid_at(now_text), serial, item_ids[i], draft.customerId, business_date,
                                      *ends_on, now_text));
        }
    }
    return ok();
}

// The meaning of `value` depends on `kind`: basis points of the margin for "percent" (250 is
// 2.5%), paisa per whole base unit for "fixed". Any other kind pays nothing in line_commission.
struct CommissionRule {
    std::string kind;
    std::int64_t value = 0;
};

// The product's rule, or its category's when the product says "inherit".
Result<CommissionRule> commission_rule(db::Db& db, std::int64_t product_id) {
    const auto stored = TRY(repo::product_commission_rule(db, product_id));
    if (!stored) return AppError::database("commission of a missing product");
    if (stored->kind == "inherit") {
        return CommissionRule{stored->categoryKind.value_or("none"), stored->categoryValue.value_or(0)};
    }
    return CommissionRule{stored->kind, stored->value};
}

// The commission of one product line: a share of the margin, or a fixed amount per base unit
// that is paid only when the margin covers it (or no cost is known).
Result<std::int64_t> line_commission(const CommissionRule& rule, const BuiltLine& line, const LineTotals& totals) {
    const std::int64_t cost = line.unitCostPaisa;
    const std::int64_t charged = totals.chargedPricePaisa;
    const std::int64_t q = line.saleUnitId ? line.saleQtyMilli.value_or(line.baseQtyMilli) : line.baseQtyMilli;
    // The cost is held per base unit and the charged price per sale unit, so the cost is scaled up
    // before they are compared. A box of 12 has factor 12000: at 8000 paisa a piece it costs
    // 96000, and 2 boxes (q = 2000) charged at 120000 each leave a margin of 24000 x 2000 / 1000 =
    // 48000.
    const std::int64_t unit_cost = TRY(money::checked_mul_div_round(cost, line.unitFactorMilli, 1000));
    const std::int64_t margin = TRY(money::checked_mul_div_round(TRY(money::checked_sub(charged, unit_cost)), q, 1000));
    if (rule.kind == "percent") {
        // A percentage needs a known cost and a gain, so an unknown cost pays nothing here, unlike
        // the fixed kind below. The box sale above at 500 basis points gives 48000 x 500 / 10000 =
        // 2400 paisa.
        if (charged <= unit_cost || cost <= 0) return std::int64_t{0};
        return money::checked_mul_div_round(margin, rule.value, 10'000);
    }
    if (rule.kind == "fixed") {
        // Counted in base units even when sold by the box: 24 pieces at 1500 paisa make 36000,
        // paid in full against a margin of 48000. An amount of 50000 would drop to 0; it is not
        // cut down to the margin.
        const std::int64_t amount = TRY(money::checked_mul_div_round(line.baseQtyMilli, rule.value, 1000));
        return amount <= margin || cost <= 0 ? amount : 0;
    }
    return std::int64_t{0};
}

}  // namespace

std::optional<std::string> date_plus_months(const std::string& date, std::int64_t months) {
    if (date.size() != 10) return std::nullopt;
    const auto start = calendar::leading_date(date);
    // 120'000 months are 10'000 years, which keeps the sum inside the range of date::year, so the
    // test for years past 9999 below sees the true year.
    if (!start || months > 120'000) return std::nullopt;
    const date::year_month_day ymd{*start};
    const date::year_month target = date::year_month{ymd.year(), ymd.month()} + date::months{months};
    const date::year_month_day_last last{target.year(), date::month_day_last{target.month()}};
    // One month after 2024-01-31 the last day is 29 and the result is 2024-02-29; without the
    // lowering, 31 February would fail the ok() test.
    const date::day day = std::min(ymd.day(), last.day());
    const date::year_month_day end{target.year(), target.month(), day};
    if (!end.ok() || int(end.year()) > 9999) return std::nullopt;
    return calendar::date_text(date::sys_days{end});
}

Result<std::optional<std::int64_t>> staff_of_user(db::Db& db, std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    return repo::live_staff_of_user(db, user_id);
}

Result<void> record_invoice_rewards(db::Db& db, std::int64_t invoice_id, const InvoiceDraft& draft,
                                    const BuiltInvoice& built, const std::vector<std::int64_t>& item_ids,
                                    const std::string& business_date, const std::string& now_text,
                                    std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    const std::optional<std::int64_t> coupon_id =
        built.coupon ? std::optional<std::int64_t>(built.coupon->couponId) : std::nullopt;
    // An edited invoice needs this write because update_invoice_row leaves both columns untouched.
    TRY(repo::set_invoice_coupon_and_points(db, invoice_id, coupon_id, built.loyaltyPointsRedeemed));
    return record_reward_rows(db, invoice_id, draft, built, item_ids, business_date, now_text, user_id);
}

// Only adds rows, so on an edit the earlier redemption, loyalty entries and warranties must have
// been undone first, or the bill would count twice.
Result<void> record_reward_rows(db::Db& db, std::int64_t invoice_id, const InvoiceDraft& draft,
                                const BuiltInvoice& built, const std::vector<std::int64_t>& item_ids,
                                const std::string& business_date, const std::string& now_text, std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    if (built.coupon) {
        TRY(repo::insert_coupon_redemption(db, built.coupon->couponId, invoice_id, draft.customerId,
                                           built.coupon->couponDiscountPaisa, now_text));
    }
    // A sale without a customer has no account to book on, so its points are skipped, while a
    // coupon is still recorded.
    if (draft.customerId && (built.loyaltyPointsRedeemed > 0 || built.loyaltyPointsEarned > 0)) {
        TRY(record_loyalty(db, invoice_id, *draft.customerId, built, business_date, now_text, user_id));
    }
    return record_warranties(db, draft, built.lines, item_ids, business_date, now_text);
}

Result<void> record_staff_commissions(db::Db& db, std::int64_t invoice_id, const std::vector<std::int64_t>& item_ids,
                                      const std::vector<BuiltLine>& lines, const std::vector<LineTotals>& line_totals,
                                      const InvoiceDraft& draft, std::int64_t user_id, const std::string& business_date,
                                      const std::string& now_text) {
    TDM_REQUIRES_WRITE_TX(db);
    // Runs before the early returns, so a bill saved again after the module or the labour rate was
    // switched off does not keep its old commissions live.
    TRY(repo::reverse_invoice_commissions(db, invoice_id, now_text));
    const std::size_t n = std::min({lines.size(), item_ids.size(), line_totals.size(), draft.lines.size()});
    const std::int64_t labour_bp = TRY(repo::read_setting_int(db, "labour_commission_bp"));
    for (std::size_t i = 0; i < n && labour_bp > 0; ++i) {
        const BuiltLine& line = lines[i];
        const auto mechanic = draft.lines[i].staffId;
        // Labour is a service line without a product, and the second loop takes only lines with
        // one, so no line is paid by both.
        if (line.productId || line.kind != LineKind::service || !mechanic) continue;
        const std::int64_t amount = TRY(money::checked_mul_div_round(line_totals[i].lineTotalPaisa, labour_bp, 10'000));
        if (amount <= 0) continue;
        TRY(repo::insert_staff_commission(db, {new_ulid_at(now_text), invoice_id, item_ids[i], draft.jobCardId,
                                               *mechanic, business_date, "labour", amount, now_text}));
    }
    // The module switch governs product commissions only; the labour rows above are already
    // written by then.
    if (!TRY(modules::is_module_on(db, Module::commission))) return ok();

    // The first source that names anybody takes it all: with service men on the bill, the sales
    // person gets no share.
    std::vector<std::int64_t> earners = draft.serviceMen;
    if (earners.empty() && draft.salesPersonId) earners.push_back(*draft.salesPersonId);
    if (earners.empty()) {
        if (const auto own = TRY(staff_of_user(db, user_id))) earners.push_back(*own);
    }
    if (earners.empty()) return ok();
    // Equal weights, one per earner in the same order, so shares[e] belongs to earners[e]: 900
    // paisa among three is 300 each.
    const std::vector<std::int64_t> equal(earners.size(), 1);
    for (std::size_t i = 0; i < n; ++i) {
        const BuiltLine& line = lines[i];
        const bool sold =
            line.kind == LineKind::product || line.kind == LineKind::service || line.kind == LineKind::package;
        if (!sold || !line.productId) continue;
        const std::int64_t commission =
            TRY(line_commission(TRY(commission_rule(db, *line.productId)), line, line_totals[i]));
        if (commission <= 0) continue;
        const auto shares = money::allocate_proportionally(commission, equal);
        for (std::size_t e = 0; e < earners.size(); ++e) {
            TRY(repo::insert_staff_commission(db, {new_ulid_at(now_text), invoice_id, item_ids[i], std::nullopt,
                                                   earners[e], business_date, "fixed", shares[e], now_text}));
        }
    }
    return ok();
}

}  // namespace tdm::invoice
