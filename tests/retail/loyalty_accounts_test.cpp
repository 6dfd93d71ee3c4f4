// Loyalty accounts: the view of a customer's points and card, card numbers held by one customer
// at a time, and the administrator's adjustments within their bounds.
#include <gtest/gtest.h>

#include <string>

#include "retail/retail_shop.h"

namespace tdm::testing {
namespace {

// Sends the loyalty commands as the signed-in user, then reads the tables directly to see what was
// written. SetUp leaves the module on, an administrator signed in and two customers who have no
// loyalty account yet. An account row first appears with an accepted card or adjustment, so
// accounts() tells a refused or read-only command from one that wrote.
class LoyaltyAccounts : public RetailShop {
protected:
    void SetUp() override {
        RetailShop::SetUp();
        set_module("loyalty", true);
        // The id is kept because a booked adjustment must name this user. A later sign_in_as
        // changes who the commands run as.
        admin = sign_in_as(Role::admin);
        asad = add_customer("Asad");
        bilal = add_customer("Bilal");
    }

    Json view(std::int64_t customer) { return ok("loyalty_account", {{"customerId", customer}}); }
    static Json card_args(std::int64_t customer, const std::string& card) {
        return {{"customerId", customer}, {"cardNo", card}};
    }
    // The default reason is long enough to be accepted, so a refusal in a test that leaves it
    // alone comes from the points, the customer, the role or the module.
    static Json adjust_args(std::int64_t customer, std::int64_t points, const std::string& reason = "goodwill") {
        return {{"customerId", customer}, {"points", points}, {"reason", reason}};
    }
    std::int64_t accounts() { return count("SELECT COUNT(*) FROM loyalty_accounts"); }
    // nullopt stands for an account whose card is NULL and also for no account at all. A test that
    // must tell the two apart counts rows as well.
    std::optional<std::string> stored_card(std::int64_t customer) {
        return text("SELECT card_no FROM loyalty_accounts WHERE customer_id = ?1", customer);
    }

