// The customer's live balance: every term of the formula with fixture rows, deleted rows left
// out, and the cached column written by update_customer_balance.
#include <gtest/gtest.h>

#include "customers/customer_shop.h"
#include "services/customers/customer_balance.h"

namespace tdm::testing {
namespace {

// Puts money rows for one customer into the tables and checks, after each step, what
// balance::customer_balance computes from them in paisa: a positive result is owed by the
// customer, a negative one is an advance the shop holds. SetUp saves the customer first because
// the rows point at its id, and live() does one reading through its own connection. Only the last
// test goes on to store the figure, inside a write transaction.
class CustomerBalance : public CustomerShop {
protected:
    void SetUp() override {
        CustomerShop::SetUp();
        customer = add_customer("Ali Raza");
    }
    std::int64_t live() {
        auto conn = state->lock_db();
        auto r = balance::customer_balance(*conn, customer);
        EXPECT_TRUE(r) << r.error().display();
        // A failed read gives -999999, a value no test here expects, so the caller's comparison
        // fails too instead of passing on a 0.
        return r ? *r : -999999;
    }
    std::int64_t customer = 0;
};

TEST_F(CustomerBalance, a_customer_without_rows_owes_nothing) {
    EXPECT_EQ(live(), 0);
    auto conn = state->lock_db();
    // An id that no customer has sums to 0 and is not an error.
    EXPECT_EQ(*balance::customer_balance(*conn, 987654), 0);
}

TEST_F(CustomerBalance, unpaid_invoices_add_and_deleted_ones_do_not) {
    auto invoice = add_invoice(customer, 600);  // 1000 billed, 400 paid in cash
    // The invoice row already holds only the unpaid 600, so the cash payment must not be taken off
    // again, which would give 200.
    add_invoice_payment(invoice, "cash", 400);
    EXPECT_EQ(live(), 600);
    add_invoice(std::nullopt, 900);  // a walk-in sale belongs to nobody
    EXPECT_EQ(live(), 600);
    delete_row("invoices", invoice);
    EXPECT_EQ(live(), 0);
}

TEST_F(CustomerBalance, paying_from_the_advance_uses_it_up) {
    add_opening_balance(customer, -500);
    auto invoice = add_invoice(customer, 0);
    // Paying by store credit raises the balance: -500 + 0 + 300 = -200.
    add_invoice_payment(invoice, "store_credit", 300);
    EXPECT_EQ(live(), -200);
}

TEST_F(CustomerBalance, receipts_lower_refunds_and_adjustments_move_by_their_sign) {
    add_invoice(customer, 600);
    auto receipt = add_customer_payment(customer, "receipt", 600);
    EXPECT_EQ(live(), 0);
    delete_row("customer_payments", receipt);
    EXPECT_EQ(live(), 600);
    // An adjustment is added with its own sign: 600 - 100 = 500, and after its deletion 600 + 100
    // = 700. The refund of 50 then raises that to 750.
    auto less = add_customer_payment(customer, "adjustment", -100);
    EXPECT_EQ(live(), 500);
    delete_row("customer_payments", less);
    add_customer_payment(customer, "adjustment", 100);
    EXPECT_EQ(live(), 700);
    add_customer_payment(customer, "refund", 50);
    EXPECT_EQ(live(), 750);
}

TEST_F(CustomerBalance, credit_notes_count_only_when_refunded_to_the_account_or_kept) {
    auto invoice = add_invoice(customer, 600);
    auto to_account = add_credit_note(customer, invoice, "account", 200);
    EXPECT_EQ(live(), 400);
    add_credit_note(customer, invoice, "cash", 200);
    EXPECT_EQ(live(), 400);
    add_credit_note(customer, invoice, "store_credit", 100);
    EXPECT_EQ(live(), 300);
    delete_row("returns", to_account);
    EXPECT_EQ(live(), 500);
}

TEST_F(CustomerBalance, exchange_differences_count_only_when_kept_as_store_credit) {
    auto invoice = add_invoice(customer, 0);
    // The note's total of 1000 never counts for an exchange; only the difference of -300 does.
    auto kept = add_credit_note(customer, invoice, "exchange", 1000);
    add_exchange(kept, invoice, "store_credit", -300);
    EXPECT_EQ(live(), -300);
    auto refunded = add_credit_note(customer, invoice, "exchange", 1000);
    add_exchange(refunded, invoice, "refunded", -400);
    EXPECT_EQ(live(), -300);
    delete_row("returns", kept);  // an exchange follows its credit note
    EXPECT_EQ(live(), 0);
}

TEST_F(CustomerBalance, deleted_opening_balances_are_left_out) {
    auto opening = add_opening_balance(customer, 1500);
    add_opening_balance(customer, -200);
    EXPECT_EQ(live(), 1300);
    delete_row("customer_opening_balances", opening);
    EXPECT_EQ(live(), -200);
}

TEST_F(CustomerBalance, update_stores_the_live_balance_in_the_customer_row) {
    add_invoice(customer, 750);
    set_clock("2026-10-09T08:20:00.000Z");
    {
        // The block gives the connection back before number() below takes it for itself.
        auto conn = state->lock_db();
        auto tx = db::WriteTx::begin(*conn);
        ASSERT_TRUE(tx);
        auto stored = balance::update_customer_balance(*conn, customer, now_text());
        ASSERT_TRUE(stored) << stored.error().display();
        EXPECT_EQ(*stored, 750);
        ASSERT_TRUE(tx->commit());
    }
    EXPECT_EQ(number("SELECT balance_paisa FROM customers WHERE id = ?1", customer), 750);
    EXPECT_EQ(text("SELECT updated_at FROM customers WHERE id = ?1", customer), "2026-10-09T08:20:00.000Z");
    EXPECT_EQ(ok("get_customer", {{"id", customer}})["balancePaisa"], 750);
}

}  // namespace
}  // namespace tdm::testing
