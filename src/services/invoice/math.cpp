/*
 * Prices a bill from plain numbers and later splits its discounts back over the stored lines.
 * compute_totals runs line_totals on each line, sums the results, takes off the bill-level
 * discounts, adds service charges, works out the tax, spreads it over the lines and rounds last.
 * Each step uses the amount left by the one before, so their order decides the result.
 * net_line_values starts from a saved invoice instead and repeats only the spreading.
 */
#include "services/invoice/math.h"

#include <algorithm>

#include "core/entry_bounds.h"
#include "core/money.h"
#include "db/repo/invoice/invoices.h"

namespace tdm::invoice {
namespace {

// The whole, as rates and percentages are counted here: 1700 is 17%.
constexpr std::int64_t kFullRateBp = 10'000;

AppError invalid(const char* key) { return AppError::validation(key); }

// Quantities are in thousandths, hence the division: 1500 x 333 / 1000 = 499.5, which becomes 500.
Result<std::int64_t> qty_times_price(std::int64_t qty_milli, std::int64_t price_paisa) {
    return money::checked_mul_div_round(qty_milli, price_paisa, 1000);
}

Result<LineTotals> line_totals(const LineAmounts& line) {
    if (line.qtyMilli == 0 || line.qtyMilli > money::kLargestLineQtyMilli ||
        line.qtyMilli < -money::kLargestLineQtyMilli) {
        return invalid("errors.quantity");
    }
    if (line.unitPricePaisa < 0 || (line.discountedPricePaisa && *line.discountedPricePaisa < 0) ||
        line.lineDiscountPaisa < 0) {
        return invalid("errors.priceNegative");
    }
    TRY(money::require_entry_amount(line.unitPricePaisa));
    if (line.discountedPricePaisa) TRY(money::require_entry_amount(*line.discountedPricePaisa));
    TRY(money::require_entry_amount(line.lineDiscountPaisa));
    const std::int64_t gross = TRY(qty_times_price(line.qtyMilli, line.unitPricePaisa));
    TRY(money::require_entry_amount(gross));
    // Taking the lower price means a discounted price above the unit price has no effect and
    // cannot raise the bill.
    const std::int64_t charged =
        line.discountedPricePaisa ? std::min(line.unitPricePaisa, *line.discountedPricePaisa) : line.unitPricePaisa;
    const std::int64_t net = TRY(qty_times_price(line.qtyMilli, charged));
    // A buy-back pays out the plain unit price; a lower discounted price or a line discount is
    // refused.
    if (line.qtyMilli < 0 && (charged != line.unitPricePaisa || line.lineDiscountPaisa != 0)) {
        return invalid("errors.buybackDiscount");
    }
    // A buy-back has a negative net, so without the floor at 0 even its line discount of 0 would
    // be too large and the line would be refused.
    if (line.lineDiscountPaisa > std::max<std::int64_t>(net, 0)) return invalid("errors.lineDiscount");
    LineTotals out;
    out.chargedPricePaisa = charged;
    out.grossPaisa = gross;
    // Taken as a difference, not rounded on its own, so gross less both discounts equals the line
    // total exactly. Two units at 1000, discounted to 900, with a line discount of 100: 2000 - 200
    // - 100 = 1700.
    out.itemizedDiscountPaisa = gross - net;
    out.lineDiscountPaisa = line.lineDiscountPaisa;
    out.lineTotalPaisa = net - line.lineDiscountPaisa;
    return out;
}

// Whole rupees, 50 paisa and more rounding up (floor division, also for negative totals). Stays
// within int64: the largest total rounds down.
std::int64_t round_to_rupee(std::int64_t t) {
    // Widened first, since adding 50 to the largest int64 would overflow.
    const __int128 shifted = static_cast<__int128>(t) + 50;
    __int128 q = shifted / 100;
    // C++ division cuts toward zero, so a negative value with a remainder needs one step down:
    // -130 becomes -80, the quotient 0 becomes -1, and the result is -100.
    if (shifted % 100 != 0 && shifted < 0) --q;
    return static_cast<std::int64_t>(q * 100);
}

}  // namespace

Result<Totals> compute_totals(const TotalsInput& input) {
    if (input.lines.empty()) return invalid("errors.noLines");
    Totals totals;
    totals.lines.reserve(input.lines.size());
    std::int64_t subtotal = 0;
    for (const auto& line : input.lines) {
        LineTotals lt = TRY(line_totals(line));
        subtotal = TRY(money::checked_add(subtotal, lt.lineTotalPaisa));
        totals.grossPaisa = TRY(money::checked_add(totals.grossPaisa, lt.grossPaisa));
        totals.itemizedDiscountPaisa = TRY(money::checked_add(totals.itemizedDiscountPaisa, lt.itemizedDiscountPaisa));
        totals.lineDiscountPaisa = TRY(money::checked_add(totals.lineDiscountPaisa, lt.lineDiscountPaisa));
        totals.lines.push_back(lt);
    }
    // Buy-back lines may cancel out the sales down to exactly 0, but not below.
    if (subtotal < 0) return invalid("errors.negativeTotal");
    totals.subtotalPaisa = subtotal;

    std::int64_t invoice_discount = 0;
    if (input.invoiceDiscountKind == DiscountKind::amount) {
        // A fixed amount is taken as it is; its sign and size are checked further down, together
        // with the charges.
        invoice_discount = input.invoiceDiscountValue;
    } else if (input.invoiceDiscountKind == DiscountKind::percent) {
        if (input.invoiceDiscountValue < 0 || input.invoiceDiscountValue > kFullRateBp) {
            return invalid("errors.invoiceDiscount");
        }
        // A percentage applies to the subtotal, before coupon and loyalty: 1250 on 20000 takes off
        // 2500.
        invoice_discount =
            TRY(money::checked_mul_div_round(totals.subtotalPaisa, input.invoiceDiscountValue, kFullRateBp));
    }
    if (invoice_discount < 0 || input.couponDiscountPaisa < 0 || input.loyaltyDiscountPaisa < 0 ||
        input.serviceChargesPaisa < 0 || input.shippingPaisa < 0) {
        return invalid("errors.priceNegative");
    }
    TRY(money::require_entry_amount(invoice_discount));
    TRY(money::require_entry_amount(input.serviceChargesPaisa));
    TRY(money::require_entry_amount(input.shippingPaisa));
    const __int128 after_discounts =
        static_cast<__int128>(subtotal) - invoice_discount - input.couponDiscountPaisa - input.loyaltyDiscountPaisa;
    // Tested before service charges are added, so charges cannot make up for discounts larger than
    // the goods.
    if (after_discounts < 0) return invalid("errors.invoiceDiscount");
    const std::int64_t taxable = TRY(money::checked_narrow(after_discounts + input.serviceChargesPaisa));

    std::int64_t tax = 0;
    const bool exclusive = input.gst && input.gst->mode == GstMode::exclusive;
    if (input.gst) {
        const std::int64_t rate = input.gst->rateBp;
        if (rate > kFullRateBp) return invalid("errors.gstRate");
        // Exclusive tax comes on top: 10000 at 1700 gives 1700. Inclusive tax is already inside
        // the amount, so it is taken out with the larger divisor: 11700 x 1700 / 11700 = 1700.
        tax = TRY(money::checked_mul_div_round(taxable, rate, exclusive ? kFullRateBp : kFullRateBp + rate));
    }
    std::vector<std::int64_t> weights;
    weights.reserve(totals.lines.size() + 1);
    // Buy-back lines weigh 0 and so carry no tax share.
    for (const auto& lt : totals.lines) weights.push_back(std::max<std::int64_t>(lt.lineTotalPaisa, 0));
    // Service charges take the last slot, after the lines; shares.back() below depends on that
    // position.
    weights.push_back(input.serviceChargesPaisa);
    const auto shares = money::allocate_proportionally(tax, weights);
    for (std::size_t i = 0; i < totals.lines.size(); ++i) totals.lines[i].taxPaisa = shares[i];
    totals.serviceChargesTaxPaisa = shares.back();

    // Shipping joins after the tax has been worked out, which keeps it untaxed.
    std::int64_t before_rounding = TRY(money::checked_add(taxable, input.shippingPaisa));
    if (exclusive) before_rounding = TRY(money::checked_add(before_rounding, tax));
    totals.totalPaisa = input.roundToRupee ? round_to_rupee(before_rounding) : before_rounding;
    // Signed: 12349 is rounded to 12300 and gives -49, while 12350 goes to 12400 and gives 50.
    totals.roundOffPaisa = totals.totalPaisa - before_rounding;
    TRY(money::require_entry_amount(totals.totalPaisa));

    totals.invoiceDiscountPaisa = invoice_discount;
    totals.couponDiscountPaisa = input.couponDiscountPaisa;
    totals.loyaltyDiscountPaisa = input.loyaltyDiscountPaisa;
    totals.serviceChargesPaisa = input.serviceChargesPaisa;
    totals.shippingPaisa = input.shippingPaisa;
    totals.taxablePaisa = taxable;
    totals.taxPaisa = tax;
    // Also true for a bill without GST, whose tax is 0.
    totals.taxInclusive = !exclusive;
    totals.userDiscountPaisa =
        TRY(money::checked_add(TRY(money::checked_add(totals.itemizedDiscountPaisa, totals.lineDiscountPaisa)),
                               invoice_discount));
    return totals;
}

std::optional<BillGst> bill_gst(bool gst_invoice, const repo::InvoiceSettings& settings) {
    if (!gst_invoice) return std::nullopt;
    return BillGst{settings.gstRateBp, settings.gstMode};
}

std::vector<NetLineValue> net_line_values(const repo::InvoiceView& view) {
    std::vector<std::int64_t> weights;
    weights.reserve(view.items.size());
    // The same floor as in compute_totals: a buy-back line takes no part of the discounts.
    for (const auto& item : view.items) weights.push_back(std::max<std::int64_t>(item.lineTotalPaisa, 0));
    const auto& inv = view.invoice;
    const auto shares =
        money::allocate_proportionally(inv.invoiceDiscountPaisa + inv.couponDiscountPaisa + inv.loyaltyDiscountPaisa,
                                       weights);
    const bool exclusive = inv.isGstInvoice && inv.gstMode == GstMode::exclusive;
    std::vector<NetLineValue> out;
    out.reserve(view.items.size());
    for (std::size_t i = 0; i < view.items.size(); ++i) {
        const auto& item = view.items[i];
        // Lines of 6000 and 4000 with 1000 of discounts take shares of 600 and 400, leaving 5400
        // and 3600. Exclusive tax is added because the line total lacks it; inclusive tax is
        // already in there, and adding it would count it twice.
        out.push_back({item.id, item.lineTotalPaisa + (exclusive ? item.taxPaisa : 0) - shares[i], item.taxPaisa});
    }
    return out;
}

}  // namespace tdm::invoice
