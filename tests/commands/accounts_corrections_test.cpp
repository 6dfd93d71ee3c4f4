// Corrections of a customer's account: signed adjustments, opening balances and the deletion of
// back-office lines, each answering the account after the change with the stored balance redone.
#include <gtest/gtest.h>

#include <limits>

#include "commands/accounts_shop.h"
#include "core/entry_bounds.h"

namespace tdm::testing {
namespace {

// Holds one customer and short forms of the commands. Adjusting and deleting have one form that
// returns the answer and one that returns the error key; the opening balance has an input builder,
// whose result a test passes to either.
class AccountCorrections : public AccountsShop {
protected:
    // The base set-up runs first, because the customer is added to the shop it prepares.
    void SetUp() override {
        AccountsShop::SetUp();
        customer = add_customer("Ali Raza");
    }
    Json adjust(std::int64_t amount, const std::string& reason = "counted again") {
        return ok("adjust_balance",
                  {{"input", {{"customerId", customer}, {"amountPaisa", amount}, {"reason", reason}}}});
    }
    // Takes the customer's id, unlike adjust, so that a test can name an unknown or a deleted
    // customer.
    std::string adjust_error(std::int64_t customer_id, std::int64_t amount, const std::string& reason) {
        return error_key("adjust_balance",
                         {{"input", {{"customerId", customer_id}, {"amountPaisa", amount}, {"reason", reason}}}});
    }
    static Json opening_input(std::int64_t customer_id, std::int64_t amount, const std::string& as_of,
                              const std::string& note = "") {
        return {{"input", {{"customerId", customer_id}, {"amountPaisa", amount}, {"asOfDate", as_of}, {"note", note}}}};
    }
    // The arguments sit at the top level here, without the "input" object that the other two
    // commands take.
    Json remove(const std::string& kind, std::int64_t id, const std::string& reason = "typed twice") {
        return ok("delete_account_entry", {{"kind", kind}, {"id", id}, {"reason", reason}});
    }
    std::string remove_error(const std::string& kind, std::int64_t id, const std::string& reason = "typed twice") {
        return error_key("delete_account_entry", {{"kind", kind}, {"id", id}, {"reason", reason}});
    }
    // Gives the newest audit row as action|before|after|reason. In SQL, joining text with a null
    // gives null, so each nullable column is turned into an empty string first; a part that was
    // not recorded shows as nothing between two bars.
    std::string audit_row() {
        return text("SELECT action || '|' || COALESCE(before_json, '') || '|' || COALESCE(after_json, '') || '|' || "
                    "COALESCE(reason, '') FROM audit_log ORDER BY id DESC LIMIT 1")
            .value_or("");
    }
    std::int64_t customer = 0;
};

TEST_F(AccountCorrections, an_adjustment_moves_the_balance_by_its_sign_even_past_zero_and_on_a_closed_day) {
    sale(customer, "2026-10-01", 500, 500);
    // Stores the 500 owed before the command runs; the audit row below shows it as the balance
    // before the change, and 500 - 800 gives the -300 after it.
    store_balance(customer);
    close_day("2026-10-09");
    auto account = adjust(-800, "  goodwill  ");
    EXPECT_EQ(account["balancePaisa"], -300);
    EXPECT_EQ(stored_balance(customer), -300);
    const auto& line = account["entries"].back();
    EXPECT_EQ(line["kind"], "adjustment");
    EXPECT_EQ(line["amountPaisa"], -800);
    EXPECT_EQ(line["reference"], "");
    EXPECT_EQ(line["note"], " \u00b7 goodwill");  // no payment type before the separator
    // Compared as text, so the spelling of the JSON counts as well as its values. The reason has
    // lost its surrounding spaces.
    EXPECT_EQ(audit_row(), "adjust_balance|{\"balancePaisa\":500}|{\"balancePaisa\":-300}|goodwill");
    // Turning null into 'none' shows that the column is really null and not an empty string.
    EXPECT_EQ(text("SELECT COALESCE(payment_type_id, 'none') FROM customer_payments"), "none");
}

// Each call breaks several rules at once, and the key that comes back tells which check runs
// first: the reason, then the customer, then the amount.
TEST_F(AccountCorrections, adjustment_checks_come_in_order) {
    auto gone = add_customer("Gone");
    delete_row("customers", gone);
    // The reason is checked before anything is looked up.
    EXPECT_EQ(adjust_error(987654, 0, "ab"), "errors.reasonRequired");
    // Too long a reason gets the same key as too short a one, and again wins over the unknown
    // customer and the zero amount.
    EXPECT_EQ(adjust_error(987654, 0, std::string(201, 'r')), "errors.reasonRequired");
    EXPECT_EQ(adjust_error(gone, 0, "fine reason"), "errors.customerGone");
    EXPECT_EQ(adjust_error(customer, 0, "fine reason"), "errors.paymentAmount");
    // Signing in as the cashier comes after the other checks, since it holds for the rest of the
    // test and would turn their answers into "forbidden".
    sign_in_as(Role::cashier);
    EXPECT_EQ(error_code("adjust_balance",
                         {{"input", {{"customerId", customer}, {"amountPaisa", 5}, {"reason", "fine reason"}}}}),
              "forbidden");
    // None of the refused calls above left a payment row behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM customer_payments"), 0);
}

TEST_F(AccountCorrections, opening_balances_take_a_past_or_todays_date_and_every_one_counts) {
    // Closing today's date first shows that a closed day does not stop an opening balance from
    // being added.
    close_day("2026-10-09");
    ok("add_opening_balance", opening_input(customer, 1500, " 2026-10-09 ", " from the old book "));
    // A second opening balance adds to the first instead of replacing it: 1500 - 400 = 1100.
    auto shown = ok("add_opening_balance", opening_input(customer, -400, "2025-01-31"));
    EXPECT_EQ(shown["balancePaisa"], 1100);
    EXPECT_EQ(stored_balance(customer), 1100);
    // The entries are ordered by their own date, not by when they were typed: the line added
    // second is dated earlier and comes first.
    EXPECT_EQ(shown["entries"][0]["date"], "2025-01-31");
    EXPECT_EQ(shown["entries"][1]["note"], "from the old book");
    auto row = text("SELECT as_of_date || '|' || note FROM customer_opening_balances ORDER BY id LIMIT 1");
    EXPECT_EQ(row, "2026-10-09|from the old book");
    auto id = number("SELECT MAX(id) FROM customer_opening_balances").value_or(0);
    // An opening balance records no state before it and no reason, so the second and the last part
    // of the audit row are empty.
    EXPECT_EQ(audit_row(), "opening_balance||{\"amountPaisa\":-400,\"asOf\":\"2025-01-31\",\"openingId\":" +
                               std::to_string(id) + "}|");
    struct Case {
        Json input;
        const char* key;
    } refused[] = {
        {opening_input(customer, 100, "2026-10-10"), "errors.openingBalance"},  // tomorrow
        {opening_input(customer, 0, "2026-10-01"), "errors.openingBalance"},
        {opening_input(customer, 0, "09/10/2026"), "errors.dateFormat"},  // the date is read first
        {opening_input(customer, 100, "2026-02-30"), "errors.dateFormat"},
        {opening_input(customer, 100, "2026-10-01", std::string(201, 'n')), "errors.tooLong"},
        {opening_input(987654, 100, "bad"), "errors.customerGone"},
    };
    for (const auto& c : refused) EXPECT_EQ(error_key("add_opening_balance", c.input), c.key) << c.input.dump();
    // The two rows are those accepted at the start; no refused case added one.
    EXPECT_EQ(count("SELECT COUNT(*) FROM customer_opening_balances"), 2);
}

// A balance at the edge of the int64 range (no single entry may carry such an amount, so the rows
// of a file from elsewhere put it there): the next money row that would pass it is refused with
// the amount key, nothing of it stored, and the account still reads.
TEST_F(AccountCorrections, a_balance_past_the_money_range_is_refused_and_nothing_stored) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // The largest amount used in the commands below, so that the refusal comes from the sum
    // leaving the range and not from the size of the entry itself.
    const std::int64_t bound = money::kLargestEntryPaisa;
    auto adjusting = [&](std::int64_t amount) {
        return Json{{"input", {{"customerId", customer}, {"amountPaisa", amount}, {"reason", "counted again"}}}};
    };
    // Legend: case, the row that brings the balance to the edge (kind, amount), the command that
    // passes it.
    struct Case {
        const char* name;
        const char* row_kind;
        std::int64_t row_amount;
        const char* next;
        Json next_args;
    } cases[] = {
        {"receipt past a receipt", "receipt", kMax, "receive_payment", {{"input", payment_input(customer, bound)}}},
        {"lowering past a receipt", "receipt", kMax, "adjust_balance", adjusting(-bound)},
        {"raise past a raise", "adjustment", kMax, "adjust_balance", adjusting(1)},
        {"opening past a raise", "adjustment", kMax, "add_opening_balance", opening_input(customer, 5, "2026-10-09")},
        {"raise past an opening", "opening", kMax, "adjust_balance", adjusting(1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are emptied so that a case starts from its own single row, which the count
        // of 1 below relies on.
        exec("DELETE FROM customer_payments");
        exec("DELETE FROM customer_opening_balances");
        if (std::string(c.row_kind) == "opening") {
            opening(customer, "2026-10-09", c.row_amount);
        } else {
            payment(customer, "2026-10-09", c.row_kind, c.row_amount);
        }
        store_balance(customer);
        // Read back instead of written out, because the sign of the balance depends on the kind of
        // the row: a receipt lowers it, a raise or an opening lifts it.
        const auto balance = stored_balance(customer);
        EXPECT_EQ(error_key(c.next, c.next_args), "errors.amountTooLarge");
        EXPECT_EQ(count("SELECT (SELECT COUNT(*) FROM customer_payments) + "
                        "(SELECT COUNT(*) FROM customer_opening_balances)"),
                  1);
        // The stored balance and the one the account command answers are both checked, so a
        // refusal that changed just one of them would show.
        EXPECT_EQ(stored_balance(customer), balance);
        EXPECT_EQ(account(customer)["balancePaisa"], balance);
    }
}

TEST_F(AccountCorrections, deleting_a_line_removes_its_signed_amount_and_keeps_the_row) {
    sale(customer, "2026-10-01", 2000, 2000);
    auto receipt = payment(customer, "2026-10-02", "receipt", 500, "cash");
    auto refund = payment(customer, "2026-10-03", "refund", 100, "cash");
    // Receipts and refunds are entered as positive amounts and get their sign from the kind; an
    // adjustment carries its own sign.
    auto less = payment(customer, "2026-10-04", "adjustment", -300);
    auto old = opening(customer, "2026-01-01", 700);
    store_balance(customer);
    // Comes to 2000. It is an ASSERT because the balances in the steps below count on from it.
    ASSERT_EQ(stored_balance(customer), 2000 - 500 + 100 - 300 + 700);
    // Legend: kind, id, balance after.
    struct Case {
        const char* kind;
        std::int64_t id;
        std::int64_t balance;
    } steps[] = {
        {"receipt", receipt, 2500},  // a receipt removed: owes more
        {"refund", refund, 2400},    // a refund removed: owes less
        {"anything", less, 2700},    // any kind but "opening" names a payment line
        {"opening", old, 2000},
    };
    // The steps build on each other and must keep their order: 2000 + 500 = 2500, then - 100 =
    // 2400, then + 300 = 2700, then - 700 = 2000.
    for (const auto& s : steps) {
        auto shown = remove(s.kind, s.id, "  typed twice ");
        EXPECT_EQ(shown["balancePaisa"], s.balance) << s.kind;
        EXPECT_EQ(stored_balance(customer), s.balance) << s.kind;
        // The kind is logged as it was sent, even "anything". Id and kind stand in the before
        // part, and the after part is empty.
        EXPECT_EQ(audit_row(),
                  "delete_entry|{\"id\":" + std::to_string(s.id) + ",\"kind\":\"" + s.kind + "\"}||typed twice");
        // A deleted row is kept but no longer found, so a second deletion cannot take its amount
        // off the balance again.
        EXPECT_EQ(remove_error(s.kind, s.id), "errors.notFound") << "twice: " << s.kind;
    }
    // The amount stays as it was; the deletion just fills in the trimmed reason and the user who
    // did it.
    EXPECT_EQ(text("SELECT amount_paisa || '|' || delete_reason || '|' || deleted_by FROM customer_payments "
                   "WHERE id = ?1",
                   receipt),
              "500|typed twice|" + std::to_string(admin));
    EXPECT_EQ(account(customer)["entries"].size(), 1u);
}

TEST_F(AccountCorrections, deletion_refuses_counter_money_closed_days_and_the_wrong_table) {
    auto bill = sale(customer, "2026-10-01", 0, 900);
    // The last argument ties this receipt to the bill, which makes it counter money; that alone
    // refuses it, as its day is not closed here.
    auto at_counter = payment(customer, "2026-10-01", "receipt", 300, "cash", "", "", bill);
    auto on_closed_day = payment(customer, "2026-10-05", "adjustment", 40);
    auto old = opening(customer, "2026-10-05", 60);
    close_day("2026-10-05");
    EXPECT_EQ(remove_error("receipt", at_counter), "errors.paymentWithInvoice");
    EXPECT_EQ(remove_error("adjustment", on_closed_day), "errors.dayClosed");
    // The reason is too short and the id unknown, and the reason is the one reported: it is
    // checked before the row is looked up.
    EXPECT_EQ(remove_error("ab", 987654, "no"), "errors.reasonRequired");
    // A payment id looked up among the opening balances is not there.
    EXPECT_EQ(remove_error("opening", on_closed_day + 100), "errors.notFound");
    // Any kind but exactly "opening" looks among the payments: this id is the counter receipt's.
    ASSERT_EQ(old, at_counter);
    // The kind is compared exactly, capitals included. Reading "Opening" as an opening balance
    // would have deleted the row instead of refusing.
    EXPECT_EQ(remove_error("Opening", old), "errors.paymentWithInvoice");
    remove("opening", old);  // an opening balance has no day to be closed
    // The line named next is also on a closed day, so the "forbidden" answer shows that the role
    // is checked before the day.
    sign_in_as(Role::cashier);
    EXPECT_EQ(error_code("delete_account_entry",
                         {{"kind", "receipt"}, {"id", on_closed_day}, {"reason", "typed twice"}}),
              "forbidden");
}

}  // namespace
}  // namespace tdm::testing