    std::int64_t admin = 0;
    std::int64_t asad = 0;
    std::int64_t bilal = 0;
};

TEST_F(LoyaltyAccounts, a_customer_without_an_account_shows_nothing_and_gets_none) {
    // A value set here, not the shop's default, proves that the view reads the setting even for a
    // customer without an account.
    insert("UPDATE shop_settings SET loyalty_min_redeem_points = 40 WHERE id = 1");
    EXPECT_EQ(view(asad), (Json{{"customerId", asad},
                                {"cardNo", ""},
                                {"points", 0},
                                {"valuePaisa", 0},
                                {"minRedeemPoints", 40},
                                {"history", Json::array()}}));
    // Viewing must stay a pure read: the zeros come from the lack of rows, not from an account
    // made on the way.
    EXPECT_EQ(accounts(), 0);
}

// An id that names no customer is no customer without points: every command of the three says so
// and nothing is written.
TEST_F(LoyaltyAccounts, an_unknown_customer_is_not_found) {
    EXPECT_EQ(error_code("loyalty_account", {{"customerId", 987654}}), "not_found");
    EXPECT_EQ(error_code("adjust_loyalty", adjust_args(987654, 10)), "not_found");
    EXPECT_EQ(error_code("set_loyalty_card", card_args(987654, "C-1")), "not_found");
    // An empty number clears a card and would make an account for a known customer, so the
    // customer has to be checked on this path too.
    EXPECT_EQ(error_code("set_loyalty_card", card_args(987654, "")), "not_found");
    EXPECT_EQ(accounts(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM loyalty_transactions"), 0);
}

// Books 211 rows, one more kind than the history can show, to separate the sum over all rows from
// the list cut at 200.
TEST_F(LoyaltyAccounts, the_view_sums_the_rows_values_the_points_and_lists_the_latest_two_hundred) {
    auto account = insert("INSERT INTO loyalty_accounts (uuid, customer_id, points_balance, created_at, updated_at) "
                          "VALUES (?1, ?2, 999999, ?3, ?3)",
                          uuid(), asad, std::string(kStartInstant));  // the stored balance is not read
    auto invoice = add_invoice({.customer = asad});
    insert("INSERT INTO loyalty_transactions (account_id, invoice_id, kind, points, expires_on, at) "
           "VALUES (?1, ?2, 'earn', 40, '2027-01-01', '2026-01-01T00:00:00.000Z')",
           account, invoice);
    // The row with the higher i must come first although the instants are equal, so the order
    // needs a second criterion after the time.
    for (int i = 0; i < 210; ++i) {  // all at one instant: the later booking comes first
        insert("INSERT INTO loyalty_transactions (account_id, kind, points, note, at) "
               "VALUES (?1, 'adjust', 1, ?2, '2026-02-01T00:00:00.000Z')",
               account, "n" + std::to_string(i));
    }
    Json v = view(asad);
    // 40 earned plus 210 times 1 is 250. The earning is too old to be among the 200 listed rows,
    // yet it still counts in the sum.
    EXPECT_EQ(v["points"], 250);
    EXPECT_EQ(v["valuePaisa"], 25'000);  // 100 paisa a point
    ASSERT_EQ(v["history"].size(), 200u);
    EXPECT_EQ(v["history"][0]["note"], "n209");
    // Entry 0 is n209, so entry 199 is n10; n9 down to n0 and the earning fall off the end.
    EXPECT_EQ(v["history"][199]["note"], "n10");

    // With the adjustments gone the earning moves into the history, where its invoice number and
    // expiry date can be checked.
    insert("DELETE FROM loyalty_transactions WHERE kind = 'adjust'");
    Json earn = view(asad)["history"][0];
    EXPECT_EQ(earn, (Json{{"at", "2026-01-01T00:00:00.000Z"},
                          {"kind", "earn"},
                          {"points", 40},
                          {"invoiceNo", text("SELECT invoice_no FROM invoices WHERE id = ?1", invoice).value()},
                          {"expiresOn", "2027-01-01"},
                          {"note", ""}}));
}

// Numbers are compared after trimming and by exact letters. The order of calls matters, since each
// one changes who holds LC-100.
TEST_F(LoyaltyAccounts, a_card_number_belongs_to_one_customer_and_an_empty_one_clears_it) {
    EXPECT_EQ(ok("set_loyalty_card", card_args(asad, "  LC-100 "))["cardNo"], "LC-100");
    // The check for a holder must leave out the customer's own account, or saving an unchanged
    // card would be refused.
    ok("set_loyalty_card", card_args(asad, "LC-100"));  // its own number again
    EXPECT_EQ(error_key("set_loyalty_card", card_args(bilal, "LC-100")), "errors.loyaltyCard");
    EXPECT_EQ(ok("set_loyalty_card", card_args(bilal, "lc-100"))["cardNo"], "lc-100");  // letter case counts

    // Clearing stores NULL and still makes the account of a customer who had none.
    auto carim = add_customer("Carim");
    // Spaces alone trim to nothing and therefore count as clearing, not as a card made of blanks.
    EXPECT_EQ(ok("set_loyalty_card", card_args(carim, "   "))["cardNo"], "");
    EXPECT_EQ(stored_card(carim), std::nullopt);
    // Asad and Bilal hold cards at this point, so the one NULL is Carim's. This proves his row
    // exists, which stored_card alone cannot.
    EXPECT_EQ(count("SELECT COUNT(*) FROM loyalty_accounts WHERE card_no IS NULL"), 1);
    // Carim is already cleared, so two customers are now without a number at once; an empty card
    // must not clash as a shared one.
    ok("set_loyalty_card", card_args(asad, ""));
    EXPECT_EQ(stored_card(asad), std::nullopt);
    ok("set_loyalty_card", card_args(carim, "LC-100"));     // free again
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log"), 0);  // card numbers are not audited
}

TEST_F(LoyaltyAccounts, a_card_number_has_at_most_thirty_characters) {
    // Thirty of these letters take 60 bytes in UTF-8, so a limit counted in bytes would wrongly
    // refuse them.
    const std::string urdu_letter = "\xDA\xA9";  // two bytes, one character
    std::string urdu;
    for (int i = 0; i < 30; ++i) urdu += urdu_letter;
    EXPECT_EQ(ok("set_loyalty_card", card_args(asad, std::string(30, '7')))["cardNo"], std::string(30, '7'));
    EXPECT_EQ(ok("set_loyalty_card", card_args(bilal, urdu))["cardNo"], urdu);
    EXPECT_EQ(error_key("set_loyalty_card", card_args(asad, std::string(31, '8'))), "errors.tooLong");
    EXPECT_EQ(error_key("set_loyalty_card", card_args(asad, urdu + urdu_letter)), "errors.tooLong");
    // The two refused numbers left the earlier card in place.
    EXPECT_EQ(stored_card(asad), std::string(30, '7'));

    sign_in_as(Role::cashier);  // any signed-in user may give a card
    ok("set_loyalty_card", card_args(asad, "C-1"));
}

TEST_F(LoyaltyAccounts, an_adjustment_books_one_row_with_its_reason_and_one_audit_entry) {
    Json v = ok("adjust_loyalty", adjust_args(asad, 50, "  birthday gift "));
    EXPECT_EQ(v["points"], 50);
    EXPECT_EQ(v["history"][0], (Json{{"at", kStartInstant},
                                     {"kind", "adjust"},
                                     {"points", 50},
                                     {"invoiceNo", nullptr},
                                     {"expiresOn", nullptr},
                                     {"note", "birthday gift"}}));
    // No WHERE is needed because exactly one ledger row exists so far.
    EXPECT_EQ(number("SELECT user_id FROM loyalty_transactions"), admin);
    // The view sums the rows, so the stored balance has to be checked by itself.
    EXPECT_EQ(number("SELECT points_balance FROM loyalty_accounts WHERE customer_id = ?1", asad), 50);
    // The audit entry is filed under the customer's id, not the account's, and carries the trimmed
    // reason.
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'loyalty_adjust' AND entity = 'customer' "
                    "AND entity_id = '" +
                    std::to_string(asad) +
                    "' AND before_json IS NULL "
                    "AND after_json = '{\"points\":50}' AND reason = 'birthday gift'"),
              1);

    // Down to exactly 0 is allowed; below is refused and nothing is written.
    EXPECT_EQ(error_key("adjust_loyalty", adjust_args(asad, -51)), "errors.loyaltyPoints");
    // 50 - 50 = 0 passes where 50 - 51 = -1 did not.
    EXPECT_EQ(ok("adjust_loyalty", adjust_args(asad, -50))["points"], 0);
    // The two rows are +50 and -50; the refused -51 added none.
    EXPECT_EQ(count("SELECT COUNT(*) FROM loyalty_transactions"), 2);
}

TEST_F(LoyaltyAccounts, adjustments_are_bounded_and_refusals_write_nothing) {
    // Legend: points, the message key (empty = accepted).
    std::pair<std::int64_t, std::string> cases[] = {
        {1'000'001, "errors.loyaltyPoints"},
        {0, "errors.loyaltyPoints"},
        {-1, "errors.loyaltyPoints"},  // the balance is 0
        {1'000'000, ""},
        {-1'000'001, "errors.loyaltyPoints"},
        {-1'000'000, ""},
    };
    // The cases share Asad's balance and must run in this order: 1,000,000 lifts it from 0, and
    // the last case can take it back to 0 only because that one was accepted.
    for (const auto& [points, key] : cases) {
        if (key.empty()) {
            ok("adjust_loyalty", adjust_args(asad, points));
        } else {
            EXPECT_EQ(error_key("adjust_loyalty", adjust_args(asad, points)), key) << points;
        }
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM loyalty_transactions"), 2);

    EXPECT_EQ(error_key("adjust_loyalty", adjust_args(bilal, -1)), "errors.loyaltyPoints");
    // The reason is measured after trimming: " ab " counts as two characters, which is too few,
    // and 201 are too many.
    EXPECT_EQ(error_key("adjust_loyalty", adjust_args(bilal, 5, " ab ")), "errors.reasonRequired");
    EXPECT_EQ(error_key("adjust_loyalty", adjust_args(bilal, 5, std::string(201, 'r'))), "errors.reasonRequired");
    // The one account is Asad's, from the accepted cases above. Bilal was only ever refused and
    // still has none.
    EXPECT_EQ(accounts(), 1);                                                   // a refused adjustment makes no account
    EXPECT_EQ(error_code("adjust_loyalty", adjust_args(999, 5)), "not_found");  // no such customer

    sign_in_as(Role::manager);
    // Points and reason would pass, so the role alone causes the refusal.
    EXPECT_EQ(error_code("adjust_loyalty", adjust_args(bilal, 5)), "forbidden");
}

TEST_F(LoyaltyAccounts, all_three_are_refused_while_the_module_is_off) {
    // Customer and arguments are valid below, which leaves the switch as the only ground for
    // refusal.
    set_module("loyalty", false);
    EXPECT_EQ(error_code("loyalty_account", {{"customerId", asad}}), "module_off");
    EXPECT_EQ(error_code("set_loyalty_card", card_args(asad, "LC-1")), "module_off");
    EXPECT_EQ(error_code("adjust_loyalty", adjust_args(asad, 5)), "module_off");
    EXPECT_EQ(accounts(), 0);
}

}  // namespace
}  // namespace tdm::testing
