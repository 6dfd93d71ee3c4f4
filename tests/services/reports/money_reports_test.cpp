// The money reports on a small shop whose figures are worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/ledger/cash_summary.h"
#include "services/reports/engine.h"
#include "services/reports/report_dates.h"
#include "services/reports/report_family_shop.h"

namespace tdm::testing {
namespace {

using report_table::ReportId;
// Fixture whose helpers write rows straight into the tables, bypassing the services, so a test can
// set a balance, date or deletion mark directly. The helpers that return a value pass back what
// insert gives, which the tests then use as the row's id in later inserts and filters.
class MoneyReports : public ReportFamilyShop {
protected:
    // The balance is stored as given, with no bill or payment behind it: positive means the
    // customer owes, negative means an advance is held. The phone is built from the name, so Ali
    // gets 0321-Ali, which the receivables rows are compared against. A deleted customer keeps the
    // balance and gets a deletion time.
    std::int64_t customer(const std::string& name, std::int64_t balance = 0, bool deleted = false) {
        return insert("INSERT INTO customers (uuid, name, phone, balance_paisa, created_at, updated_at, deleted_at) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, ?5, ?6)",
                      uuid(), name, "0321-" + name, balance, now_text(),
                      deleted ? std::optional<std::string>(now_text()) : std::nullopt);
    }

    // The name is bound once and used for both name and username, so two users of the same name in
    // one test would also share their username.
    std::int64_t user(const std::string& name) {
        return insert("INSERT INTO users (uuid, name, username, role, secret_hash, created_at, updated_at) "
                      "VALUES (?1, ?2, ?2, 'cashier', 'x', ?3, ?3)",
                      uuid(), name, now_text());
    }

    // Writes the bill's header only: no lines and no invoice_payments rows. A test that needs cash
    // takings or a cost of goods has to insert those rows itself against the returned id.
    std::int64_t invoice(const std::string& date, std::int64_t total = 0, std::int64_t cash_paid = 0) {
        // The counter is static, so it runs on across the tests of one process and a bill's number
        // depends on what ran before. Tests must read invoice_no back from the database instead of
        // expecting a fixed INV number.
        static int seq = 0;
        ++seq;
        auto id = insert("INSERT INTO invoices (uuid, invoice_no, seq, business_date, total_paisa, paid_paisa, "
                         "warehouse_id, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1, ?7, ?7)",
                         uuid(), "INV-" + std::to_string(seq), seq, date, total, cash_paid, now_text());
        return id;
    }

