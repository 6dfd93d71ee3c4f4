// Receipts and refunds of the advance: what is booked and printed, the order of the checks (the
// first failing one decides and nothing is written), and reprinting a receipt.
#include <gtest/gtest.h>

#include "commands/accounts_shop.h"

namespace tdm::testing {
namespace {

// Drives receive_payment, refund_advance and payment_receipt for one customer that SetUp creates
// anew for each test. Bookings are checked in three places: the returned receipt, the stored
// balance and the newest audit entry. The refusal tests run tables of inputs in which some are
// wrong in two ways, so the error key shows which check comes first. Payment rows are counted
// around the refusals to show that none was added. A negative balance means the shop holds an
// advance of the customer.
class AccountPayments : public AccountsShop {
protected:
    // The base has to set up the shop first, since add_customer works on it.
    void SetUp() override {
        AccountsShop::SetUp();
        customer = add_customer("Ali Raza", {{"phone", "0300-1234567"}});
    }
    // Counts every row whatever its kind or deletion state, so a stray write of any sort changes
    // the number.
    std::int64_t payments() { return count("SELECT COUNT(*) FROM customer_payments"); }
    // Joins action, entity and JSON into one string for exact comparison. COALESCE is needed
    // because joining a NULL in SQL would make the whole text NULL.
    std::string last_audit() {
        return text("SELECT action || ' ' || entity_id || ' ' || COALESCE(after_json, '') FROM audit_log "
                    "ORDER BY id DESC LIMIT 1")
            .value_or("");
    }
    std::int64_t customer = 0;
};

TEST_F(AccountPayments, a_receipt_is_booked_stored_audited_and_printed_with_the_balance_after_it) {
    sale(customer, "2026-10-01", 5000, 5000);
    store_balance(customer);
    // The spaces around the reference and note are there to be trimmed, as the receipt below
    // shows.
    const Json input =
        payment_input(customer, 2000,
                      {{"paymentTypeId", payment_type("card")}, {"reference", "  TX-9 "}, {"note", " part "}});
    auto receipt = ok("receive_payment", {{"input", input}});
    EXPECT_EQ(receipt["kind"], "receipt");
    EXPECT_EQ(receipt["businessDate"], "2026-10-09");
    EXPECT_EQ(receipt["createdAt"], "2026-10-09T08:15:00.000Z");
    EXPECT_EQ(receipt["customerName"], "Ali Raza");
    // The phone was saved as 0300-1234567; the receipt carries it without the dash.
    EXPECT_EQ(receipt["customerPhone"], "03001234567");
    EXPECT_EQ(receipt["amountPaisa"], 2000);
    EXPECT_EQ(receipt["paymentType"], "Card");
    EXPECT_EQ(receipt["reference"], "TX-9");
    EXPECT_EQ(receipt["note"], "part");
    // 5000 owed less 2000 paid.
    EXPECT_EQ(receipt["balanceAfterPaisa"], 3000);
    EXPECT_FALSE(receipt["receivedBy"].get<std::string>().empty());
    EXPECT_EQ(stored_balance(customer), 3000);
    auto id = receipt["id"].get<std::int64_t>();
    // The audit JSON is compared as text, so the order of its keys matters as well as the values.
    EXPECT_EQ(last_audit(), "receive " + std::to_string(customer) +
                                " {\"amountPaisa\":2000,\"balancePaisa\":3000,\"paymentId\":" + std::to_string(id) +
                                "}");
    // More than is owed leaves an advance; no type given books cash.
    auto over = ok("receive_payment", {{"input", payment_input(customer, 4500)}});
    // 3000 owed less 4500 paid gives -1500, and the stored column must follow.
    EXPECT_EQ(over["paymentType"], "Cash");
    EXPECT_EQ(over["balanceAfterPaisa"], -1500);
    EXPECT_EQ(stored_balance(customer), -1500);
}

TEST_F(AccountPayments, the_first_failing_check_of_a_receipt_decides_and_nothing_is_written) {
    auto gone = add_customer("Gone");
    delete_row("customers", gone);
    // The id is looked up by code alone, so the type can still be named in an input after it is
    // switched off.
    auto off = payment_type("card");
    exec("UPDATE payment_types SET is_active = 0 WHERE code = 'card'");
    const std::string sixty_one(61, 'x');
    std::string urdu_sixty;
    // The letter takes two bytes in UTF-8, so this text is 60 letters but 120 bytes. It is
    // accepted, which shows that the limit counts letters.
    for (int i = 0; i < 60; ++i) urdu_sixty += "\u0628";
    // Pairs of faults fix the order: customer, then amount, then closed day, then payment type. A
    // null type is treated like a missing one and books cash.
    struct Case {
        const char* what;
        Json input;
        bool day_closed;
        const char* key;  // nullptr: accepted
    } cases[] = {
        {"deleted customer before a bad amount", payment_input(gone, 0), false, "errors.customerGone"},
        {"unknown customer", payment_input(987654, 100), false, "errors.customerGone"},
        {"zero", payment_input(customer, 0), false, "errors.paymentAmount"},
        {"negative", payment_input(customer, -5), false, "errors.paymentAmount"},
        {"closed day before a bad type", payment_input(customer, 100, {{"paymentTypeId", 987654}}), true,
         "errors.dayClosed"},
        {"unknown type", payment_input(customer, 100, {{"paymentTypeId", 987654}}), false, "errors.paymentType"},
        {"switched-off type", payment_input(customer, 100, {{"paymentTypeId", off}}), false, "errors.paymentType"},
        {"store credit", payment_input(customer, 100, {{"paymentTypeId", payment_type("store_credit")}}), false,
         "errors.paymentType"},
        {"reference of 61", payment_input(customer, 100, {{"reference", sixty_one}}), false, "errors.tooLong"},
        {"note of 201", payment_input(customer, 100, {{"note", std::string(201, 'n')}}), false, "errors.tooLong"},
        {"reference of 60 letters of many bytes", payment_input(customer, 100, {{"reference", urdu_sixty}}), false,
         nullptr},
        {"null type books cash", payment_input(customer, 100, {{"paymentTypeId", nullptr}}), false, nullptr},
    };
    for (const auto& c : cases) {
        if (c.day_closed) close_day("2026-10-09");
        // Taken anew for each case, because the accepted ones leave their rows behind.
        const auto before = payments();
        if (c.key) {
            EXPECT_EQ(error_key("receive_payment", {{"input", c.input}}), c.key) << c.what;
            EXPECT_EQ(payments(), before) << c.what;
        } else {
            ok("receive_payment", {{"input", c.input}});
            EXPECT_EQ(payments(), before + 1) << c.what;
        }
        // The day is opened again, or the cases after it would all stop at errors.dayClosed.
        if (c.day_closed) exec("DELETE FROM day_closes");
    }
    // With the cash type switched off, a payment without a type has no type to go under.
    exec("UPDATE payment_types SET is_active = 0 WHERE code = 'cash'");
    // Card was switched off above and cash is now off too; the default gets the same check as a
    // type named by the caller.
    EXPECT_EQ(error_key("receive_payment", {{"input", payment_input(customer, 100)}}), "errors.paymentType");
}

TEST_F(AccountPayments, a_refund_pays_back_at_most_the_live_advance) {
    // A negative opening gives the customer an advance of 1000, the most that can be refunded.
    opening(customer, "2026-09-01", -1000);
    // The stored column is stale on purpose: the refund reads the rows.
    EXPECT_EQ(stored_balance(customer), 0);
    auto gone = add_customer("Gone");
    delete_row("customers", gone);
    // The order here is customer, amount, closed day: 1001 on a closed day fails on the advance,
    // and only 1000 gets as far as the day check.
    struct Case {
        const char* what;
        std::int64_t customer_id;
        std::int64_t amount;
        bool day_closed;
        const char* key;
    } cases[] = {
        {"deleted customer", gone, 0, false, "errors.customerGone"},
        {"zero", customer, 0, false, "errors.refundAdvance"},
        {"negative", customer, -1, false, "errors.refundAdvance"},
        {"one paisa over the advance, day closed", customer, 1001, true, "errors.refundAdvance"},
        {"within the advance on a closed day", customer, 1000, true, "errors.dayClosed"},
    };
    for (const auto& c : cases) {
        if (c.day_closed) close_day("2026-10-09");
        EXPECT_EQ(error_key("refund_advance", {{"input", payment_input(c.customer_id, c.amount)}}), c.key) << c.what;
        if (c.day_closed) exec("DELETE FROM day_closes");
    }
    // Every case above was refused, so there must be no payment row at all.
    EXPECT_EQ(payments(), 0);
    auto refund = ok("refund_advance", {{"input", payment_input(customer, 1000)}});
    EXPECT_EQ(refund["kind"], "refund");
    EXPECT_EQ(refund["amountPaisa"], 1000);
    // Paying back 1000 against a balance of -1000 brings it to zero, and the stored column is
    // brought up to date by the same command.
    EXPECT_EQ(refund["balanceAfterPaisa"], 0);
    EXPECT_EQ(stored_balance(customer), 0);
    // Unlike a receipt's entry, the one for a refund carries no balance.
    EXPECT_EQ(last_audit(), "refund_advance " + std::to_string(customer) + " {\"amountPaisa\":1000,\"paymentId\":" +
                                std::to_string(refund["id"].get<std::int64_t>()) + "}");
    // Nothing is left to pay back.
    EXPECT_EQ(error_key("refund_advance", {{"input", payment_input(customer, 1)}}), "errors.refundAdvance");
    // The same input failed on the amount for the user before; for a cashier the role is refused
    // first.
    sign_in_as(Role::cashier);
    EXPECT_EQ(error_code("refund_advance", {{"input", payment_input(customer, 1)}}), "forbidden");
}

// Changes the account between prints of one payment. The balance is worked out from the rows each
// time, since the sale here never updates the stored column.
TEST_F(AccountPayments, a_reprint_shows_the_balance_of_now_and_deleted_or_bare_payments_still_print) {
    auto booked = ok("receive_payment", {{"input", payment_input(customer, 300)}});
    const auto id = booked["id"].get<std::int64_t>();
    EXPECT_EQ(booked["balanceAfterPaisa"], -300);
    sale(customer, "2026-10-09", 1000, 1000);
    // 1000 owed by the new sale less the 300 paid.
    EXPECT_EQ(ok("payment_receipt", {{"id", id}})["balanceAfterPaisa"], 700);
    delete_row("customer_payments", id);
    // The deleted payment can still be printed but no longer counts, so the full 1000 is owed.
    EXPECT_EQ(ok("payment_receipt", {{"id", id}})["balanceAfterPaisa"], 1000);
    // A row with no payment type and no user, as an adjustment; both print as empty text, not
    // null.
    auto bare = insert("INSERT INTO customer_payments (uuid, customer_id, business_date, kind, amount_paisa, "
                       "created_at, updated_at) VALUES (?1, ?2, '2026-10-09', 'adjustment', -20, ?3, ?3)",
                       uuid(), customer, now_text());
    auto printed = ok("payment_receipt", {{"id", bare}});
    EXPECT_EQ(printed["paymentType"], "");
    EXPECT_EQ(printed["receivedBy"], "");
    EXPECT_EQ(printed["amountPaisa"], -20);
    EXPECT_EQ(error_code("payment_receipt", {{"id", 987654}}), "not_found");
}

TEST_F(AccountPayments, the_business_date_is_the_shops_day_not_the_computers) {
    // 20:00 UTC is past midnight in the shop's zone (Asia/Karachi, UTC+5).
    set_clock("2026-10-09T20:00:00.000Z");
    sign_in_as(Role::admin);
    // It is 01:00 on the 10th in the shop while the UTC date is still the 9th.
    EXPECT_EQ(ok("receive_payment", {{"input", payment_input(customer, 100)}})["businessDate"], "2026-10-10");
}

}  // namespace
}  // namespace tdm::testing
