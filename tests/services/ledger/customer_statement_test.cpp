// The customer statement: each source's line as the account screen reads it, the running balance
// that ends on the live balance, the order of lines, and the first-in-first-out ageing.
#include <gtest/gtest.h>

#include "commands/accounts_shop.h"
#include "services/ledger/customer_ageing.h"
#include "services/ledger/customer_statement.h"

namespace tdm::testing {
namespace {

// Builds one customer's account from rows of many kinds and checks the statement made from them,
// then tests the ageing of debts without a database. The fixture's ledger() calls the service
// directly, while account() gives the same lines as the screen gets them, and both must end on the
// separately read live balance. The ageing tests pass plain dated amounts to ageing_buckets with a
// fixed today, so they do not depend on the shop's clock.
class CustomerStatement : public AccountsShop {
protected:
    void SetUp() override {
        AccountsShop::SetUp();
        customer = add_customer("Ali Raza");
    }
    // A failed call is reported and gives an empty list, so callers must check the size before
    // they index. The member shares its name with the namespace, but a name before :: is looked up
    // only among namespaces and types, so ledger::customer_ledger still resolves.
    std::vector<repo::StatementEntry> ledger() {
        auto conn = state->lock_db();
        auto r = ledger::customer_ledger(*conn, customer);
        EXPECT_TRUE(r) << r.error().display();
        return r ? *r : std::vector<repo::StatementEntry>{};
    }
    std::int64_t customer = 0;
};

// Covers rows that move the balance, rows that show a line of 0, and rows that give no line at
// all: the deleted receipt of 999, the deleted invoice of 5000 and the exchange collected with
// 400.
TEST_F(CustomerStatement, every_source_gives_its_line_and_the_running_balance_ends_on_the_live_balance) {
    opening(customer, "2026-01-05", 1000, "old book");
    auto part_paid = sale(customer, "2026-02-01", 600, 1000);
    // Paying from store credit uses up the customer's advance, so the 200 counts as owed again
    // beside the unpaid 600 and the line reads 800.
    add_invoice_payment(part_paid, "store_credit", 200);
    auto paid = sale(customer, "2026-02-02", 0, 500);
    payment(customer, "2026-03-01", "receipt", 300, "cash", "CHQ 12", "part", paid);
    payment(customer, "2026-03-02", "receipt", 40, std::nullopt, "CHQ 12");
    payment(customer, "2026-03-03", "refund", 100, std::nullopt, "", "back");
    payment(customer, "2026-03-04", "adjustment", -50);
    delete_row("customer_payments", payment(customer, "2026-03-05", "receipt", 999));
    // Credit notes and exchanges are dated today; the clock orders them.
    add_credit_note(customer, part_paid, "account", 200);
    advance_ms(1000);
    add_credit_note(customer, part_paid, "cash", 150);
    advance_ms(1000);
    auto swapped = add_credit_note(customer, part_paid, "exchange", 300);
    advance_ms(1000);
    add_exchange(swapped, part_paid, "store_credit", -70);
    auto other = add_credit_note(customer, paid, "exchange", 100);
    add_exchange(other, paid, "collected", 400);
    delete_row("invoices", sale(customer, "2026-02-03", 5000, 5000));

    struct Line {
        const char* kind;
        const char* reference;
        const char* note;
        std::int64_t amount;
        std::optional<std::int64_t> total;
    } expected[] = {
        {"opening", "", "old book", 1000, std::nullopt},
        {"invoice", "INV-1", "", 800, 1000},  // the unpaid 600 and the 200 taken from the advance
        {"invoice", "INV-2", "", 0, 500},
        {"receipt", "INV-2 CHQ 12", "Cash \u00b7 part", -300, std::nullopt},
        {"receipt", " CHQ 12", "", -40, std::nullopt},
        {"refund", "", " \u00b7 back", 100, std::nullopt},
        {"adjustment", "", "", -50, std::nullopt},
        {"return", "CN-1", "account", -200, 200},
        {"return", "CN-2", "cash", 0, 150},
        {"return", "CN-3", "exchange", 0, 300},
        {"exchange", "CN-3", "", -70, std::nullopt},
        {"return", "CN-4", "exchange", 0, 100},
    };
    auto lines = ledger();
    ASSERT_EQ(lines.size(), std::size(expected));
    std::int64_t running = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& got = lines[i];
        const auto& want = expected[i];
        // Each line must carry the sum of all amounts up to it: 1000, 1800, 1800, 1500, 1460,
        // 1560, 1510, 1310, 1310, 1310, 1240, 1240.
        running += want.amount;
        EXPECT_EQ(got.kind, want.kind) << i;
        EXPECT_EQ(got.reference, want.reference) << i;
        EXPECT_EQ(got.note, want.note) << i;
        EXPECT_EQ(got.amountPaisa, want.amount) << i;
        EXPECT_EQ(got.totalPaisa, want.total) << i;
        EXPECT_EQ(got.balancePaisa, running) << i;
    }
    EXPECT_EQ(running, live_balance(customer));
    auto shown = account(customer);
    EXPECT_EQ(shown["balancePaisa"], running);
    EXPECT_EQ(shown["entries"].back()["balancePaisa"], running);
    // The total is a number for an invoice and null for an opening, not 0, which would read as a
    // document worth nothing.
    EXPECT_TRUE(shown["entries"][1]["totalPaisa"].is_number());
    EXPECT_TRUE(shown["entries"][0]["totalPaisa"].is_null());
}

// The invoice is stored first but created at 10:00, so the receipt of 09:00 must come before it.
// The two openings share their creation time, and the lower id goes first.
TEST_F(CustomerStatement, lines_of_one_date_follow_their_creation_then_their_ids) {
    auto late = sale(customer, "2026-05-01", 100, 100, std::nullopt, "2026-05-01T10:00:00.000Z");
    auto early =
        payment(customer, "2026-05-01", "receipt", 30, "cash", "", "", std::nullopt, "2026-05-01T09:00:00.000Z");
    auto same_a = opening(customer, "2026-05-01", 5);  // created now, after both
    auto same_b = opening(customer, "2026-05-01", 7);
    auto lines = ledger();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].id, early);
    EXPECT_EQ(lines[1].id, late);
    EXPECT_EQ(lines[2].id, same_a);
    EXPECT_EQ(lines[3].id, same_b);
}