    // Serves both expenses and revenues, which take the same columns here. The table name is
    // joined into the SQL because a name cannot be bound as a parameter. Payment type 1 is the one
    // the recovery report shows as Cash, and the cash tests rely on these entries moving cash.
    void expense(const std::string& table, std::int64_t category, const std::string& date, std::int64_t amount,
                 bool deleted = false) {
        insert("INSERT INTO " + table +
                   " (uuid, business_date, category_id, amount_paisa, payment_type_id, created_at, updated_at, "
                   "deleted_at) VALUES (?1, ?2, ?3, ?4, 1, ?5, ?5, ?6)",
               uuid(), date, category, amount, now_text(),
               deleted ? std::optional<std::string>(now_text()) : std::nullopt);
    }
    std::int64_t expense_category(const std::string& name, const std::string& kind = "expense") {
        return insert("INSERT INTO expense_categories (uuid, kind, name, created_at, updated_at) "
                      "VALUES (?1, ?2, ?3, ?4, ?4)",
                      uuid(), kind, name, now_text());
    }
};

// No money report needs a module; profit and loss alone is refused without the purchase-price
// right, even with every module off.
TEST_F(MoneyReports, only_profit_and_loss_needs_the_cost_right) {
    exec("UPDATE business_modules SET enabled = 0");
    for (auto id : {ReportId::receivables, ReportId::recovery, ReportId::expenses, ReportId::revenue, ReportId::cash,
                    ReportId::profit_loss}) {
        SCOPED_TRACE(report_table::to_text(id));
        auto conn = state->lock_db();
        // The last argument says whether the caller holds the purchase-price right; false here, so
        // a report that needs it must be refused.
        auto access = reports::check_report_access(*conn, id, period(), false);
        if (id == ReportId::profit_loss) {
            // This must stop the test if access was granted, since the next line reads the error,
            // which exists only on a refusal.
            ASSERT_FALSE(access);
            EXPECT_EQ(access.error().kind(), ErrorKind::Forbidden);
        } else {
            EXPECT_TRUE(access);
        }
    }
}

TEST_F(MoneyReports, receivables_list_only_customers_who_owe_now) {
    auto ali = customer("Ali", 5000);
    customer("Bilal", -2000);  // holds an advance
    customer("Chand", 0);
    customer("Dawood", 3000);
    customer("Gone", 100, true);
    // A single day long before the rest of the test data: the rows must appear all the same,
    // because this report shows balances as they stand now and ignores the period.
    auto report = run(ReportId::receivables, period("2001-01-01", "2001-01-01"));
    EXPECT_TRUE(report.undated);
    EXPECT_EQ(shown_rows(report), (Lines{{"Ali", "0321-Ali", "5000"}, {"Dawood", "0321-Dawood", "3000"}}));
    // The first cell counts the rows and a dash marks a column without a total. The sum is 5000 +
    // 3000 = 8000: Bilal's advance is not netted off, which would give 6000, and the deleted
    // customer's 100 is left out.
    EXPECT_EQ(shown(report.totals), (std::vector<std::string>{"2", "-", "8000"}));

    auto f = period();
    f.customerId = ali;
    EXPECT_EQ(shown_rows(run(ReportId::receivables, f)), (Lines{{"Ali", "0321-Ali", "5000"}}));
}

TEST_F(MoneyReports, recovery_lists_receipts_with_the_invoice_number_as_reference) {
    auto ali = customer("Ali");
    auto clerk = user("Clerk");
    auto bill = invoice("2025-03-02");
    // Each payment belongs to Ali and carries the same typed reference, so a row showing anything
    // else as its reference must have taken it from the linked invoice. An empty type, invoice or
    // user is stored as NULL.
    auto pay = [&](const std::string& date, const std::string& kind, std::int64_t amount,
                   std::optional<std::int64_t> type, std::optional<std::int64_t> invoice_id,
                   std::optional<std::int64_t> by, bool deleted = false) {
        insert("INSERT INTO customer_payments (uuid, customer_id, business_date, kind, amount_paisa, payment_type_id, "
               "reference, invoice_id, created_at, updated_at, created_by, deleted_at) "
               "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'typed ref', ?7, ?8, ?8, ?9, ?10)",
               uuid(), ali, date, kind, amount, type, invoice_id, now_text(), by,
               deleted ? std::optional<std::string>(now_text()) : std::nullopt);
    };
    // The later receipt goes in first, so the expected rows, which start with 03-01, show that the
    // report orders by date and not by insertion.
    pay("2025-03-02", "receipt", 1500, 1, bill, clerk);
    pay("2025-03-01", "receipt", 400, std::nullopt, std::nullopt, std::nullopt);
    pay("2025-03-03", "refund", 900, 1, std::nullopt, clerk);
    pay("2025-03-03", "adjustment", 800, 1, std::nullopt, clerk);
    pay("2025-03-04", "receipt", 700, 1, std::nullopt, clerk, true);

    auto report = run(ReportId::recovery, period());
    // The linked bill's number replaces the typed reference, while the receipt without a bill
    // falls back to the typed one. That receipt also has no payment type and no user, and must
    // still be listed with those cells empty, so missing links may not drop a row.
    EXPECT_EQ(shown_rows(report),
              (Lines{{"2025-03-01", "Ali", "", "typed ref", "", "400"},
                     {"2025-03-02", "Ali", "Cash", *text("SELECT invoice_no FROM invoices WHERE id = ?1", bill),
                      "Clerk", "1500"}}));
    // 400 + 1500. The refund of 900, the adjustment of 800 and the deleted receipt of 700 stay
    // out.
    EXPECT_EQ(report.totals.back().value, 1900);

    // Filtering by user leaves the 1500 receipt: the one of 400 has no creator, and the clerk's
    // other entries are not live receipts.
    auto f = period();
    f.userId = clerk;
    EXPECT_EQ(shown_rows(run(ReportId::recovery, f)).size(), 1u);
}

TEST_F(MoneyReports, expenses_and_revenue_sum_live_entries_per_category) {
    auto rent = expense_category("Rent");
    auto tea = expense_category("Tea");
    auto scrap = expense_category("Scrap sales", "income");
    expense("expenses", tea, "2025-03-01", 100);
    expense("expenses", tea, "2025-03-02", 150);
    expense("expenses", rent, "2025-03-05", 20000);
    // Deleted, so neither its amount nor its count may reach the Rent row. The next entry is live
    // but dated the day after March ends.
    expense("expenses", rent, "2025-03-06", 500, true);
    expense("expenses", rent, "2025-04-01", 500);
    expense("revenues", scrap, "2025-03-07", 1200);

    auto spent = run(ReportId::expenses, period());
    EXPECT_EQ(shown_rows(spent), (Lines{{"Rent", "1", "20000"}, {"Tea", "2", "250"}}));
    // Two categories, three entries and 20000 + 250 = 20250. The first cell counts rows, the
    // second adds up the entry counts.
    EXPECT_EQ(shown(spent.totals), (std::vector<std::string>{"2", "3", "20250"}));
    EXPECT_EQ(shown_rows(run(ReportId::revenue, period())), (Lines{{"Scrap sales", "1", "1200"}}));

    // A period without entries still has a totals row, with zeros and not blanks, although a plain
    // SQL SUM over no rows gives NULL.
    auto empty = run(ReportId::expenses, period("2024-01-01", "2024-01-31"));
    EXPECT_EQ(shown(empty.totals), (std::vector<std::string>{"0", "0", "0"}));
}

TEST_F(MoneyReports, cash_shows_days_with_movement_or_a_close) {
    // Day 1: owner puts 5000 in, a cash expense takes 300 out; not closed.
    insert("INSERT INTO cash_book (uuid, business_date, kind, amount_paisa, created_at, updated_at) "
           "VALUES (?1, '2025-03-01', 'from_owner', 5000, ?2, ?2)",
           uuid(), now_text());
    expense("expenses", expense_category("Tea"), "2025-03-01", 300);
    // Day 2: nothing. Day 3: closed without movement; nothing was closed before it, so it opens at 0.
    insert("INSERT INTO day_closes (uuid, business_date, expected_cash_paisa, counted_cash_paisa, difference_paisa, "
           "summary_json, closed_at) VALUES (?1, '2025-03-03', 4700, 4650, -50, '{}', ?2)",
           uuid(), now_text());
    // Day 4: closed, then reopened: counts as not closed, and has no movement (its carried opening
    // alone makes no row).
    insert("INSERT INTO day_closes (uuid, business_date, status, expected_cash_paisa, counted_cash_paisa, "
           "difference_paisa, summary_json, closed_at) VALUES (?1, '2025-03-04', 'reopened', 0, 0, 0, '{}', ?2)",
           uuid(), now_text());

    // Cells are date, opening, cash in, cash out, expected, counted and difference. Day 1 expects
    // 0 + 5000 - 300 = 4700, but that does not carry to day 3, since only a close passes cash on.
    // The -50 on day 3 is the stored difference; it is not recomputed from the row's own expected
    // 0 and counted 4650.
    auto report = run(ReportId::cash, period("2025-03-01", "2025-03-04"));
    EXPECT_EQ(shown_rows(report), (Lines{{"2025-03-01", "0", "5000", "300", "4700", "", ""},
                                         {"2025-03-03", "0", "0", "0", "0", "4650", "-50"}}));
    // Cash in, cash out and the differences are added up. Opening, expected and counted are
    // standing amounts that carry from day to day, so adding them would count the same cash
    // repeatedly and they show a dash.
    EXPECT_EQ(shown(report.totals), (std::vector<std::string>{"2", "-", "5000", "300", "-", "-", "-50"}));
}

// The cash report reads each source once, grouped by date; its rows must be those the cash
// summary gives day by day. The fixture puts every cash line's source on days across a month end,
// with rows that must not count (other payment types, deleted, voided, credit refunds), a close
// before the range that carries in, a reopened day, a close with no movement, an opening alone
// and a day with nothing at all.
TEST_F(MoneyReports, cash_rows_equal_the_cash_summary_of_each_day) {
    // These are pieces of SQL, not values: the helpers below join them into their statements, so
    // the payment type is looked up by its code when the insert runs.
    const std::string cash = "(SELECT id FROM payment_types WHERE code = 'cash')";
    const std::string card = "(SELECT id FROM payment_types WHERE code = 'card')";
    // The expected amount is stored as 0 and the difference is made up from the counted cash, 1500
    // % 7 - 3 = -1 for example. It matches no real subtraction, so a report that worked the
    // difference out itself would fail.
    auto close = [&](const std::string& date, const std::string& status, std::int64_t counted) {
        insert("INSERT INTO day_closes (uuid, business_date, status, expected_cash_paisa, counted_cash_paisa, "
               "difference_paisa, summary_json, closed_at) VALUES (?1, ?2, ?3, 0, ?4, ?5, '{}', ?6)",
               uuid(), date, status, counted, counted % 7 - 3, now_text());
    };
    // Adds a payment row for the bill without touching the bill's own paid amount, so the two have
    // to be kept in step by the caller.
    auto paid = [&](std::int64_t bill, const std::string& type, std::int64_t amount) {
        insert("INSERT INTO invoice_payments (uuid, invoice_id, payment_type_id, amount_paisa, created_at) "
               "VALUES (?1, ?2, " +
                   type + ", ?3, ?4)",
               uuid(), bill, amount, now_text());
    };
    auto book = [&](const std::string& date, const std::string& kind, std::int64_t amount, bool voided = false) {
        insert("INSERT INTO cash_book (uuid, business_date, kind, amount_paisa, created_at, updated_at, voided_at) "
               "VALUES (?1, ?2, ?3, ?4, ?5, ?5, ?6)",
               uuid(), date, kind, amount, now_text(), voided ? std::optional<std::string>(now_text()) : std::nullopt);
    };
    // Makes a new customer for each entry, named after the amount. The type is one of the SQL
    // pieces above and is joined in, while the rest is bound.
    auto customer_money = [&](const std::string& date, const std::string& kind, const std::string& type,
                              std::int64_t amount, bool deleted = false) {
        insert("INSERT INTO customer_payments (uuid, customer_id, business_date, kind, amount_paisa, payment_type_id, "
               "created_at, updated_at, deleted_at) VALUES (?1, ?2, ?3, ?4, ?5, " +
                   type + ", ?6, ?6, ?7)",
               uuid(), customer("Payer " + std::to_string(amount)), date, kind, amount, now_text(),
               deleted ? std::optional<std::string>(now_text()) : std::nullopt);
    };
    // The payment type is cash whatever the refund method, so the method alone decides whether a
    // credit note takes money from the drawer. A report that looked at the payment type only would
    // also count the account note of 45.
    auto credit_note = [&](std::int64_t bill, const std::string& date, const std::string& method, std::int64_t total) {
        static int seq = 0;
        ++seq;
        return insert("INSERT INTO returns (uuid, return_no, seq, invoice_id, business_date, refund_method, "
                      "payment_type_id, total_paisa, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, " +
                          cash + ", ?7, ?8, ?8)",
                      uuid(), "CN-" + std::to_string(seq), seq, bill, date, method, total, now_text());
    };
    // The difference is signed: a refunded exchange stores a negative amount, and its size counts
    // as cash out. A collected one adds nothing to the day's cash in here.
    auto exchange = [&](std::int64_t bill, std::int64_t credit, const std::string& date, const std::string& settlement,
                        std::int64_t difference) {
        insert("INSERT INTO exchanges (uuid, original_invoice_id, return_id, difference_paisa, settlement, "
               "business_date, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7)",
               uuid(), bill, credit, difference, settlement, date, now_text());
    };
    const auto staff =
        insert("INSERT INTO staff (uuid, name, created_at, updated_at) VALUES (?1, 'Ali', ?2, ?2)", uuid(), now_text());
    const auto supplier =
        insert("INSERT INTO suppliers (uuid, company_name, created_at, updated_at) VALUES (?1, 'Tyres Ltd', ?2, ?2)",
               uuid(), now_text());
    const auto misc = expense_category("Misc");
    const auto scrap = expense_category("Scrap", "income");

    close("2025-02-20", "closed", 1000);  // before the range: carried into its first days
    // 02-26: cash and card takings, a deleted bill's cash, a tip on the bill.
    auto bill = invoice("2025-02-26", 800, 500);
    paid(bill, cash, 500);
    paid(bill, card, 300);
    auto gone = invoice("2025-02-26", 90, 90);
    paid(gone, cash, 90);
    // The bill is marked deleted after its payment went in, so the payment row of 90 is still
    // there and has to be excluded through the bill.
    exec("UPDATE invoices SET deleted_at = '2025-02-27T10:00:00.000Z' WHERE id = " + std::to_string(gone));
    // The tip counts twice on different days: 40 in on the bill's date, 02-26, and 40 out on the
    // paid-out date, 03-01.
    insert("INSERT INTO tips (uuid, invoice_id, staff_id, amount_paisa, paid_out_at, paid_out_date, created_at) "
           "VALUES (?1, ?2, ?3, 40, '2025-03-01T10:00:00.000Z', '2025-03-01', ?4)",
           uuid(), bill, staff, now_text());
    // 02-27: receipts and refunds by type, a deleted receipt, revenue and an expense; closed.
    customer_money("2025-02-27", "receipt", cash, 200);
    customer_money("2025-02-27", "refund", cash, 50);
    customer_money("2025-02-27", "receipt", card, 70);
    customer_money("2025-02-27", "receipt", cash, 11, true);
    customer_money("2025-02-27", "adjustment", cash, 13);
    expense("revenues", scrap, "2025-02-27", 30);
    expense("expenses", misc, "2025-02-27", 20);
    expense("expenses", misc, "2025-02-27", 17, true);
    close("2025-02-27", "closed", 1500);
    // 02-28: an opening entered and nothing else. 03-01: the owner's and other movements, a voided
    // one, a cash and an account credit note, exchanges refunded and collected, the tip paid out.
    book("2025-02-28", "opening", 900);
    book("2025-03-01", "opening", 800);
    book("2025-03-01", "from_owner", 100);
    book("2025-03-01", "to_owner", 60);
    book("2025-03-01", "other_in", 5);
    book("2025-03-01", "other_in", 999, true);
    book("2025-03-01", "other_out", 7);
    // The note's 90 and the refunded exchange's 25 both leave the drawer. With 60 to the owner, 7
    // other out and the tip of 40, cash out on 03-01 is 222.
    auto refunded = credit_note(bill, "2025-03-01", "cash", 90);
    credit_note(bill, "2025-03-01", "account", 45);
    exchange(bill, refunded, "2025-03-01", "refunded", -25);
    exchange(bill, credit_note(bill, "2025-03-01", "exchange", 0), "2025-03-01", "collected", 35);
    // 03-02: reopened, a cash supplier payment and a cash purchase. 03-03: closed without
    // movement. 03-04: an expense on the carried opening. 03-05: nothing.
    close("2025-03-02", "reopened", 1700);
    insert("INSERT INTO supplier_payments (uuid, supplier_id, business_date, amount_paisa, payment_type_id, "
           "created_at, updated_at) VALUES (?1, ?2, '2025-03-02', 300, " +
               cash + ", ?3, ?3)",
           uuid(), supplier, now_text());
    insert("INSERT INTO purchase_orders (uuid, po_no, warehouse_id, status, order_date, received_date, paid_paisa, "
           "created_at, updated_at) VALUES (?1, 'PO-1', 1, 'received', '2025-03-02', '2025-03-02', 120, ?2, ?2)",
           uuid(), now_text());
    close("2025-03-03", "closed", 2000);
    expense("expenses", misc, "2025-03-04", 15);

    // The rows as the cash summary gives them, one day at a time.
    auto per_day = [&](const repo::ReportFilter& f) {
        auto conn = state->lock_db();
        Lines rows;
        const auto days = reports::filter_days(f);
        // The result is used without a check, so the filters passed in must hold a valid range of
        // days.
        for (const auto& day : *days) {
            // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
            // be used in a lambda that returns rows.
            auto s = ledger::summarize(*conn, day);
            EXPECT_TRUE(s) << s.error().display();
            // Only a row with status closed counts, so a reopened day comes out as not closed.
            // After the query's result is unwrapped an optional remains, empty when no such row
            // exists.
            auto counted = conn->query_int(
                "SELECT counted_cash_paisa FROM day_closes WHERE business_date = ?1 AND status = 'closed'", day);
            auto difference = conn->query_int(
                "SELECT difference_paisa FROM day_closes WHERE business_date = ?1 AND status = 'closed'", day);
            // The opening is left out of this test on purpose of the rule: 02-28 has an opening of
            // 900 and nothing else, and gets no row. A close always keeps its day, even with a
            // counted amount of 0, since the check is for presence and not for value.
            if (!*counted && s->cashInPaisa == 0 && s->cashOutPaisa == 0) continue;
            auto text = [](const std::optional<std::int64_t>& v) { return v ? std::to_string(*v) : std::string(); };
            // The order of these cells must match the report's columns, as the two sides are
            // compared as plain text.
            rows.push_back({day, std::to_string(s->openingPaisa), std::to_string(s->cashInPaisa),
                            std::to_string(s->cashOutPaisa), std::to_string(s->expectedPaisa), text(*counted),
                            text(*difference)});
        }
        return rows;
    };
    // The shorter ranges test the edges: the one from 03-02 must find its opening of 1500 in the
    // close of 02-27, before the range. The day with an opening alone and the day with nothing
    // must both give no rows.
    for (const auto& f : {period("2025-02-25", "2025-03-05"), period("2025-03-02", "2025-03-04"),
                          period("2025-02-28", "2025-02-28"), period("2025-03-05", "2025-03-05")}) {
        SCOPED_TRACE(f.dateFrom + ".." + f.dateTo);
        EXPECT_EQ(shown_rows(run(ReportId::cash, f)), per_day(f));
    }
    // The figures themselves, so that both sides cannot be wrong alike.
    EXPECT_EQ(shown_rows(run(ReportId::cash, period("2025-02-25", "2025-03-05"))),
              (Lines{{"2025-02-26", "1000", "540", "0", "1540", "", ""},
                     {"2025-02-27", "1000", "230", "70", "1160", "1500", "-1"},
                     {"2025-03-01", "800", "105", "222", "683", "", ""},
                     {"2025-03-02", "1500", "0", "420", "1080", "", ""},
                     {"2025-03-03", "1500", "0", "0", "1500", "2000", "2"},
                     {"2025-03-04", "2000", "0", "15", "1985", "", ""}}));
}

TEST_F(MoneyReports, profit_and_loss_makes_one_row_per_calendar_month_touched) {
    auto bill = invoice("2025-01-20", 10000);
    // 1.5 units at a stored unit cost of 333: 499.5 -> 500, where truncation would give 499.
    insert("INSERT INTO invoice_items (uuid, invoice_id, line_no, kind, description, qty_milli, line_total_paisa, "
           "cost_paisa) VALUES (?1, ?2, 1, 'product', 'Oil', 1500, 10000, 333)",
           uuid(), bill);
    // January is touched from the 15th on, so its row must leave this bill out although it falls
    // in the same month.
    invoice("2025-01-10", 99999);  // before the range
    auto misc = expense_category("Misc");
    expense("expenses", misc, "2025-02-14", 2000);
    expense("revenues", expense_category("Scrap", "income"), "2025-03-10", 700);
    expense("revenues", misc, "2025-03-11", 5000);  // after the range

    auto report = run(ReportId::profit_loss, period("2025-01-15", "2025-03-10"));
    // Cells are month, sales, cost, gross, other income, expenses, net and margin in hundredths of
    // a percent: 9500 of 10000 is 95%, shown as 9500. February and March have no sales to divide
    // by, so their margin is 0.
    EXPECT_EQ(shown_rows(report), (Lines{{"2025-01", "10000", "500", "9500", "0", "0", "9500", "9500"},
                                         {"2025-02", "0", "0", "0", "0", "2000", "-2000", "0"},
                                         {"2025-03", "0", "0", "0", "700", "0", "700", "0"}}));
    // Net is 9500 + 700 - 2000 = 8200, the sum of the three months. The margin is a ratio and gets
    // no total.
    EXPECT_EQ(shown(report.totals),
              (std::vector<std::string>{"3", "10000", "500", "9500", "700", "2000", "8200", "-"}));

    // December is the edge case for stepping through months, since the next one falls in another
    // year. It also has no entries here, yet must give its one row.
    auto december = run(ReportId::profit_loss, period("2025-12-01", "2025-12-31"));
    EXPECT_EQ(shown_rows(december).size(), 1u);
    EXPECT_EQ(december.rows[0][0].text, "2025-12");
}

TEST_F(MoneyReports, profit_and_loss_margin_truncates_toward_zero) {
    // The bill has no lines, so sales come from its total and the cost is 0.
    invoice("2025-03-05", 200000);
    expense("expenses", expense_category("Rent"), "2025-03-06", 215001);
    auto report = run(ReportId::profit_loss, period());
    // Must stop the test on a wrong count, because the next lines index the first row.
    ASSERT_EQ(report.rows.size(), 1u);
    EXPECT_EQ(report.rows[0][6].value, -15001);
    // -15001 * 10000 / 200000 is -750.05, which truncates to -750; rounding down would give -751.
    EXPECT_EQ(report.rows[0][7].value, -750);  // -7.5005%
}

}  // namespace
}  // namespace tdm::testing
