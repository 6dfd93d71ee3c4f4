// The loyalty ledger: bookings keep every balance equal to the sum of its rows, and the expiry
// run lapses each unspent earning once.
#include <gtest/gtest.h>

#include <cstdio>

#include "db/connection.h"
#include "retail/retail_shop.h"
#include "services/customers/loyalty.h"

namespace tdm::testing {
namespace {

using loyalty::Booking;
using loyalty::LoyaltyKind;

// Calls the ledger functions directly, without commands or a signed-in user. Tests open accounts,
// add rows through book, earn and spend, run expire for a chosen date and compare the stored
// balance with the sum of the rows. Spending is matched against earlier positive rows, so the
// order in which a test books decides how many points are left to lapse.
class LoyaltyLedger : public RetailShop {
protected:
    // The fixed instant in created_at and updated_at lets a test see whether a later call touched
    // the account.
    std::int64_t open_account(const std::string& name = "Asad") {
        auto customer = add_customer(name);
        return insert("INSERT INTO loyalty_accounts (uuid, customer_id, created_at, updated_at) VALUES (?1, ?2, ?3, "
                      "?3)",
                      uuid(), customer, std::string("2026-01-01T00:00:00.000Z"));
    }

    // Books one row in its own transaction. TRY returns early on an error, before the commit, and
    // the dropped transaction is rolled back, so a failed booking leaves nothing behind.
    Result<void> book(Booking booking) {
        // Bookings follow each other a minute apart unless the test sets the instant.
        if (booking.at.empty()) {
            // The first booking falls at 10:01 and the sixtieth at 11:00. The text stays a valid
            // time up to booking 839, at 23:59.
            ++bookings_;
            booking.at =
                "2026-01-01T" + two_digits(10 + bookings_ / 60) + ":" + two_digits(bookings_ % 60) + ":00.000Z";
        }
        // Declared before the transaction so that it is destroyed after it: the transaction ends
        // while the connection is still locked.
        auto conn = state->lock_db();
        auto tx = TRY(db::WriteTx::begin(*conn));
        TRY(loyalty::add_loyalty_transaction(*conn, booking));
        return tx.commit();
    }
    void earn(std::int64_t account, std::int64_t points, std::optional<std::string> expires,
              std::optional<std::int64_t> invoice = std::nullopt) {
        // ASSERT_TRUE returns from this helper only, not from the test that called it, and needs
        // the helper to return void.
        ASSERT_TRUE(book({.accountId = account,
                          .invoiceId = invoice,
                          .kind = LoyaltyKind::earn,
                          .points = points,
                          .expiresOn = expires}));
    }
    // Takes the points as a positive number and books them negated, so 30 becomes a row of -30.
    void spend(std::int64_t account, LoyaltyKind kind, std::int64_t points,
               std::optional<std::int64_t> invoice = std::nullopt) {
        ASSERT_TRUE(book({.accountId = account, .invoiceId = invoice, .kind = kind, .points = -points}));
    }

    // Runs one expiry for the whole shop and returns the points lapsed over all accounts. On an
    // error it gives -1, which no test expects, so the caller's comparison fails as well. It
    // returns a value, so it has to use EXPECT instead of ASSERT.
    std::int64_t expire(const std::string& run_date) {
        auto conn = state->lock_db();
        auto tx = db::WriteTx::begin(*conn);
        EXPECT_TRUE(tx);
        auto expired = loyalty::expire_loyalty_points(*conn, run_date, "2026-06-01T00:00:00.000Z");
        EXPECT_TRUE(expired) << expired.error().display();
        // Without the commit the next run in the same test would not find this run's expiry rows.
        EXPECT_TRUE(tx->commit());
        return expired ? *expired : -1;
    }

    // Zero switches expiry off. Above zero, the expected results follow the date stored with each
    // earning, not this number.
    void set_expiry_days(std::int64_t days) {
        insert("UPDATE shop_settings SET loyalty_expiry_days = ?1 WHERE id = 1", days);
    }

    std::int64_t balance(std::int64_t account) {
        return number("SELECT points_balance FROM loyalty_accounts WHERE id = ?1", account);
    }
    std::int64_t sum_of_rows(std::int64_t account) {
        // SUM over no rows is NULL in SQL, hence the COALESCE to 0.
        return number("SELECT COALESCE(SUM(points), 0) FROM loyalty_transactions WHERE account_id = ?1", account);
    }

    static std::string two_digits(int n) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02d", n);
        return buf;
    }