TEST_F(CustomerStatement, an_account_without_rows_and_the_account_of_a_deleted_customer_still_load) {
    auto empty = account(customer);
    EXPECT_TRUE(empty["entries"].empty());
    EXPECT_EQ(empty["balancePaisa"], 0);
    EXPECT_EQ(empty["ageing"], Json::array({0, 0, 0, 0}));
    EXPECT_TRUE(empty["creditLimitPaisa"].is_null());
    sale(customer, "2026-10-01", 700, 700);
    // Deleting the customer keeps the debt of 700 readable, while an id that was never stored is
    // refused as not_found.
    delete_row("customers", customer);
    EXPECT_EQ(account(customer)["balancePaisa"], 700);
    EXPECT_EQ(error_code("customer_account", {{"customerId", 987654}}), "not_found");
}

// A local type with just these two members is enough for ageing_buckets, so a read of any other
// member there would stop this test from compiling.
struct AgedLine {
    std::string date;
    std::int64_t amountPaisa;
};

// The text must start with a valid date, since the result is dereferenced without a check.
calendar::Date day(const char* text) { return *calendar::leading_date(text); }

// Checks both sides of each limit: up to 30 days is bucket 0, 31 to 60 is 1, 61 to 90 is 2 and
// older is 3. A date in the future or one that cannot be read counts as current.
TEST(CustomerAgeing, an_unpaid_debit_falls_in_the_bucket_of_its_age) {
    // Today 2026-03-31; legend: the debit's date, its bucket.
    struct Case {
        const char* date;
        int bucket;
    } cases[] = {
        {"2026-03-01", 0},  // 30 days
        {"2026-02-28", 1},  // 31
        {"2026-01-30", 1},  // 60
        {"2026-01-29", 2},  // 61
        {"2025-12-31", 2},  // 90
        {"2025-12-30", 3},  // 91
        {"2026-04-01", 0},  // tomorrow
        {"not a date", 0},
    };
    for (const auto& c : cases) {
        std::vector<AgedLine> lines{{c.date, 250}};
        ledger::AgeingBuckets want;
        want.paisa[c.bucket] = 250;
        // Compares all the buckets, so an amount counted twice fails as well as one in the wrong
        // place.
        EXPECT_EQ(ledger::ageing_buckets(lines, day("2026-03-31")), want) << c.date;
    }
}

TEST(CustomerAgeing, credits_settle_the_oldest_debits_first_whatever_their_own_date) {
    const auto today = day("2026-03-31");
    // The receipt predates both debits and still pays the oldest in full.
    std::vector<AgedLine> lines{{"2025-11-01", -1200}, {"2025-12-01", 1000}, {"2026-03-20", 500}};
    // The 1200 pays the 1000 of December in full and 200 of the 500, leaving 300 that is 11 days
    // old.
    EXPECT_EQ(ledger::ageing_buckets(lines, today).paisa, (std::array<std::int64_t, 4>{300, 0, 0, 0}));
    // A customer in advance owes nothing in any bucket though the statement holds debits.
    std::vector<AgedLine> advance{{"2025-12-01", 1000}, {"2026-03-20", -1500}};
    // The 500 left over after the debit is paid does not appear as a negative bucket.
    EXPECT_EQ(ledger::ageing_buckets(advance, today).paisa, (std::array<std::int64_t, 4>{0, 0, 0, 0}));
    // Amounts of 0 are neither debits nor credits.
    std::vector<AgedLine> zero{{"2025-12-01", 0}, {"2026-01-15", 400}, {"2026-03-25", 100}};
    // The 400 is 75 days old and falls in bucket 2; the 100 is 6 days old and falls in bucket 0.
    EXPECT_EQ(ledger::ageing_buckets(zero, today).paisa, (std::array<std::int64_t, 4>{100, 0, 400, 0}));
}

}  // namespace
}  // namespace tdm::testing
