// Sales whose amounts pass 64 bits are refused through the command road and leave nothing behind.
#include <gtest/gtest.h>

#include "services/invoice/invoice_shop.h"

namespace tdm::testing {
namespace {

constexpr std::int64_t kHugePaisa = (std::int64_t{1} << 62) + 250;

class AmountLimits : public InvoiceShop {
protected:
    // Every table a sale writes to, and the invoice counter.
    std::vector<std::int64_t> written() {
        return {count("SELECT COUNT(*) FROM invoices"),
                count("SELECT COUNT(*) FROM invoice_items"),
                count("SELECT COUNT(*) FROM invoice_payments"),
                count("SELECT COUNT(*) FROM inventory_log"),
                count("SELECT COUNT(*) FROM staff_commissions"),
                count("SELECT COUNT(*) FROM audit_log"),
                count("SELECT COALESCE(MAX(CAST(value AS INTEGER)), 0) FROM app_meta WHERE key = 'seq_invoice'")};
    }
};

TEST_F(AmountLimits, sales_whose_amounts_pass_64_bits_are_refused_and_write_nothing) {
    set_module("commission", true);
    add_staff("Asif", user);
    // Legend: name, price, item facts, quantity sold.
    struct Case {
        const char* name;
        std::int64_t price;
        Item item;
        std::int64_t qty_milli;
    } cases[] = {
        // Once saved as an invoice of Rs 10: 4 x (2^62 + 250) wrapped to 1,000 paisa.
        {"2^62 + 250 paisa sold four times", kHugePaisa, {}, 4000},
        // The fixed commission of 4 x 2^62 paisa wrapped to nothing.
        {"a fixed commission of 2^62 paisa a unit, four units",
         100,
         {.commissionKind = "fixed", .commissionValue = std::int64_t{1} << 62},
         4000},
    };
    for (const auto& c : cases) {
        const auto item = add_item(c.name, c.price, c.item);
        stock_in(item, 10'000);
        const auto before = written();
        EXPECT_EQ(save_error(draft({line(item, c.qty_milli)})), "errors.amountTooLarge") << c.name;
        EXPECT_EQ(written(), before) << c.name;
        EXPECT_EQ(stock_of(item), 10'000) << c.name;
    }
    // Its preview refuses four the same way, and one alone, being past the largest amount one
    // entry may carry.
    const auto one = add_item("Gold", kHugePaisa);
    EXPECT_EQ(preview_error(draft({line(one, 4000)})), "errors.amountTooLarge");
    EXPECT_EQ(save_error(draft({line(one, 1000)})), "errors.amountTooLarge");
}

TEST_F(AmountLimits, a_commission_given_back_on_a_return_is_its_exact_share) {
    set_module("commission", true);
    const auto staff = add_staff("Asif", user);
    // Two units with a fixed commission of 1.5 x 10^18 + 1 paisa each: one unit's share back is the
    // commission times the returned quantity, a product past 64 bits.
    const auto item =
        add_item("Filter", 100, {.commissionKind = "fixed", .commissionValue = 1'500'000'000'000'000'001});
    stock_in(item, 2000);
    const auto sale = save(draft({line(item, 2000)}));
    const Json back{{"invoiceItemId", sale["items"][0]["id"]}, {"qtyMilli", 1000}, {"restock", true}};
    ok("create_return", {{"input",
                          {{"invoiceId", sale["invoice"]["id"]},
                           {"lines", Json::array({back})},
                           {"refundMethod", "cash"},
                           {"reason", "customer changed mind"}}}});
    EXPECT_EQ(number("SELECT amount_paisa FROM staff_commissions WHERE staff_id = ?1 AND amount_paisa < 0", staff),
              -1'500'000'000'000'000'001);
}

}  // namespace
}  // namespace tdm::testing
