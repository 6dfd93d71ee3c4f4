// The cash summary: every one of the fifteen lines with its sign and the rows it must leave out,
// the totals and the expected cash, the non-cash takings, where the opening comes from, and totals
// that cannot be stored.
#include <gtest/gtest.h>

#include "commands/cashbook_shop.h"
#include "services/ledger/cash_summary.h"

namespace tdm::testing {
namespace {

// Fills a business day with rows that belong in the drawer and rows that do not, then compares the
// reported summary with figures worked out by hand. The two insert helpers write straight to the
// tables, so a test can store states and amounts without going through a command, and the results
// are read back through the cash_day command. The opening tests follow one chain: an entered
// opening wins, else the count of an earlier closed day is carried, else there is none. The last
// test also calls the service directly, to see the refusal at both levels.
class CashSummary : public CashShop {
protected:
    // The one timestamp ?5 fills created_at, updated_at and, for a voided row, voided_at. The CASE
    // has no ELSE, so a row that is not voided gets NULL there.
    void book(const std::string& date, const std::string& kind, std::int64_t amount_paisa, bool voided = false) {
        insert("INSERT INTO cash_book (uuid, business_date, kind, amount_paisa, created_at, updated_at, created_by, "
               "voided_at) VALUES (?1, ?2, ?3, ?4, ?5, ?5, ?6, CASE WHEN ?7 THEN ?5 END)",
               uuid(), date, kind, amount_paisa, now_text(), admin, voided);
    }
    // Expected cash and difference are stored as 0 whatever was counted, so these rows are not
    // balanced closes. The tests here rely on the date, the status and the counted cash.
    void closed(const std::string& date, std::int64_t counted_paisa, const std::string& status = "closed") {
        insert("INSERT INTO day_closes (uuid, business_date, status, expected_cash_paisa, counted_cash_paisa, "
               "difference_paisa, summary_json, closed_at) VALUES (?1, ?2, ?3, 0, ?4, 0, '{}', ?5)",
               uuid(), date, status, counted_paisa, now_text());
    }
    Json summary(const std::string& date) { return cash_day(date)["summary"]; }
};

// Each kind gets at least one row that counts, and most get near misses beside it: another payment
// type, another date, a deleted or a voided row. The amounts differ so that a wrongly included row
// shows up in the total.
TEST_F(CashSummary, every_line_counts_its_own_cash_rows_with_its_sign_and_leaves_the_rest_out) {
    const std::string d = kYesterday;
    auto ali = add_customer("Ali");
    auto washer = add_staff("Bilal");

    auto sold = sale(ali, d, 0, 1200);
    pay(sold, "cash", 300);
    pay(sold, "cash", 200);
    pay(sold, "card", 700);
    auto gone = invoice_paid(d, "cash", 999);
    delete_row("invoices", gone);
    // Outside day d, so its sales line stays at 500 from two payments. The period check at the end
    // picks this row up.
    invoice_paid("2026-10-07", "cash", 50);

    payment(ali, d, "receipt", 1000, "cash");
    payment(ali, d, "receipt", 400, "card");
    delete_row("customer_payments", payment(ali, d, "receipt", 77, "cash"));
    payment(ali, d, "refund", 400, "cash");
    payment(ali, d, "refund", 55, "card");

    money_row("revenues", d, 250);
    money_row("revenues", d, 90, "card");
    money_row("expenses", d, 350);
    money_row("expenses", d, 45, "card");

    // Tips come in on the invoice's day and go out on the day they are paid. The 100 and 30 make
    // tips_in 130, while the 70 sits on an invoice of today but is paid out on d, so it counts in
    // tips_out alone.
    tip_row(sold, washer, 100);
    tip_row(gone, washer, 30);  // a tip stays in the drawer even when its invoice is deleted
    tip_row(invoice_paid(kToday, "card", 10), washer, 70, d);

    book(d, "from_owner", 600);
    book(d, "other_in", 40);
    book(d, "to_owner", 300);
    book(d, "other_out", 20);
    book(d, "other_out", 999, /*voided=*/true);
    // An opening is not one of the fifteen lines; it is reported as openingPaisa and starts the
    // expected cash.
    book(d, "opening", 5000);

    // Of the three notes only the first counts in returns: the second has no payment type, and the
    // third settles to the account although its type says cash.
    credit_note(sold, d, "cash", "cash", 150);
    credit_note(sold, d, "cash", std::nullopt, 60);
    credit_note(sold, d, "account", "cash", 80);
    // Only the refunded exchange reaches exchange_refunds. The 300 collected appears in none of
    // the fifteen lines.
    exchange(sold, d, "refunded", -250);
    exchange(sold, d, "collected", 300);

    auto gulf = supplier();
    supplier_payment(gulf, d, 900, "cash", purchase(gulf, d, 0));
    supplier_payment(gulf, d, 120, "card");
    // A purchase without a supplier counts as paid in cash. The one worth 0 does not raise the
    // count, and the one with a supplier is left to supplier_payments.
    purchase(std::nullopt, d, 800);
    purchase(std::nullopt, d, 0);
    purchase(gulf, d, 500);

    // Compared by index below, so the order of the lines is part of what is checked. Money going
    // out is negative here.
    const struct {
        const char* kind;
        std::int64_t amount;
        std::int64_t count;
    } lines[] = {
        {"sales", 500, 2},     {"receipts", 1000, 1},          {"revenue", 250, 1},
        {"tips_in", 130, 2},   {"from_owner", 600, 1},         {"other_in", 40, 1},
        {"returns", -150, 1},  {"exchange_refunds", -250, 1},  {"refunds", -400, 1},
        {"expenses", -350, 1}, {"supplier_payments", -900, 1}, {"cash_purchases", -800, 1},
        {"tips_out", -70, 1},  {"to_owner", -300, 1},          {"other_out", -20, 1},
    };
    auto day = cash_day(d);
    const auto& s = day["summary"];
    ASSERT_EQ(s["lines"].size(), 15u);
    for (std::size_t i = 0; i < 15; ++i) {
        SCOPED_TRACE(lines[i].kind);
        EXPECT_EQ(s["lines"][i]["kind"], lines[i].kind);
        EXPECT_EQ(s["lines"][i]["amountPaisa"], lines[i].amount);
        EXPECT_EQ(s["lines"][i]["count"], lines[i].count);
        // The movements of a kind add up to its line.
        std::int64_t moved = 0;
        // Movements are matched by kind, so one filed under the wrong kind breaks the sum even if
        // the day's total is right.
        for (const auto& m : day["movements"]) {
            if (m["kind"] == lines[i].kind) moved += m["amountPaisa"].get<std::int64_t>();
        }
        EXPECT_EQ(moved, lines[i].amount);
    }
    EXPECT_EQ(s["openingPaisa"], 5000);
    EXPECT_EQ(s["openingSource"], "entered");
    // In: 500 + 1000 + 250 + 130 + 600 + 40 = 2520. Out, given as a positive figure: 150 + 250 +
    // 400 + 350 + 900 + 800 + 70 + 300 + 20 = 3240. Expected cash is then 4280.
    EXPECT_EQ(s["cashInPaisa"], 2520);
    EXPECT_EQ(s["cashOutPaisa"], 3240);
    EXPECT_EQ(s["expectedPaisa"], 5000 + 2520 - 3240);
    // The card sale of 700 plus the card receipt of 400. Card revenue, refunds, expenses and
    // supplier payments do not change it.
    EXPECT_EQ(s["nonCash"], Json::parse(R"([{"paymentType":"Card","amountPaisa":1100}])"));

    // The same totals serve a period: both ends are included.
    auto conn = state->lock_db();
    // 500 on d plus the 50 of 2026-10-07, from three payments.
    auto week = repo::cash_line_total(*conn, repo::CashLineKind::sales, "2026-10-07", d);
    ASSERT_TRUE(week);
    EXPECT_EQ(week->amountPaisa, 550);
    EXPECT_EQ(week->count, 3);
}

TEST_F(CashSummary, an_empty_day_shows_fifteen_empty_lines_and_no_opening) {
    auto s = summary(kYesterday);
    EXPECT_EQ(s["openingSource"], "none");
    EXPECT_TRUE(s["openingFrom"].is_null());
    ASSERT_EQ(s["lines"].size(), 15u);
    for (const auto& l : s["lines"]) {
        EXPECT_EQ(l["amountPaisa"], 0);
        EXPECT_EQ(l["count"], 0);
    }
    EXPECT_EQ(s["expectedPaisa"], 0);
    EXPECT_TRUE(s["nonCash"].empty());
}

// The reopened 9000 is passed over although it is the later day, so the 7000 of the day before it
// is carried.
TEST_F(CashSummary, the_opening_is_entered_else_carried_from_the_last_day_still_closed) {
    closed("2026-10-05", 7000);
    closed("2026-10-06", 9000, "reopened");
    closed(kYesterday, 1234);  // the day's own close never feeds its opening
    auto s = summary(kYesterday);
    EXPECT_EQ(s["openingPaisa"], 7000);
    EXPECT_EQ(s["openingSource"], "carried");
    EXPECT_EQ(s["openingFrom"], "2026-10-05");

    ok("add_cash_entry", entry("opening", 5000));
    s = summary(kToday);
    EXPECT_EQ(s["openingPaisa"], 5000);
    EXPECT_EQ(s["openingSource"], "entered");
    EXPECT_TRUE(s["openingFrom"].is_null());

    // Voiding the only opening falls back to the count carried from the last closed day.
    auto id = cash_day()["entries"][0]["id"].get<std::int64_t>();
    s = ok("void_cash_entry", {{"id", id}, {"reason", "typed twice"}})["summary"];
    EXPECT_EQ(s["openingPaisa"], 1234);
    EXPECT_EQ(s["openingFrom"], kYesterday);
    EXPECT_EQ(s["expectedPaisa"], 1234);
}

// Each amount fits in 64 bits, whose limit is about 9.22e18, but opening plus cash in comes to
// 1.8e19.
TEST_F(CashSummary, totals_that_cannot_be_stored_are_refused_not_wrapped) {
    book(kYesterday, "opening", 9'000'000'000'000'000'000);
    book(kYesterday, "from_owner", 9'000'000'000'000'000'000);
    EXPECT_EQ(error_key("cash_day", {{"date", kYesterday}}), "errors.amountTooLarge");
    auto conn = state->lock_db();
    auto s = ledger::summarize(*conn, kYesterday);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().detail(), "errors.amountTooLarge");
}

}  // namespace
}  // namespace tdm::testing
