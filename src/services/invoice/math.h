// The money arithmetic of a bill, in whole paisa, without any database access: line and bill
// totals with discounts, coupon, loyalty, service charges, shipping, GST and rounding to the
// rupee; the GST mode of a bill; and the net value of each stored line after the bill-level
// discounts, from which credit notes refund.
//
// Invariants:
//  1. Every product and quotient is formed in 128 bits; a division that rounds rounds half away
//     from zero, except the rupee rounding of the total: floor((t + 50) / 100) x 100. A product or
//     sum that does not fit in 64 bits is refused with "errors.amountTooLarge", never wrapped.
//  2. Amounts spread over lines (tax, discounts) are split with allocate_proportionally, so the
//     shares add up to the whole exactly.
//  3. Pure functions: no state, no locks, safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/invoice_draft.h"
#include "core/record.h"
#include "core/result.h"
#include "db/repo/settings.h"

namespace tdm::repo {
struct InvoiceView;
}

namespace tdm::invoice {

// A GST invoice's tax: the shop's rate and mode when the bill was priced. A bill that is no GST
// invoice has none.
struct BillGst {
    std::int64_t rateBp = 0;
    GstMode mode = GstMode::inclusive;
};

// One line as the arithmetic sees it; quantities in the unit the price is quoted for.
struct LineAmounts {
    std::int64_t qtyMilli = 0;  // negative on a buy-back line
    std::int64_t unitPricePaisa = 0;
    std::optional<std::int64_t> discountedPricePaisa;
    std::int64_t lineDiscountPaisa = 0;
};

struct TotalsInput {
    std::vector<LineAmounts> lines;
    std::optional<BillGst> gst;
    std::int64_t invoiceDiscountValue = 0;
    DiscountKind invoiceDiscountKind = DiscountKind::none;
    std::int64_t couponDiscountPaisa = 0;
    std::int64_t loyaltyDiscountPaisa = 0;
    std::int64_t serviceChargesPaisa = 0;  // taxed like the lines
    std::int64_t shippingPaisa = 0;        // never taxed
    bool roundToRupee = false;
};

struct LineTotals {
    std::int64_t chargedPricePaisa = 0;
    std::int64_t grossPaisa = 0;
    std::int64_t itemizedDiscountPaisa = 0;
    std::int64_t lineDiscountPaisa = 0;
    std::int64_t lineTotalPaisa = 0;
    std::int64_t taxPaisa = 0;
};
TDM_RECORD(LineTotals, chargedPricePaisa, grossPaisa, itemizedDiscountPaisa, lineDiscountPaisa, lineTotalPaisa,
           taxPaisa)

struct Totals {
    std::vector<LineTotals> lines;
    std::int64_t grossPaisa = 0;
    std::int64_t itemizedDiscountPaisa = 0;
    std::int64_t lineDiscountPaisa = 0;
    std::int64_t subtotalPaisa = 0;
    std::int64_t invoiceDiscountPaisa = 0;
    std::int64_t couponDiscountPaisa = 0;
    std::int64_t loyaltyDiscountPaisa = 0;
    std::int64_t serviceChargesPaisa = 0;
    std::int64_t serviceChargesTaxPaisa = 0;
    std::int64_t shippingPaisa = 0;
    std::int64_t taxablePaisa = 0;
    std::int64_t taxPaisa = 0;
    bool taxInclusive = true;
    std::int64_t roundOffPaisa = 0;
    std::int64_t totalPaisa = 0;
    std::int64_t userDiscountPaisa = 0;  // itemised + line + invoice discount (not coupon, not loyalty)
};
TDM_DOCS(Totals, "", {"taxablePaisa", "What GST is charged on."},
         {"userDiscountPaisa", "Discount given by the user (itemised + line + invoice), checked against their limit."})
TDM_RECORD(Totals, lines, grossPaisa, itemizedDiscountPaisa, lineDiscountPaisa, subtotalPaisa, invoiceDiscountPaisa,
           couponDiscountPaisa, loyaltyDiscountPaisa, serviceChargesPaisa, serviceChargesTaxPaisa, shippingPaisa,
           taxablePaisa, taxPaisa, taxInclusive, roundOffPaisa, totalPaisa, userDiscountPaisa)

// The bill's totals, with one LineTotals per input line in order. Validation errors, in the order
// checked: "errors.noLines"; per line "errors.quantity", "errors.priceNegative",
// "errors.buybackDiscount", "errors.lineDiscount"; then "errors.negativeTotal",
// "errors.invoiceDiscount" (percent out of range), "errors.priceNegative" (a negative bill-level
// amount), "errors.invoiceDiscount" (discounts above the subtotal), "errors.gstRate"; and
// "errors.amountTooLarge" wherever an amount passes the int64 range, and for a price, discount,
// line amount (quantity x price), charge or bill total past money::kLargestEntryPaisa.
Result<Totals> compute_totals(const TotalsInput& input);

// No GST invoice: none. A GST invoice: the shop's rate and mode.
std::optional<BillGst> bill_gst(bool gst_invoice, const repo::InvoiceSettings& settings);

// What a stored line was really worth after the bill-level discounts (plus its tax when the bill
// was an exclusive GST invoice).
struct NetLineValue {
    std::int64_t itemId = 0;
    std::int64_t netPaisa = 0;
    std::int64_t taxPaisa = 0;
};
std::vector<NetLineValue> net_line_values(const repo::InvoiceView& view);

}  // namespace tdm::invoice