    // GoogleTest builds a new fixture for each test, so the count restarts at 0.
    int bookings_ = 0;
};

TEST_F(LoyaltyLedger, every_booking_sets_the_balance_to_the_sum_of_the_rows) {
    auto account = open_account();
    // A stored balance out of step is mended by the next booking.
    insert("UPDATE loyalty_accounts SET points_balance = 999 WHERE id = ?1", account);
    // The result is 120 and not 999 + 120, because the balance is summed afresh instead of being
    // added to.
    earn(account, 120, std::nullopt);
    EXPECT_EQ(balance(account), 120);
    spend(account, LoyaltyKind::redeem, 50);
    ASSERT_TRUE(book({.accountId = account, .kind = LoyaltyKind::adjust, .points = 7, .note = "found card"}));
    // 120 - 50 + 7 = 77.
    EXPECT_EQ(balance(account), 77);
    EXPECT_EQ(balance(account), sum_of_rows(account));
    EXPECT_EQ(*text("SELECT note FROM loyalty_transactions WHERE kind = 'adjust'"), "found card");
}

TEST_F(LoyaltyLedger, zero_points_book_nothing_and_leave_the_account_untouched) {
    auto account = open_account();
    ASSERT_TRUE(
        book({.accountId = account, .kind = LoyaltyKind::adjust, .points = 0, .at = "2026-05-05T00:00:00.000Z"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM loyalty_transactions"), 0);
    // The booking carried an instant in May, yet updated_at still shows the opening instant: zero
    // points return before the account is written.
    EXPECT_EQ(*text("SELECT updated_at FROM loyalty_accounts WHERE id = ?1", account), "2026-01-01T00:00:00.000Z");
}

TEST_F(LoyaltyLedger, recompute_of_an_account_without_rows_gives_zero) {
    auto account = open_account();
    insert("UPDATE loyalty_accounts SET points_balance = 40 WHERE id = ?1", account);
    auto conn = state->lock_db();
    auto tx = db::WriteTx::begin(*conn);
    ASSERT_TRUE(loyalty::recompute_loyalty_balance(*conn, account, "2026-05-05T00:00:00.000Z"));
    // Read through the connection still held here, inside the open transaction, so the uncommitted
    // result is visible.
    EXPECT_EQ(*conn->query_int("SELECT points_balance FROM loyalty_accounts WHERE id = ?1", account), 0);
}

TEST_F(LoyaltyLedger, a_booking_for_a_missing_account_fails_and_leaves_nothing) {
    auto booked = book({.accountId = 4242, .kind = LoyaltyKind::adjust, .points = 10});
    ASSERT_FALSE(booked);
    // A missing account is a caller's mistake at this level and comes back as an internal error,
    // unlike the commands' not_found.
    EXPECT_TRUE(booked.error().is_internal());
    EXPECT_EQ(count("SELECT COUNT(*) FROM loyalty_transactions"), 0);
}

TEST_F(LoyaltyLedger, expiry_does_nothing_while_points_never_expire) {
    auto account = open_account();
    earn(account, 100, "2026-01-10");
    set_expiry_days(0);
    // The earning's date has long passed, so the setting of 0 is what stops the run.
    EXPECT_EQ(expire("2026-02-01"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM loyalty_transactions WHERE kind = 'expire'"), 0);
}

TEST_F(LoyaltyLedger, expiry_lapses_the_unspent_rest_once) {
    set_expiry_days(30);
    auto account = open_account();
    earn(account, 100, "2026-01-10");
    spend(account, LoyaltyKind::redeem, 30);
    // A row lapses only when its expiry date is before the run date, so a run on 2026-01-10 leaves
    // it alone.
    EXPECT_EQ(expire("2026-01-10"), 0);  // the expiry day itself still counts
    // 100 earned less 30 redeemed leaves 70 to lapse.
    EXPECT_EQ(expire("2026-01-11"), 70);
    // The expiry row of -70 now accounts for the rest of that earning, so a repeated run finds
    // nothing.
    EXPECT_EQ(expire("2026-01-11"), 0);
    EXPECT_EQ(expire("2026-03-01"), 0);
    EXPECT_EQ(balance(account), 0);
    // SQLite gives the combined condition as 1 when every part holds, read here as text.
    EXPECT_EQ(*text("SELECT user_id IS NULL AND invoice_id IS NULL AND note = '' AND expires_on IS NULL "
                    "FROM loyalty_transactions WHERE kind = 'expire'"),
              "1");
}

// Points that never expire and earnings whose dates run out of ledger order must not make a
// later run find lapsed points unspent again.
TEST_F(LoyaltyLedger, a_second_run_never_expires_the_same_points_again) {
    set_expiry_days(30);
    auto account = open_account();
    ASSERT_TRUE(book({.accountId = account, .kind = LoyaltyKind::adjust, .points = 100, .note = "welcome"}));
    earn(account, 50, "2026-01-10");
    EXPECT_EQ(expire("2026-01-11"), 50);
    // Taken from the oldest parcel like a redemption, the expiry row of -50 would eat into the
    // welcome points and leave the earning looking unspent, to lapse a second time.
    EXPECT_EQ(expire("2026-01-12"), 0);
    // 100 + 50 - 50 = 100: the welcome points carry no date and stay.
    EXPECT_EQ(balance(account), 100);

    auto other = open_account("Bilal");
    earn(other, 100, "2026-03-01");  // earned first, under a longer expiry setting
    earn(other, 40, "2026-01-10");
    // The run covers both accounts; the first has nothing left that can expire, so the 40 comes
    // from this one alone.
    EXPECT_EQ(expire("2026-01-11"), 40);
    // Charging the 40 to the earlier parcel of 100 would make the January earning seem unspent
    // here and short-change the March run below.
    EXPECT_EQ(expire("2026-01-11"), 0);
    EXPECT_EQ(expire("2026-03-02"), 100);
    EXPECT_EQ(expire("2026-03-03"), 0);
    EXPECT_EQ(balance(other), 0);
}

TEST_F(LoyaltyLedger, a_reversal_takes_from_its_own_sale_first) {
    set_expiry_days(30);
    auto account = open_account();
    // The invoices serve only to give the ledger rows two different sale ids.
    auto sale_a = add_invoice({.customer = std::nullopt});
    auto sale_b = add_invoice({.customer = std::nullopt});
    earn(account, 100, "2026-01-10", sale_a);
    earn(account, 50, "2026-02-10", sale_b);
    // Oldest first would take all 80 from A and leave 20 to lapse.
    spend(account, LoyaltyKind::reverse, 80, sale_b);
    // B gave its 50, the other 30 came from A, leaving A with 70.
    EXPECT_EQ(expire("2026-01-11"), 70);
}

TEST_F(LoyaltyLedger, spending_beyond_every_parcel_carries_no_debt) {
    set_expiry_days(30);
    auto account = open_account();
    earn(account, 20, std::nullopt);
    spend(account, LoyaltyKind::reverse, 50);  // no sale: takes from the oldest like a redemption
    earn(account, 60, "2026-01-10");
    // The reversal uses up the 20 and its other 30 find no parcel. Carried forward, they would cut
    // the later earning to 30.
    EXPECT_EQ(expire("2026-01-11"), 60);
}

TEST_F(LoyaltyLedger, each_account_gets_its_own_expiry_row) {
    set_expiry_days(30);
    auto first = open_account("Asad");
    auto second = open_account("Bilal");
    earn(first, 10, "2026-01-05");
    earn(second, 25, "2026-01-05");
    earn(second, 5, std::nullopt);
    // 10 from the first account plus 25 from the second; the 5 without a date stay.
    EXPECT_EQ(expire("2026-01-06"), 35);
    EXPECT_EQ(count("SELECT COUNT(*) FROM loyalty_transactions WHERE kind = 'expire'"), 2);
    EXPECT_EQ(number("SELECT points FROM loyalty_transactions WHERE kind = 'expire' AND account_id = ?1", second), -25);
    for (auto account : {first, second}) EXPECT_EQ(balance(account), sum_of_rows(account));
}

TEST_F(LoyaltyLedger, lapsed_points_too_large_to_store_are_refused) {
    set_expiry_days(30);
    auto account = open_account();
    // Each row holds 2^62 points, so together they make 2^63, one more than a signed 64-bit
    // integer can hold. The rows go in directly because a booking would sum them for the balance
    // first.
    for (int i = 0; i < 2; ++i) {
        insert("INSERT INTO loyalty_transactions (account_id, kind, points, expires_on, at) "
               "VALUES (?1, 'earn', ?2, '2026-01-10', '2026-01-01T00:00:00.000Z')",
               account, INT64_MAX / 2 + 1);
    }
    auto conn = state->lock_db();
    auto tx = db::WriteTx::begin(*conn);
    ASSERT_TRUE(tx);
    auto expired = loyalty::expire_loyalty_points(*conn, "2026-01-11", "2026-06-01T00:00:00.000Z");
    // The total must come back as an error and not wrap round to a negative number.
    ASSERT_FALSE(expired);
    EXPECT_TRUE(expired.error().is_internal());
}

}  // namespace
}  // namespace tdm::testing
