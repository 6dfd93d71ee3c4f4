// The money arithmetic of a bill as tables: one line of a table is one bill.
#include <gtest/gtest.h>

#include <limits>

#include "db/repo/invoice/invoices.h"
#include "services/invoice/lookups.h"
#include "services/invoice/math.h"
#include "services/invoice/payments.h"
#include "services/invoice/rewards.h"
#include "services/invoice/save.h"

namespace tdm::invoice {
namespace {

using Mode = GstMode;
// An empty mode stands for a bill without GST. It is a separate state from a rate of 0, because
// gst_of then hands compute_totals no BillGst at all.
constexpr std::optional<Mode> kNoGst;

// The rate is dropped when there is no mode, which is how the row with rate 99999 and kNoGst can
// still expect a tax of 0. With a mode the rate passes through unchecked, so an out-of-range one
// such as 10001 reaches compute_totals and is refused there.
std::optional<BillGst> gst_of(std::optional<Mode> mode, std::int64_t rate) {
    if (!mode) return std::nullopt;
    return BillGst{rate, *mode};
}

// Quantities are in thousandths of a unit and prices in paisa per whole unit, so L(2000, 1500) is
// two units at 1500 and comes to 3000. A negative quantity is a buy-back. Leaving out the last two
// arguments means no discounted price and no line discount.
LineAmounts L(std::int64_t qty, std::int64_t price, std::optional<std::int64_t> discounted = std::nullopt,
              std::int64_t line_discount = 0) {
    return {qty, price, discounted, line_discount};
}

// Legend: name; lines; gst mode and rate; invoice discount kind and value; coupon; loyalty; service
// charges; shipping; round to rupee; then the expected subtotal, invoice discount, taxable, tax,
// service-charges tax, round-off and total.
struct BillCase {
    const char* name;
    std::vector<LineAmounts> lines;
    std::optional<Mode> mode;
    // In hundredths of a percent: 1700 is 17%, and 10000 is 100%.
    std::int64_t rate;
    DiscountKind kind;
    // The meaning follows kind: paisa for amount, hundredths of a percent for percent. With
    // percent, 1000 on a subtotal of 12345 is 10%, or 1234.5, which rounds to 1235.
    std::int64_t value;
    std::int64_t coupon;
    std::int64_t loyalty;
    std::int64_t charges;
    std::int64_t shipping;
    bool round;
    // The taxable column holds the discounted goods plus the service charges, without shipping.
    // With inclusive GST it still contains the tax: 11700 stays 11700 and the 1700 is found inside
    // it, so the total does not grow.
    std::int64_t subtotal, invoiceDiscount, taxable, tax, chargesTax, roundOff, total;
};

// The fullest row is the one with coupon and points: 10000 - 1000 - 1500 - 500 leaves 7000
// taxable, 18% of that is 1260, and 8260 rounds to 8300 with a round-off of 40. In the row with
// shipping, 10000 + 1000 charges are taxed at 10% to give 1100, and the 700 is added untaxed for
// 12800. Entries are positional, so a new column must go into every row at the same place.
const BillCase kBills[] = {
    {"plain two lines",
     {L(2000, 1500), L(1000, 700)},
     kNoGst,
     0,
     DiscountKind::none,
     0,
     0,
     0,
     0,
     0,
     false,
     3700,
     0,
     3700,
     0,
     0,
     0,
     3700},
    {"half paisa rounds away from zero",
     {L(1500, 333)},
     kNoGst,
     0,
     DiscountKind::none,
     0,
     0,
     0,
     0,
     0,
     false,
     500,
     0,
     500,
     0,
     0,
     0,
     500},
    {"exclusive 17% on 10,000",
     {L(1000, 10000)},
     Mode::exclusive,
     1700,
     DiscountKind::none,
     0,
     0,
     0,
     0,
     0,
     false,
     10000,
     0,
     10000,
     1700,
     0,
     0,
     11700},
    {"inclusive 17% inside 11,700",
     {L(1000, 11700)},
     Mode::inclusive,
     1700,
     DiscountKind::none,
     0,
     0,
     0,
     0,
     0,
     false,
     11700,
     0,
     11700,
     1700,
     0,
     0,
     11700},
    {"percent discount 1,234.5 rounds up",
     {L(1000, 12345)},
     kNoGst,
     0,
     DiscountKind::percent,
     1000,
     0,
     0,
     0,
     0,
     false,
     12345,
     1235,
     11110,
     0,
     0,
     0,
     11110},
    {"buy-back line lowers the subtotal",
     {L(1000, 5000), L(-1000, 2000)},
     kNoGst,
     0,
     DiscountKind::amount,
     500,
     0,
     0,
     0,
     0,
     false,
     3000,
     500,
     2500,
     0,
     0,
     0,
     2500},
    {"service charges taxed, shipping not",
     {L(1000, 10000)},
     Mode::exclusive,
     1000,
     DiscountKind::none,
     0,
     0,
     0,
     1000,
     700,
     false,
     10000,
     0,
     11000,
     1100,
     100,
     0,
     12800},
    {"all line totals 0: tax on the charges",
     {L(1000, 0)},
     Mode::exclusive,
     1000,
     DiscountKind::none,
     0,
     0,
     0,
     500,
     0,
     false,
     0,
     0,
     500,
     50,
     50,
     0,
     550},
    {"rounding down 49",
     {L(1000, 12349)},
     kNoGst,
     0,
     DiscountKind::none,
     0,
     0,
     0,
     0,
     0,
     true,
     12349,
     0,
     12349,
     0,
     0,
     -49,
     12300},
    {"rounding up 50",
     {L(1000, 12350)},
     kNoGst,
     0,
     DiscountKind::none,
     0,
     0,
     0,
     0,
     0,
     true,
     12350,
     0,
     12350,
     0,
     0,
     50,
     12400},
    {"coupon and points after the invoice discount",
     {L(1000, 10000)},
     Mode::exclusive,
     1800,
     DiscountKind::amount,
     1000,
     1500,
     500,
     0,
     0,
     true,
     10000,
     1000,
     7000,
     1260,
     0,
     40,
     8300},
    {"no GST: any rate, tax 0",
     {L(1000, 10000)},
     kNoGst,
     99999,
     DiscountKind::none,
     0,
     0,
     0,
     0,
     0,
     false,
     10000,
     0,
     10000,
     0,
     0,
     0,
     10000},
    {"percent 10,000 takes the whole subtotal",
     {L(1000, 999)},
     kNoGst,
     0,
     DiscountKind::percent,
     10000,
     0,
     0,
     0,
     0,
     false,
     999,
     999,
     0,
     0,
     0,
     0,
     0},
    {"kind none ignores a negative value",
     {L(1000, 100)},
     kNoGst,
     0,
     DiscountKind::none,
     -5,
     0,
     0,
     0,
     0,
     false,
     100,
     0,
     100,
     0,
     0,
     0,
     100},
};

TEST(InvoiceArithmetic, bills_price_as_the_table_says) {
    for (const auto& c : kBills) {
        // TotalsInput is filled by position and takes the discount value before its kind, the
        // reverse of the table. Coupon, loyalty, charges and shipping share one integer type, so
        // swapping two of them would still compile and only show up as wrong amounts.
        TotalsInput in{c.lines, gst_of(c.mode, c.rate), c.value, c.kind, c.coupon, c.loyalty, c.charges, c.shipping,
                       c.round};
        auto r = compute_totals(in);
        // The streamed message is evaluated only when the assertion fails, so error() is read only
        // on a result that holds an error.
        ASSERT_TRUE(r) << c.name << ": " << r.error().detail();
        EXPECT_EQ(r->subtotalPaisa, c.subtotal) << c.name;
        EXPECT_EQ(r->invoiceDiscountPaisa, c.invoiceDiscount) << c.name;
        EXPECT_EQ(r->taxablePaisa, c.taxable) << c.name;
        EXPECT_EQ(r->taxPaisa, c.tax) << c.name;
        EXPECT_EQ(r->serviceChargesTaxPaisa, c.chargesTax) << c.name;
        EXPECT_EQ(r->roundOffPaisa, c.roundOff) << c.name;
        EXPECT_EQ(r->totalPaisa, c.total) << c.name;
        // An empty optional differs from Mode::exclusive, so a bill without GST is expected to
        // report taxInclusive as true, just like an inclusive one.
        EXPECT_EQ(r->taxInclusive, c.mode != Mode::exclusive) << c.name;
        // The tax on the service charges belongs to no line, so it starts the sum. In the row with
        // 1000 of charges the line carries 1000 and the charges 100, together the 1100 of the
        // bill. When the only line totals 0, the whole tax of 50 sits on the charges.
        std::int64_t shares = r->serviceChargesTaxPaisa;
        for (const auto& lt : r->lines) shares += lt.taxPaisa;
        EXPECT_EQ(shares, r->taxPaisa) << c.name << ": tax shares must add up";
    }
}

// Legend: name; lines; invoice discount kind and value; coupon; loyalty; charges; shipping; gst
// mode and rate; expected key.
struct RefusalCase {
    const char* name;
    std::vector<LineAmounts> lines;
    DiscountKind kind;
    std::int64_t value;
    // Four neighbours of the same type, filled by position in this order; the row for negative
    // shipping has its -1 in the last of them.
    std::int64_t coupon, loyalty, charges, shipping;
    std::optional<Mode> mode;
    std::int64_t rate;
    // The exact text expected in the error's detail, not just the fact of a refusal, so a bill
    // turned down for another reason fails the test.
    const char* key;
};

// Several rows sit one step outside a limit: 501 off a line of 500, a percentage of 10001, a rate
// of 10001, a quantity of 1,000,000,001 thousandths. In the row with discounts above the subtotal,
// 600, 300 and 200 each fit into 1000 and only their sum of 1100 does not, so the check has to be
// made on the three together.
const RefusalCase kRefusals[] = {
    {"no lines", {}, DiscountKind::none, 0, 0, 0, 0, 0, kNoGst, 0, "errors.noLines"},
    {"quantity 0", {L(0, 100)}, DiscountKind::none, 0, 0, 0, 0, 0, kNoGst, 0, "errors.quantity"},
    {"over a million units", {L(1'000'000'001, 1)}, DiscountKind::none, 0, 0, 0, 0, 0, kNoGst, 0, "errors.quantity"},
    {"negative price", {L(1000, -1)}, DiscountKind::none, 0, 0, 0, 0, 0, kNoGst, 0, "errors.priceNegative"},
    {"buy-back with a discounted price",
     {L(-1000, 500, 400)},
     DiscountKind::none,
     0,
     0,
     0,
     0,
     0,
     kNoGst,
     0,
     "errors.buybackDiscount"},
    {"line discount a paisa above the line",
     {L(1000, 500, std::nullopt, 501)},
     DiscountKind::none,
     0,
     0,
     0,
     0,
     0,
     kNoGst,
     0,
     "errors.lineDiscount"},
    {"buy-back above the sale",
     {L(1000, 1000), L(-1000, 1500)},
     DiscountKind::none,
     0,
     0,
     0,
     0,
     0,
     kNoGst,
     0,
     "errors.negativeTotal"},
    {"percent 10,001", {L(1000, 1000)}, DiscountKind::percent, 10001, 0, 0, 0, 0, kNoGst, 0, "errors.invoiceDiscount"},
    {"negative amount discount",
     {L(1000, 1000)},
     DiscountKind::amount,
     -1,
     0,
     0,
     0,
     0,
     kNoGst,
     0,
     "errors.priceNegative"},
    {"negative shipping", {L(1000, 1000)}, DiscountKind::none, 0, 0, 0, 0, -1, kNoGst, 0, "errors.priceNegative"},
    {"discounts above the subtotal",
     {L(1000, 1000)},
     DiscountKind::amount,
     600,
     300,
     200,
     0,
     0,
     kNoGst,
     0,
     "errors.invoiceDiscount"},
    {"GST rate 10,001", {L(1000, 1000)}, DiscountKind::none, 0, 0, 0, 0, 0, Mode::exclusive, 10001, "errors.gstRate"},
};

// Rounding stays off here, so a refusal cannot come from the round-off step.
TEST(InvoiceArithmetic, inconsistent_bills_are_refused_with_their_key) {
    for (const auto& c : kRefusals) {
        TotalsInput in{c.lines, gst_of(c.mode, c.rate), c.value, c.kind, c.coupon, c.loyalty, c.charges, c.shipping,
                       false};
        auto r = compute_totals(in);
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error().detail(), c.key) << c.name;
    }
}

// The cases overflow at different steps: within one line, while adding lines, and while adding
// charges, shipping or tax. Checking only the final total would not be enough, since a wrapped
// intermediate value can look like a small valid amount.
TEST(InvoiceArithmetic, amounts_past_64_bits_are_refused_never_wrapped) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // Legend: name, bill.
    struct Case {
        const char* name;
        TotalsInput bill;
    } cases[] = {
        // Four at 2^62 + 250 paisa came to 2^64 + 1,000 and was once saved as Rs 10.
        {"2^62 + 250 paisa sold four times", {.lines = {L(4000, (std::int64_t{1} << 62) + 250)}, .gst = {}}},
        {"a buy-back line past the bottom", {.lines = {L(-2000, kMax)}, .gst = {}}},
        {"two lines past the top together", {.lines = {L(1000, kMax), L(1000, 1)}, .gst = {}}},
        {"gross past the top below a discounted price", {.lines = {L(1000, kMax, 0), L(1000, 1)}, .gst = {}}},
        {"service charges past the top", {.lines = {L(1000, kMax)}, .gst = {}, .serviceChargesPaisa = 1}},
        {"shipping past the top", {.lines = {L(1000, kMax - 10)}, .gst = {}, .shippingPaisa = 11}},
        {"exclusive tax past the top", {.lines = {L(1000, kMax / 2 + 1)}, .gst = BillGst{10'000, Mode::exclusive}}},
    };
    for (const auto& c : cases) {
        auto r = compute_totals(c.bill);
        // The total is printed only if the assertion fails, which is exactly when r holds a value
        // to read.
        ASSERT_FALSE(r) << c.name << ": total " << r->totalPaisa;
        EXPECT_EQ(r.error().detail(), "errors.amountTooLarge") << c.name;
    }
}

// On the first line the gross is 2 x 1000, the discounted price takes off 2 x 100, and the line
// discount another 100, leaving 1700. The bill then comes to 1700 - 500 + 500 - 300 - 50 = 1350.
TEST(InvoiceArithmetic, line_amounts_and_user_discount) {
    TotalsInput in;
    in.lines = {L(2000, 1000, 900, 100), L(-1500, 333), L(1000, 500, 700)};
    in.invoiceDiscountKind = DiscountKind::amount;
    in.invoiceDiscountValue = 300;
    in.couponDiscountPaisa = 50;
    auto r = compute_totals(in);
    ASSERT_TRUE(r) << r.error().detail();
    EXPECT_EQ(r->lines[0].grossPaisa, 2000);
    EXPECT_EQ(r->lines[0].itemizedDiscountPaisa, 200);
    EXPECT_EQ(r->lines[0].lineTotalPaisa, 1700);
    EXPECT_EQ(r->lines[1].grossPaisa, -500);  // -499.5 away from zero
    EXPECT_EQ(r->lines[1].lineTotalPaisa, -500);
    EXPECT_EQ(r->lines[2].chargedPricePaisa, 500);     // a discounted price above the price is ignored
    EXPECT_EQ(r->userDiscountPaisa, 200 + 100 + 300);  // coupon not counted
    EXPECT_EQ(r->totalPaisa, 1700 - 500 + 500 - 300 - 50);
}

// These are the accepted neighbours of refused rows in kRefusals: a quantity of exactly a million
// units either way, and a line discount equal to the line.
TEST(InvoiceArithmetic, limits_of_quantity_and_line_discount_are_inclusive) {
    for (std::int64_t qty : {1'000'000'000LL, -1'000'000'000LL}) {
        TotalsInput in;
        // The first line sells a million units so that the buy-back of the same size brings the
        // subtotal to 0 and not below, which would be refused for a different reason.
        in.lines = {L(1'000'000'000, 1), L(qty, 1)};
        EXPECT_TRUE(compute_totals(in)) << qty;
    }
    TotalsInput in;
    in.lines = {L(1000, 500, std::nullopt, 500)};
    auto r = compute_totals(in);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->lines[0].lineTotalPaisa, 0);
}

// The bill's discounts of 200 + 100 are shared over the lines with a positive total in proportion
// to them: 2000 and 1000 carry 200 and 100. The buy-back keeps its full -500. Exclusive tax is
// added on top of the line.
TEST(InvoiceArithmetic, net_line_values_spread_bill_discounts_and_add_exclusive_tax) {
    repo::InvoiceView view;
    view.invoice.isGstInvoice = true;
    view.invoice.gstMode = Mode::exclusive;
    view.invoice.invoiceDiscountPaisa = 200;
    view.invoice.couponDiscountPaisa = 100;
    view.items.resize(3);
    view.items[0].id = 11;
    view.items[0].lineTotalPaisa = 2000;
    view.items[0].taxPaisa = 180;
    view.items[1].id = 12;
    view.items[1].lineTotalPaisa = 1000;
    view.items[1].taxPaisa = 90;
    view.items[2].id = 13;
    view.items[2].lineTotalPaisa = -500;  // a buy-back gets no share
    auto net = net_line_values(view);
    ASSERT_EQ(net.size(), 3u);
    EXPECT_EQ(net[0].netPaisa, 2000 + 180 - 200);
    EXPECT_EQ(net[1].netPaisa, 1000 + 90 - 100);
    EXPECT_EQ(net[2].netPaisa, -500);
    // With inclusive GST the line total already contains its tax, so the 180 must not be added
    // again and the first line nets 1800.
    view.invoice.gstMode = Mode::inclusive;
    EXPECT_EQ(net_line_values(view)[0].netPaisa, 2000 - 200);
}

// Legend: name; total; payments (type, amount); tendered; credit allowed; expected key or the
// expected paid, credit, cash and change.
TEST(InvoicePayments, check_payments_table) {
    // The payment type ids that count as cash. Type 2 in the rows below is therefore a non-cash
    // payment and never enters cashPaisa.
    const std::vector<std::int64_t> cash{1};
    struct Case {
        const char* name;
        std::int64_t total;
        std::vector<PaymentLine> payments;
        std::optional<std::int64_t> tendered;
        bool credit;
        // A null key marks a row that must be accepted; only then is expected compared.
        const char* key;
        // In the order paid, credit, cash, change. Change is what was tendered beyond the cash
        // part: 5000 against 3000 of cash gives 2000, and with no cash line the whole 5000 comes
        // back.
        PaymentTotals expected;
    };
    const Case cases[] = {
        {"cash and card with change",
         10000,
         {{1, 3000, ""}, {2, 7000, ""}},
         5000,
         false,
         nullptr,
         {10000, 0, 3000, 2000}},
        {"tendered less than cash", 10000, {{1, 3000, ""}, {2, 7000, ""}}, 2500, false, "errors.tenderedLess", {}},
        {"card only, all tendered is change", 10000, {{2, 10000, ""}}, 5000, false, nullptr, {10000, 0, 0, 5000}},
        {"zero line", 10000, {{1, 0, ""}}, std::nullopt, true, "errors.paymentAmount", {}},
        {"one paisa over", 10000, {{1, 10001, ""}}, std::nullopt, true, "errors.overpaid", {}},
        {"unpaid without credit", 10000, {{1, 6000, ""}}, std::nullopt, false, "errors.unpaid", {}},
        {"unpaid with credit", 10000, {{1, 6000, ""}}, std::nullopt, true, nullptr, {6000, 4000, 6000, 0}},
        {"no lines: full credit", 10000, {}, std::nullopt, true, nullptr, {0, 10000, 0, 0}},
    };
    for (const auto& c : cases) {
        auto r = check_payments(c.total, c.payments, cash, c.tendered, c.credit);
        // A refused row ends here, because its result holds no totals to compare.
        if (c.key) {
            ASSERT_FALSE(r) << c.name;
            EXPECT_EQ(r.error().detail(), c.key) << c.name;
            continue;
        }
        ASSERT_TRUE(r) << c.name << ": " << r.error().detail();
        EXPECT_EQ(r->paidPaisa, c.expected.paidPaisa) << c.name;
        EXPECT_EQ(r->creditPaisa, c.expected.creditPaisa) << c.name;
        EXPECT_EQ(r->cashPaisa, c.expected.cashPaisa) << c.name;
        EXPECT_EQ(r->changePaisa, c.expected.changePaisa) << c.name;
    }
}

// NN is padded to at least two digits but not cut, so 5 gives 05 and 123 stays 123. Adding months
// keeps the day where it exists and otherwise falls back to the month's last day, which is 29
// February in 2028. For the visit date, 5000 at 100 a day is 50 days, less 2 makes 48; 250 at 100
// leaves no whole day after those 2, so no date comes back.
TEST(InvoiceDates, gst_formats_and_calendar_steps) {
    EXPECT_EQ(fill_gst_number_format("S-MM/DD-NN", "2026-10-09", 5), "S-10/09-05");
    EXPECT_EQ(fill_gst_number_format("GST/MM-NN", "2026-03-01", 123), "GST/03-123");
    EXPECT_EQ(date_plus_months("2026-08-31", 6), "2027-02-28");
    EXPECT_EQ(date_plus_months("2027-01-31", 13), "2028-02-29");
    EXPECT_EQ(date_plus_months("not a date", 1), std::nullopt);
    EXPECT_EQ(date_plus_days(true, "2026-01-31", 30), "2026-03-02");
    EXPECT_EQ(expected_visit_date("2026-10-09", 5000, 100), "2026-11-26");  // 50 days - 2
    EXPECT_EQ(expected_visit_date("2026-10-09", 250, 100), std::nullopt);
}

}  // namespace
}  // namespace tdm::invoice
