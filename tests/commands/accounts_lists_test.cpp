// The read-only account lists: receivables with their ageing and totals, the receipts collected
// in a period, and the promised payments.
#include <gtest/gtest.h>

#include "commands/accounts_shop.h"

namespace tdm::testing {
namespace {

// Runs the receivables, recovery and promises commands against rows each test writes itself, with
// 2026-10-09 as today. Rows written by sale, payment and opening do not touch the balance column
// of the customer, so store_balance has to follow them before receivables or promises can see a
// debt. Those two lists choose customers by that column, while the ageing is worked out from the
// dated rows. The recovery list depends on the payment rows of a date range and needs no stored
// balance.
class AccountLists : public AccountsShop {};

TEST_F(AccountLists, receivables_list_debtors_by_stored_balance_with_fifo_ageing_and_totals) {
    // With no debtors the answer keeps its shape: an empty list, a zero total and four zero ageing
    // bands.
    auto empty = ok("receivables");
    EXPECT_TRUE(empty["rows"].empty());
    EXPECT_EQ(empty["totalPaisa"], 0);
    EXPECT_EQ(empty["ageingTotal"], Json::array({0, 0, 0, 0}));
    EXPECT_EQ(empty["asOf"], "2026-10-09");

    auto old_debt = add_customer("Ali Raza");
    exec("UPDATE customers SET credit_limit_paisa = 10000 WHERE id = " + std::to_string(old_debt));
    sale(old_debt, "2026-08-25", 1500, 1500);  // 45 days old
    sale(old_debt, "2026-10-09", 500, 500);
    // Were this receipt still live, the balance would be 1,999 and the last payment date
    // 2026-10-01.
    delete_row("customer_payments", payment(old_debt, "2026-10-01", "receipt", 1));
    // A refund raises the debt and a negative adjustment lowers it: 1500 + 500 + 1 - 1 = 2000.
    payment(old_debt, "2026-10-02", "refund", 1);
    payment(old_debt, "2026-10-03", "adjustment", -1);
    auto lower = add_customer("beta");
    // 800 less the two receipts of 100 leaves 600, which ties with Zed below so that the name has
    // to decide the order.
    sale(lower, "2026-10-01", 800, 800);
    payment(lower, "2026-09-01", "receipt", 100);
    payment(lower, "2026-09-20", "receipt", 100);
    auto upper = add_customer("Zed");
    sale(upper, "2026-06-01", 600, 600);
    auto in_advance = add_customer("Advance");
    // A negative opening balance is an advance of 50, so this customer is no debtor and must not
    // reduce the totals either.
    opening(in_advance, "2026-01-01", -50);
    auto gone = add_customer("Gone");
    sale(gone, "2026-10-01", 9999, 9999);
    // Gone gets its 9999 stored before it is deleted, so only the deletion can keep it off the
    // list.
    for (auto id : {old_debt, lower, upper, in_advance, gone}) store_balance(id);
    delete_row("customers", gone);

    auto list = ok("receivables");
    ASSERT_EQ(list["rows"].size(), 3u);
    const auto& first = list["rows"][0];
    EXPECT_EQ(first["name"], "Ali Raza");
    EXPECT_EQ(first["balancePaisa"], 2000);
    EXPECT_EQ(first["creditLimitPaisa"], 10000);
    EXPECT_TRUE(first["lastPaymentDate"].is_null());  // refunds, adjustments and deleted receipts do not count
    // The adjustment's credit settles the oldest debt first; the refund is a debit of its own day.
    EXPECT_EQ(first["ageing"], Json::array({501, 1499, 0, 0}));
    // Equal balances: by name in byte order, upper case first.
    EXPECT_EQ(list["rows"][1]["name"], "Zed");
    // 2026-06-01 is 130 days back, which falls in the last band.
    EXPECT_EQ(list["rows"][1]["ageing"], Json::array({0, 0, 0, 600}));
    EXPECT_EQ(list["rows"][2]["name"], "beta");
    EXPECT_EQ(list["rows"][2]["lastPaymentDate"], "2026-09-20");
    EXPECT_EQ(list["rows"][2]["ageing"], Json::array({600, 0, 0, 0}));
    // The total covers the listed rows only: 3,200, without the -50 of the advance or the 9999 of
    // the deleted customer.
    EXPECT_EQ(list["totalPaisa"], 2000 + 600 + 600);
    EXPECT_EQ(list["ageingTotal"], Json::array({501 + 600, 1499, 0, 600}));
}

// Builds one account from many kinds of rows, then compares each row of the list with the ageing
// that customer_account gives for the same customer, so the two ways of reading cannot drift apart
// unnoticed.
TEST_F(AccountLists, each_debtors_ageing_in_the_list_is_the_ageing_of_its_account) {
    // Every source of the statement, read for all debtors at once by the list.
    auto ali = add_customer("Ali Raza");
    auto bill = sale(ali, "2026-05-01", 3000, 5000);
    // The part of the bill paid from store credit is also a debit of the account: 3000 + 1200 =
    // 4200 on the bill's day.
    add_invoice_payment(bill, "store_credit", 1200);
    opening(ali, "2026-01-01", 900);
    // A negative opening is a credit. Although dated after the debts, it still goes to the oldest
    // of them.
    opening(ali, "2026-09-30", -100);
    add_credit_note(ali, bill, "account", 400);
    auto swap = add_credit_note(ali, bill, "exchange", 700);
    // The -250 put on store credit counts as a credit, so the credits are 100 + 400 + 250 + 1000 =
    // 1750.
    add_exchange(swap, bill, "store_credit", -250);
    payment(ali, "2026-08-01", "receipt", 1000);
    // A positive adjustment is a debit of its own day, 38 days back, and makes up the whole 350 of
    // the second band.
    payment(ali, "2026-09-01", "adjustment", 350);
    auto other = add_customer("Bilal");
    sale(other, "2026-10-01", 800, 800);
    delete_row("invoices", sale(other, "2026-01-01", 5000, 5000));
    for (auto id : {ali, other}) store_balance(id);

    auto list = ok("receivables");
    ASSERT_EQ(list["rows"].size(), 2u);
    for (const auto& row : list["rows"]) {
        auto shown = account(row["customerId"].get<std::int64_t>());
        EXPECT_EQ(row["ageing"], shown["ageing"]) << row["name"];
        std::int64_t sum = 0;
        for (const auto& amount : row["ageing"]) sum += amount.get<std::int64_t>();
        // The bands only split the balance by age, so they have to add up to it: 350 + 3350 = 3700
        // for Ali.
        EXPECT_EQ(sum, row["balancePaisa"]) << row["name"];
    }
    // 1,750 of credits pay the two oldest debits (900 and 4,200, both 91 days and more) first.
    EXPECT_EQ(list["rows"][0]["ageing"], Json::array({0, 350, 0, 3350}));
}

TEST_F(AccountLists, recovery_lists_live_receipts_of_the_period_with_who_took_them) {
    auto ali = add_customer("Ali Raza");
    auto bill = sale(ali, "2026-10-05", 0, 1000);
    auto at_counter = payment(ali, "2026-10-05", "receipt", 400, "cash", "", "", bill);
    // Written by hand because payment() fills in created_by; this row has no user, no payment type
    // and no invoice.
    auto bare = insert("INSERT INTO customer_payments (uuid, customer_id, business_date, kind, amount_paisa, "
                       "reference, created_at, updated_at) VALUES (?1, ?2, '2026-10-05', 'receipt', 70, 'CHQ 1', "
                       "?3, ?3)",
                       uuid(), ali, now_text());
    payment(ali, "2026-10-04", "receipt", 1);
    payment(ali, "2026-10-06", "receipt", 2);
    payment(ali, "2026-10-05", "refund", 3);
    payment(ali, "2026-10-05", "adjustment", 4);
    delete_row("customer_payments", payment(ali, "2026-10-05", "receipt", 5));

    auto day = ok("recovery", {{"dateFrom", "2026-10-05"}, {"dateTo", "2026-10-05"}});
    ASSERT_EQ(day.size(), 2u);
    EXPECT_EQ(day[0]["id"], at_counter);
    EXPECT_EQ(day[0]["invoiceNo"], "INV-1");
    EXPECT_EQ(day[0]["paymentType"], "Cash");
    EXPECT_FALSE(day[0]["receivedBy"].is_null());
    EXPECT_EQ(day[0]["customer"], "Ali Raza");
    EXPECT_EQ(day[1]["id"], bare);
    EXPECT_EQ(day[1]["paymentType"], "");
    EXPECT_EQ(day[1]["reference"], "CHQ 1");
    EXPECT_TRUE(day[1]["receivedBy"].is_null());
    EXPECT_TRUE(day[1]["invoiceNo"].is_null());
    // Both ends of the period are included: the receipts of 1, 400, 70 and 2.
    EXPECT_EQ(ok("recovery", {{"dateFrom", "2026-10-04"}, {"dateTo", "2026-10-06"}}).size(), 4u);

    // The range may span at most 3,660 days and may not run backwards; dates must exist in the
    // calendar and have two-digit months and days.
    struct Case {
        const char* from;
        const char* to;
        const char* key;  // nullptr: accepted
    } cases[] = {
        {"2016-01-01", "2026-01-08", nullptr},  // 3,660 days apart
        {"2016-01-01", "2026-01-09", "errors.dateRange"},
        {"2026-10-06", "2026-10-05", "errors.dateRange"},
        {"2026-02-30", "2026-03-01", "errors.dateFormat"},
        {"2026-03-01", "yesterday", "errors.dateFormat"},
        {"2026-3-1", "2026-03-01", "errors.dateFormat"},
    };
    for (const auto& c : cases) {
        Json args{{"dateFrom", c.from}, {"dateTo", c.to}};
        if (c.key) {
            EXPECT_EQ(error_key("recovery", args), c.key) << c.from << " " << c.to;
        } else {
            ok("recovery", args);
        }
    }
}

TEST_F(AccountLists, promises_reach_a_clamped_number_of_days_ahead_for_customers_who_owe) {
    auto ali = add_customer("Ali Raza");
    auto ahmed = add_customer("Ahmed");
    auto paid_up = add_customer("Paid Up");
    sale(ali, "2026-09-01", 100, 100, "2026-10-08");  // yesterday
    sale(ali, "2026-09-02", 0, 100, "2026-10-09");    // today; its own credit is paid
    sale(ahmed, "2026-09-03", 100, 100, "2026-10-09");
    sale(ali, "2026-09-04", 100, 100, "2027-10-09");  // 365 days ahead
    sale(ali, "2026-09-05", 100, 100, "2027-10-10");  // 366
    // This customer's balance is never stored, so the column stays at zero and the promise is left
    // out although its date has passed.
    sale(paid_up, "2026-09-06", 100, 100, "2026-10-01");
    // A sale without a customer has no account to owe on, so its promise is not listed.
    sale(std::nullopt, "2026-09-07", 100, 100, "2026-10-01");
    for (auto id : {ali, ahmed}) store_balance(id);

    auto due = ok("promises", {{"days", 0}});
    ASSERT_EQ(due.size(), 3u);
    EXPECT_EQ(due[0]["promissoryDate"], "2026-10-08");
    EXPECT_EQ(due[0]["overdue"], true);
    EXPECT_EQ(due[1]["customer"], "Ahmed");  // same date: by name
    EXPECT_EQ(due[1]["overdue"], false);
    EXPECT_EQ(due[2]["customer"], "Ali Raza");
    // A bill with no credit of its own is still listed, because the test is whether the customer
    // owes.
    EXPECT_EQ(due[2]["creditPaisa"], 0);
    // The balance is that of the whole account, 100 + 0 + 100 + 100, including bills promised
    // beyond the window.
    EXPECT_EQ(due[2]["balancePaisa"], 300);
    // Negative days are raised to 0, and below 1000 is cut to 365, which takes in 2027-10-09 but
    // not the day after.
    EXPECT_EQ(ok("promises", {{"days", -5}}), due);
    EXPECT_EQ(ok("promises", {{"days", 1000}}).size(), 4u);
    // Clearing Ali's stored balance drops all his promises at once and leaves Ahmed's, though the
    // invoices are unchanged.
    set_balance(ali, 0);
    EXPECT_EQ(ok("promises", {{"days", 1000}}).size(), 1u);
}

}  // namespace
}  // namespace tdm::testing
