// The period summary on a small shop whose figures are worked out by hand below.
#include <gtest/gtest.h>

#include "services/reports/report_shop.h"

namespace tdm::testing {
namespace {

// Builds a small shop with two counted bills on one day and compares the summary with figures
// worked out by hand. The set-up runs before each test, so every test starts from the same bills,
// return, balances and stock. The tests then read the plain day, narrow it by category or
// customer, add a bill on a separate day for the tyre, part and variant sales, and strip the cost
// figures. Because the expected numbers depend on the shared rows, a change to the set-up has to
// be carried into each test that reads 1 March, and into the balances and stock value read for
// April.
class PeriodSummary : public ReportShop {
protected:
    void SetUp() override {
        ReportShop::SetUp();
        lubes = category("Lubes");
        ali = customer("Ali");
        oil = product("Oil", "", lubes);
        filter_product = product("Filter");
        // Oil: 2 units at 1000 charged 950 (itemised 100), own discount 50, cost 600 each.
        // Labour: 5000, no product. Filter: 1.5 units at 333 charged 300 (itemised 500 - 450 = 50),
        // cost 333 each (round(499.5) = 500). Stored invoice line discount: 150 itemised + 50 own.
        a = invoice("2026-03-01",
                    {.total = 11800,
                     .tax = 1800,
                     .paid = 10000,
                     .credit = 1800,
                     .lineDiscount = 200,
                     .invoiceDiscount = 200,
                     .coupon = 30,
                     .loyalty = 20,
                     .charges = 100,
                     .roundOff = -5},
                    ali);
        // 2 * 950 less the line's own discount of 50 gives the total of 1850. The id is kept
        // because the credit note refers to the line.
        oil_line = line(a, {.product = oil,
                            .qty = 2000,
                            .unit = 1000,
                            .charged = 950,
                            .ownDiscount = 50,
                            .lineTotal = 1850,
                            .cost = 600});
        // No product, so this line makes up the whole labour figure and drops out under a product
        // restriction.
        line(a, {.kind = "service", .qty = 1000, .unit = 5000, .lineTotal = 5000});
        filter_line =
            line(a,
                 {.product = filter_product, .qty = 1500, .unit = 333, .charged = 300, .lineTotal = 450, .cost = 333});
        // A second bill without a customer record: it raises sales to 13800 and paid to 12000, but
        // a filter on the customer leaves it out.
        invoice("2026-03-01", {.total = 2000, .paid = 2000}, std::nullopt, "Walk-in Bilal");
        // The amounts are large enough that counting this deleted bill would throw off every sales
        // figure.
        auto gone = invoice("2026-03-01", {.total = 99999, .tax = 999});
        exec("UPDATE invoices SET deleted_at = '2026-03-02T00:00:00Z' WHERE id = " + std::to_string(gone));
        invoice("2026-03-02", {.total = 5555});  // outside the period

        // One oil back into stock (cost 600), half a filter back damaged (no cost).
        auto cn = credit_note(a, "2026-03-01", 1180, 180);
        // The flag says whether the goods went back into stock. The restocked oil takes 1 * 600
        // off the cost of sales, while the damaged half filter takes off nothing, so the returned
        // cost is 600.
        returned(cn, oil_line, 1000, true);
        returned(cn, filter_line, 500, false);

        money_row("expenses", "2026-03-01", 700);
        money_row("revenues", "2026-03-01", 300);
        exec("UPDATE customers SET balance_paisa = 1800 WHERE id = " + std::to_string(ali));
        // A customer in advance must not reduce what others owe, so receivables stay at 1800 and
        // not 1300. Suppliers do net: 4000 - 1000 leaves payables of 3000.
        customer_with_balance(-500);
        supplier_with_balance(4000);
        supplier_with_balance(-1000);
        // Quantities are in thousandths, so 2500 is 2.5 units at 600. The negative stock of the
        // filter adds zero to the value and does not reduce it by 999.
        stock(oil, 600, 2500);              // 1500
        stock(filter_product, 333, -3000);  // below zero: nothing
    }

    void customer_with_balance(std::int64_t balance) {
        exec("UPDATE customers SET balance_paisa = " + std::to_string(balance) +
             " WHERE id = " + std::to_string(customer("Advance")));
    }
    void supplier_with_balance(std::int64_t balance) {
        insert("INSERT INTO suppliers (uuid, company_name, balance_paisa, created_at, updated_at) "
               "VALUES (?1, 'Supplier', ?2, ?3, ?3)",
               uuid(), balance, now_text());
    }
    // The cost is stored on the product's default variant and the quantity on that variant's stock
    // level, so both rows are needed for a stock value. Call it once per product, as each call
    // adds another default variant.
    void stock(std::int64_t product_id, std::int64_t cost, std::int64_t qty) {
        auto variant = insert("INSERT INTO product_variants (uuid, product_id, is_default, cost_paisa, created_at, "
                              "updated_at) VALUES (?1, ?2, 1, ?3, ?4, ?4)",
                              uuid(), product_id, cost, now_text());
        insert("INSERT INTO stock_levels (variant_id, warehouse_id, qty_milli, updated_at) "
               "VALUES (?1, (SELECT MIN(id) FROM warehouses), ?2, ?3)",
               variant, qty, now_text());
    }

    // Row ids written by `SetUp`; they are zero until it has run.
    std::int64_t lubes = 0, ali = 0, oil = 0, filter_product = 0, a = 0, oil_line = 0, filter_line = 0;
};

TEST_F(PeriodSummary, figures_of_a_small_day_match_the_hand_count) {
    auto s = summary(period("2026-03-01", "2026-03-01"));
    EXPECT_EQ(s.invoices, 2);
    EXPECT_EQ(s.salesPaisa, 13800);
    EXPECT_EQ(s.taxPaisa, 1800);
    EXPECT_EQ(s.paidPaisa, 12000);
    EXPECT_EQ(s.creditPaisa, 1800);
    // 1850 + 5000 + 450, the line totals, which are separate from the 13800 of the bills.
    EXPECT_EQ(s.lineSalesPaisa, 7300);
    EXPECT_EQ(s.itemizedDiscountPaisa, 150);
    EXPECT_EQ(s.lineDiscountPaisa, 50);  // the lines' own: the itemised part is its own figure
    EXPECT_EQ(s.invoiceDiscountPaisa, 200);
    // The coupon of 30 and the loyalty discount of 20 together.
    EXPECT_EQ(s.otherDiscountPaisa, 50);
    EXPECT_EQ(s.discountsPaisa, 450);  // 150 + 50 + 200 + 50: each itemised discount once
    EXPECT_EQ(s.chargesPaisa, 100);
    EXPECT_EQ(s.roundOffPaisa, -5);
    EXPECT_EQ(s.cogsPaisa, 1700);  // 1200 + round(499.5)
    EXPECT_EQ(s.returns, 1);
    EXPECT_EQ(s.returnsPaisa, 1180);
    EXPECT_EQ(s.returnsTaxPaisa, 180);
    EXPECT_EQ(s.returnsCostPaisa, 600);
    EXPECT_EQ(s.revenuePaisa, 11000);     // (13800 - 1800) - (1180 - 180)
    EXPECT_EQ(s.grossProfitPaisa, 9900);  // 11000 - (1700 - 600)
    EXPECT_EQ(s.otherRevenuePaisa, 300);
    EXPECT_EQ(s.expensesPaisa, 700);
    // 9900 + 300 of other revenue - 700 of expenses.
    EXPECT_EQ(s.netProfitPaisa, 9500);
    EXPECT_EQ(s.labourPaisa, 5000);
    EXPECT_EQ(s.couponPaisa, 30);
    EXPECT_EQ(s.loyaltyPaisa, 20);
    EXPECT_EQ(s.receivablesPaisa, 1800);  // an advance does not net
    EXPECT_EQ(s.payablesPaisa, 3000);
    EXPECT_EQ(s.stockValuePaisa, 1500);
}

TEST_F(PeriodSummary, restrictions_reach_only_their_figures) {
    // The unrestricted day is the yardstick for the figures that a filter must leave alone.
    auto all = summary(period("2026-03-01", "2026-03-01"));

    auto by_category = period("2026-03-01", "2026-03-01");
    // Only the oil is in this category: 2 * (1000 - 950) = 100 of itemised discount and 2 * 600 =
    // 1200 of cost.
    by_category.categoryId = lubes;
    auto lube = summary(by_category);
    EXPECT_EQ(lube.salesPaisa, all.salesPaisa);
    EXPECT_EQ(lube.lineSalesPaisa, 1850);
    EXPECT_EQ(lube.itemizedDiscountPaisa, 100);
    EXPECT_EQ(lube.cogsPaisa, 1200);
    EXPECT_EQ(lube.labourPaisa, 0);                            // no product: drops out
    EXPECT_EQ(lube.lineDiscountPaisa, all.lineDiscountPaisa);  // an invoice figure: not narrowed
    EXPECT_EQ(lube.stockValuePaisa, 1500);

    auto by_customer = period("2026-03-01", "2026-03-01");
    // The customer narrows the bills to one, while expenses, payables and cash in stay those of
    // the whole shop.
    by_customer.customerId = ali;
    auto his = summary(by_customer);
    EXPECT_EQ(his.invoices, 1);
    EXPECT_EQ(his.salesPaisa, 11800);
    EXPECT_EQ(his.expensesPaisa, all.expensesPaisa);
    EXPECT_EQ(his.payablesPaisa, all.payablesPaisa);
    EXPECT_EQ(his.cashInPaisa, all.cashInPaisa);

    auto quiet = summary(period("2026-04-01", "2026-04-30"));
    EXPECT_EQ(quiet.invoices, 0);
    EXPECT_EQ(quiet.salesPaisa, 0);
    EXPECT_EQ(quiet.netProfitPaisa, 0);
    EXPECT_EQ(quiet.receivablesPaisa, 1800);  // now, whatever the dates
    EXPECT_EQ(quiet.stockValuePaisa, 1500);
}

// Tyre, spare-part and variant sales are tested per line against the product's specification,
// part numbers and variant: a product with two part numbers still counts its line once.
TEST_F(PeriodSummary, module_sales_count_each_line_once_and_follow_the_product_filter) {
    auto tyres = category("Tyres");
    auto tyre = product("Tyre 195/65R15", "", tyres);
    insert("INSERT INTO tyre_specs (product_id, width, profile, rim) VALUES (?1, 195, 65, 15)", tyre);
    auto part = product("Brake pad");
    for (const char* number : {"BP-1", "BP-2"}) {
        insert("INSERT INTO part_numbers (product_id, kind, number, number_key, created_at) "
               "VALUES (?1, 'part', ?2, ?2, ?3)",
               part, std::string(number), now_text());
    }
    auto shirt = product("Shirt", "", tyres);
    // Both variants get the same option text, so `is_default` alone decides which of them counts
    // as a variant sale.
    auto variant = [&](int is_default) {
        return insert("INSERT INTO product_variants (uuid, product_id, is_default, option1_value, created_at, "
                      "updated_at) VALUES (?1, ?2, ?3, 'Red', ?4, ?4)",
                      uuid(), shirt, is_default, now_text());
    };
    auto plain_shirt = variant(1);
    auto red_shirt = variant(0);
    // The set-up has no bill on this date, so the day's figures come from this bill alone.
    auto bill = invoice("2026-03-03", {.total = 10000});
    line(bill, {.product = tyre, .lineTotal = 4000});
    line(bill, {.product = part, .lineTotal = 700});
    auto red = line(bill, {.product = shirt, .lineTotal = 300});
    auto plain = line(bill, {.product = shirt, .lineTotal = 200});
    // The red shirt's 300 is a variant sale; the plain one's 200 is on the default variant and
    // appears only in the line sales.
    for (auto [line_id, variant_id] : {std::pair{red, red_shirt}, std::pair{plain, plain_shirt}}) {
        exec("UPDATE invoice_items SET variant_id = " + std::to_string(variant_id) +
             " WHERE id = " + std::to_string(line_id));
    }
    line(bill, {.kind = "package", .lineTotal = 900});
    line(bill, {.kind = "service", .lineTotal = 600});
    line(bill, {.kind = "service", .product = part, .lineTotal = 50});  // a service with a product is not labour

    auto day = period("2026-03-03", "2026-03-03");
    auto all = summary(day);
    EXPECT_EQ(all.tyreSalesPaisa, 4000);
    EXPECT_EQ(all.partSalesPaisa, 750);
    EXPECT_EQ(all.variantSalesPaisa, 300);
    EXPECT_EQ(all.packageSalesPaisa, 900);
    EXPECT_EQ(all.labourPaisa, 600);
    EXPECT_EQ(all.lineSalesPaisa, 6750);

    // Leaves the tyre and both shirt lines, 4000 + 300 + 200 = 4500. The brake pad has no
    // category, so its sale and its service both drop out.
    day.categoryId = tyres;
    auto narrowed = summary(day);
    EXPECT_EQ(narrowed.tyreSalesPaisa, 4000);
    EXPECT_EQ(narrowed.partSalesPaisa, 0);
    EXPECT_EQ(narrowed.variantSalesPaisa, 300);
    EXPECT_EQ(narrowed.packageSalesPaisa, 0);  // no product: drops out
    EXPECT_EQ(narrowed.labourPaisa, 0);
    EXPECT_EQ(narrowed.lineSalesPaisa, 4500);
}

// Both profits are cleared along with the costs, since revenue less gross profit, 11000 - 9900,
// would give back the net cost of 1100. Sales and revenue do not depend on cost and must stay.
TEST_F(PeriodSummary, without_cost_clears_only_the_purchase_cost_figures) {
    auto s = reports::without_cost(summary(period("2026-03-01", "2026-03-01")));
    EXPECT_EQ(s.cogsPaisa, 0);
    EXPECT_EQ(s.returnsCostPaisa, 0);
    EXPECT_EQ(s.grossProfitPaisa, 0);
    EXPECT_EQ(s.netProfitPaisa, 0);
    EXPECT_EQ(s.stockValuePaisa, 0);
    EXPECT_EQ(s.revenuePaisa, 11000);
    EXPECT_EQ(s.salesPaisa, 13800);
}

}  // namespace
}  // namespace tdm::testing
