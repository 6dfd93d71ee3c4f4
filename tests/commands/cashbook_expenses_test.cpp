// Expenses and other income: their categories, the order of a save's checks, edits and deletes
// with their reasons and audit, new recurring expenses making their copies at once, and the list
// with its totals over every matching row.
#include <gtest/gtest.h>

#include "commands/cashbook_shop.h"
#include "core/entry_bounds.h"

namespace tdm::testing {
namespace {

// The helpers build complete, valid arguments, so that each test states only what it changes and a
// refusal can be traced to that change.
class Expenses : public CashShop {
protected:
    // An unknown name gives -1 instead of stopping the test, so a misspelt category shows up later
    // as a refused save. The lookup ignores the kind, so it is clear only while one category bears
    // the name.
    std::int64_t category(const std::string& name) {
        return number("SELECT id FROM expense_categories WHERE name = ?1", name).value_or(-1);
    }
    // The changes are laid over the defaults key by key and win even over the amount passed in, as
    // in the first refused case of the save test, where 100 becomes 0. With no businessDate or
    // paymentTypeId the command fills in today and cash.
    Json money(std::int64_t category_id, std::int64_t amount_paisa, const Json& changes = Json::object()) {
        Json input{{"categoryId", category_id},
                   {"amountPaisa", amount_paisa},
                   {"reference", ""},
                   {"description", ""},
                   {"recurring", "none"}};
        for (const auto& [key, value] : changes.items()) input[key] = value;
        return input;
    }
    // A null id creates a row and needs no reason; with an id the same command edits that row, and
    // then a reason is required.
    Json save(const std::string& kind, const Json& input, const Json& id = nullptr, const std::string& reason = "") {
        return {{"kind", kind}, {"id", id}, {"input", input}, {"reason", reason}};
    }
    Json saving_category(const Json& id, const std::string& kind, const std::string& name, bool active = true) {
        return {{"id", id}, {"kind", kind}, {"name", name}, {"isActive", active}};
    }
    // The filter starts with an empty search text, which matches every row; changes add to it or
    // replace it.
    Json page(const std::string& kind, const Json& changes = Json::object()) {
        Json filter{{"q", ""}};
        for (const auto& [key, value] : changes.items()) filter[key] = value;
        return ok("list_money", {{"kind", kind}, {"filter", filter}});
    }
};

TEST_F(Expenses, category_names_are_unique_within_a_kind_regardless_of_ascii_case) {
    // Read before the cases run, because one of them adds an expense category with the same name
    // and a lookup by name would then have two rows to choose from.
    auto scrap = category("Scrap sale");
    // The order of the rows matters, as later ones meet names saved by earlier ones. "ÇAY" folds
    // to "Çay", which is already there although switched off, while "çay" starts with a different
    // letter that is not folded and so is free. The income category's id is not found when sent as
    // an expense.
    const struct {
        Json args;
        const char* key;  // nullptr: saved
    } cases[] = {
        {saving_category(nullptr, "expense", std::string(61, 'a')), "errors.nameRequired"},
        {saving_category(nullptr, "expense", "   "), "errors.nameRequired"},
        {saving_category(nullptr, "expense", "rENT"), "errors.categoryTaken"},
        {saving_category(scrap, "expense", "Scrap sale"), "errors.notFound"},
        {saving_category(nullptr, "expense", " " + std::string(60, 'a') + " "), nullptr},
        {saving_category(nullptr, "expense", "Scrap sale"), nullptr},  // an income name is free for expenses
        {saving_category(nullptr, "expense", "Çay", false), nullptr},
        {saving_category(nullptr, "expense", "çay"), nullptr},                 // only A-Z fold
        {saving_category(nullptr, "expense", "ÇAY"), "errors.categoryTaken"},  // held by an inactive one
        {saving_category(scrap, "revenue", "Scrap sale", false), nullptr},     // its own name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.dump());
        if (c.key) {
            EXPECT_EQ(error_key("save_money_category", c.args), c.key);
        } else {
            ok("save_money_category", c.args);
        }
    }
    // Finding the name by exactly 60 letters shows that the surrounding spaces were trimmed before
    // it was stored, as well as before its length was checked.
    EXPECT_EQ(count("SELECT COUNT(*) FROM expense_categories WHERE name = '" + std::string(60, 'a') + "'"), 1);
    // The command takes "revenue", but the category is stored and audited with the kind "income".
    EXPECT_EQ(last_audit(),
              "save expense_category " + std::to_string(scrap) + " {\"kind\":\"income\",\"name\":\"Scrap sale\"} -");

    // Income categories for "revenue": active first, the switched-off one last though it sorts first.
    auto income = ok("money_categories", {{"kind", "revenue"}});
    // Still two: the "Scrap sale" saved above as an expense category does not leak into the income
    // list.
    ASSERT_EQ(income.size(), 2u);
    EXPECT_EQ(income[0]["name"], "Other income");
    EXPECT_EQ(income[1]["name"], "Scrap sale");
    EXPECT_EQ(income[1]["kind"], "income");
    EXPECT_FALSE(income[1]["isActive"].get<bool>());
}

TEST_F(Expenses, a_save_is_checked_in_order_and_the_first_failure_decides) {
    auto rent = category("Rent");
    auto scrap = category("Scrap sale");
    auto off = category("Tea and meals");
    exec("UPDATE expense_categories SET is_active = 0 WHERE id = " + std::to_string(off));
    auto store_credit = payment_type("store_credit");
    auto bilal = add_staff("Bilal");
    // Closes the day that one case below tries to write into; the other cases use open, future or
    // impossible dates.
    close_day("2026-10-01");
    // Several rows carry two faults, and the error that comes back shows which check runs first.
    // The date comes before the amount, the amount before the category, the category before the
    // payment type, and the closed day before the length of the texts. For example, the first row
    // has tomorrow's date and an amount of 0 and answers with the date.
    const struct {
        const char* kind;
        Json input;
        const char* key;
    } cases[] = {
        {"expense", money(rent, 100, {{"businessDate", "2026-10-10"}, {"amountPaisa", 0}}), "errors.dateInFuture"},
        {"expense", money(rent, 100, {{"businessDate", "2026-02-30"}}), "errors.dateFormat"},
        {"expense", money(scrap, 0), "errors.paymentAmount"},
        {"expense", money(rent, -1), "errors.paymentAmount"},
        {"expense", money(scrap, 100, {{"paymentTypeId", store_credit}}), "errors.categoryGone"},
        {"revenue", money(rent, 100), "errors.categoryGone"},
        {"expense", money(off, 100), "errors.categoryGone"},
        {"expense", money(rent, 100, {{"paymentTypeId", store_credit}}), "errors.paymentType"},
        {"expense", money(rent, 100, {{"paymentTypeId", 987654}}), "errors.paymentType"},
        {"expense", money(rent, 100, {{"staffId", 987654}}), "errors.staffGone"},
        {"revenue", money(scrap, 100, {{"staffId", bilal}}), "errors.staffGone"},
        {"revenue", money(scrap, 100, {{"recurring", "monthly"}}), "errors.recurring"},
        {"expense", money(rent, 100, {{"businessDate", "2026-10-01"}, {"reference", std::string(61, 'r')}}),
         "errors.dayClosed"},
        {"expense", money(rent, 100, {{"reference", std::string(61, 'r')}}), "errors.tooLong"},
        {"expense", money(rent, 100, {{"description", std::string(301, 'd')}}), "errors.tooLong"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.dump());
        EXPECT_EQ(error_key("save_money", save(c.kind, c.input)), c.key);
    }
    // Neither count can be negative, so a sum of 0 means that no refused save left a row in either
    // table.
    EXPECT_EQ(count("SELECT COUNT(*) FROM expenses") + count("SELECT COUNT(*) FROM revenues"), 0);

    // Null or empty date is today; no payment type is cash; texts are trimmed.
    auto row =
        ok("save_money",
           save("expense",
                money(rent, 1,
                      {{"businessDate", ""}, {"staffId", bilal}, {"reference", " " + std::string(60, 'r') + " "}})));
    // The empty date was resolved before saving, and the audit line below carries the resolved
    // date too.
    EXPECT_EQ(row["businessDate"], kToday);
    EXPECT_EQ(row["paymentType"], "Cash");
    EXPECT_EQ(row["category"], "Rent");
    EXPECT_EQ(row["staff"], "Bilal");
    // The reference was sent with 62 characters and is accepted, since only the 60 left after
    // trimming count towards the limit.
    EXPECT_EQ(row["reference"], std::string(60, 'r'));
    EXPECT_FALSE(row["createdBy"].is_null());
    EXPECT_EQ(last_audit(), "create expenses " + std::to_string(row["id"].get<std::int64_t>()) +
                                " {\"amountPaisa\":1,\"date\":\"2026-10-09\"} -");
    auto income = ok("save_money", save("revenue", money(scrap, 500, {{"businessDate", kToday}})));
    EXPECT_TRUE(income["staffId"].is_null());
    EXPECT_EQ(income["recurring"], "none");
    // The income was saved without a payment type and so counts as cash, which is why all 500
    // reach the day's drawer.
    EXPECT_EQ(line(cash_day()["summary"], "revenue")["amountPaisa"], 500);
}

// Each entry of money is bounded so that no sum of entries can pass what 64 bits hold: an amount
// past the bound is refused with nothing written, and entries at the bound add up wherever they
// are summed. Legend: the command, its arguments.
TEST_F(Expenses, entries_past_the_bound_are_refused_and_entries_at_it_add_up_everywhere) {
    const std::int64_t bound = money::kLargestEntryPaisa;
    // This is 2 to the power of 62. One such amount fits in a signed 64-bit integer, but two add
    // up to 2 to the power of 63, one more than it can hold.
    const std::int64_t huge = std::int64_t{1} << 62;
    const auto asad = add_customer("Asad");
    const auto scrap = category("Scrap sale");
    const auto rent = category("Rent");
    // An adjustment may have either sign, so the bound has to hold in both directions; the cases
    // below include one step past it on the negative side.
    auto adjust = [&](std::int64_t amount) {
        return Json{{"input", {{"customerId", asad}, {"amountPaisa", amount}, {"reason", "counted again"}}}};
    };
    const struct {
        const char* command;
        Json args;
    } refused[] = {
        {"save_money", save("revenue", money(scrap, huge))},
        {"save_money", save("expense", money(rent, bound + 1))},
        {"receive_payment", {{"input", payment_input(asad, huge)}}},
        {"adjust_balance", adjust(huge)},
        {"adjust_balance", adjust(-bound - 1)},
        {"add_opening_balance",
         {{"input", {{"customerId", asad}, {"amountPaisa", huge}, {"asOfDate", kToday}, {"note", ""}}}}},
    };
    for (const auto& c : refused) EXPECT_EQ(error_key(c.command, c.args), "errors.amountTooLarge") << c.args.dump();
    // Adds the rows of four tables in one query, so 0 shows that none of them kept anything from a
    // refused command.
    EXPECT_EQ(count("SELECT (SELECT COUNT(*) FROM expenses) + (SELECT COUNT(*) FROM revenues) + "
                    "(SELECT COUNT(*) FROM customer_payments) + (SELECT COUNT(*) FROM customer_opening_balances)"),
              0);

    // Three entries of each sort, so that the totals below go well past the bound for a single
    // entry.
    for (int i = 0; i < 3; ++i) {
        ok("save_money", save("revenue", money(scrap, bound)));
        ok("save_money", save("expense", money(rent, bound)));
        ok("receive_payment", {{"input", payment_input(asad, bound)}});
        ok("adjust_balance", adjust(-bound));
    }
    EXPECT_EQ(line(cash_day()["summary"], "revenue")["amountPaisa"], 3 * bound);
    // Each round lowers the balance twice by the bound, once through the payment and once through
    // the negative adjustment, which makes -6 times the bound after three rounds.
    EXPECT_EQ(account(asad)["balancePaisa"], -6 * bound);
    ok("dashboard");
    const Json today{{"dateFrom", kToday}, {"dateTo", kToday}};
    // No totals are compared from here on; what counts is that each command that sums these
    // entries still answers.
    for (const char* id : {"cash", "profit_loss", "revenue", "expenses", "receivables", "daily"}) {
        ok("run_report", {{"id", id}, {"filter", today}});
    }
    ok("report_summary", {{"filter", today}});
    // Comes last because closing today would make any further save dated today fail with
    // errors.dayClosed.
    ok("close_day", close_input(0));
}

TEST_F(Expenses, a_new_recurring_expense_makes_its_copies_due_up_to_today_at_once) {
    // Closed before the expense is saved, since the copies are made during the save and
    // September's must already find its day closed.
    close_day("2026-09-01");
    auto row =
        ok("save_money",
           save("expense", money(category("Rent"), 5000, {{"businessDate", "2026-08-15"}, {"recurring", "monthly"}})));
    EXPECT_EQ(row["recurring"], "monthly");
    EXPECT_FALSE(row["fromRecurring"].get<bool>());
    auto list = page("expense");
    // Monthly copies fall on the first of the month, not on the parent's 15th, so 1 September and
    // 1 October are due by today.
    ASSERT_EQ(list["total"], 2);  // the parent and October's copy; September's day is closed
    EXPECT_EQ(list["rows"][0]["businessDate"], "2026-10-01");
    EXPECT_TRUE(list["rows"][0]["fromRecurring"].get<bool>());
    // A copy does not recur itself; if it took over "monthly", it would start a series of its own
    // beside the parent's.
    EXPECT_EQ(list["rows"][0]["recurring"], "none");
}

TEST_F(Expenses, edits_and_deletes_need_their_permission_a_reason_and_open_days) {
    auto rent = category("Rent");
    // Kept as Json because it is passed on unchanged as the id in the commands below.
    auto id = ok("save_money", save("expense", money(rent, 300, {{"businessDate", kYesterday}})))["id"];
    auto cashier = sign_in_as(Role::cashier);
    EXPECT_EQ(error_code("save_money", save("expense", money(rent, 400), id, "typo fix")), "forbidden");
    // Editing hangs on a permission of the user and not on the role alone: the same cashier who
    // was just refused now gets as far as the check of the reason.
    exec("UPDATE user_permissions SET can_edit_expense = 1 WHERE user_id = " + std::to_string(cashier));
    EXPECT_EQ(error_key("save_money", save("expense", money(rent, 400), id, "  ")), "errors.reasonRequired");
    auto edited =
        ok("save_money", save("expense", money(rent, 400, {{"businessDate", kYesterday}, {"recurring", "weekly"}}), id,
                              " typo fix "));
    EXPECT_EQ(edited["amountPaisa"], 400);
    // In SQL, joining anything with NULL gives NULL, so this text exists only if the audit row has
    // a before, an after and a reason.
    auto audit =
        text("SELECT before_json || ' ' || after_json || ' ' || reason FROM audit_log ORDER BY id DESC LIMIT 1");
    // The old amount of 300 can only come from the before part and the new 400 only from the after
    // part, so the two searches together show both sides were recorded.
    EXPECT_NE(audit->find("\"amountPaisa\":300,\"businessDate\""), std::string::npos) << *audit;
    EXPECT_NE(audit->find("\"amountPaisa\":400,"), std::string::npos) << *audit;
    // The nine characters are the joining space and the eight of "typo fix". An untrimmed reason
    // would end in a space and fail here.
    EXPECT_EQ(audit->substr(audit->size() - 9), " typo fix");

    // A copy never takes a recurrence.
    auto parent = money_row("expenses", "2026-09-01", 50);
    // Turns the edited expense into a copy by hand. It accepted "weekly" a moment ago, so the
    // "none" below comes from its having a parent.
    exec("UPDATE expenses SET parent_id = " + std::to_string(parent) + " WHERE id = " + std::to_string(id.get<int>()));
    edited = ok("save_money",
                save("expense", money(rent, 400, {{"businessDate", kYesterday}, {"recurring", "weekly"}}), id, "copy"));
    EXPECT_EQ(edited["recurring"], "none");
    EXPECT_TRUE(edited["fromRecurring"].get<bool>());

    // Neither into nor out of a closed day.
    close_day("2026-09-01");
    EXPECT_EQ(error_key("save_money", save("expense", money(rent, 1, {{"businessDate", "2026-09-01"}}), id, "move")),
              "errors.dayClosed");
    // With no date given the target is today, which is open; the refusal comes from the closed day
    // the parent row already lies in.
    EXPECT_EQ(error_key("save_money", save("expense", money(rent, 1), parent, "move")), "errors.dayClosed");

    // The cashier is still signed in, and being allowed to edit does not include deleting.
    EXPECT_EQ(error_code("delete_money", {{"kind", "expense"}, {"id", id}, {"reason", "duplicate"}}), "forbidden");
    sign_in_as(Role::admin);
    // The id belongs to an expense. The kind chooses where to look, so under "revenue" nothing is
    // found and the expense stays for the next line to delete.
    EXPECT_EQ(error_code("delete_money", {{"kind", "revenue"}, {"id", id}, {"reason", "duplicate"}}), "not_found");
    EXPECT_TRUE(ok("delete_money", {{"kind", "expense"}, {"id", id}, {"reason", "duplicate"}}).is_null());
    EXPECT_EQ(error_code("delete_money", {{"kind", "expense"}, {"id", id}, {"reason", "duplicate"}}), "not_found");
    // A deleted row is gone for edits as well, even for an admin with a valid reason.
    EXPECT_EQ(error_code("save_money", save("expense", money(rent, 1), id, "again")), "not_found");
}

TEST_F(Expenses, the_list_counts_and_sums_every_matching_row_whatever_the_page) {
    auto rent = category("Rent");
    auto tea = category("Tea and meals");
    // 600 rows over 60 days, 10 a day, amounts 1..600.
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
         "INSERT INTO expenses (uuid, business_date, category_id, amount_paisa, payment_type_id, description, "
         "created_at, updated_at) SELECT 'U' || i, date('2026-10-09', '-' || ((i - 1) / 10) || ' days'), " +
         std::to_string(rent) +
         ", i, (SELECT id FROM payment_types WHERE code = 'cash'), "
         "CASE WHEN i = 7 THEN '50% off_tyres' WHEN i = 8 THEN '50 off tyres' ELSE '' END, "
         "'2026-10-09T08:00:00.000Z', '2026-10-09T08:00:00.000Z' FROM n");
    auto tea_row = money_row("expenses", kToday, 1000);
    exec("UPDATE expenses SET category_id = " + std::to_string(tea) + " WHERE id = " + std::to_string(tea_row));
    // Adds a row of 99999 and deletes it at once; if deleted rows were counted, both the total and
    // the sum would be off.
    delete_row("expenses", money_row("expenses", kToday, 99999));

    auto all = page("expense");
    EXPECT_EQ(all["total"], 601);
    // The amounts 1 to 600 add up to 180300, and the tea row brings the sum to 181300.
    EXPECT_EQ(all["amountPaisa"], 600 * 601 / 2 + 1000);
    // No limit was given, so this is the default page of 100, while the total and the sum above
    // cover all 601 rows.
    ASSERT_EQ(all["rows"].size(), 100u);
    EXPECT_EQ(all["rows"][0]["id"], tea_row);  // newest date first, then highest id
    // Both rows are from today, so their dates are equal and the id alone decides the order.
    EXPECT_GT(all["rows"][1]["id"], all["rows"][2]["id"]);

    // A limit is held between 1 and 500, and a negative offset counts as 0. Today alone has rows 1
    // to 10, which add up to 55, plus the tea row. "50%" and "f_t" must match as written: read as
    // wildcards, each would also find row 8, giving two rows and 15 instead of one row and 7.
    const struct {
        Json filter;
        std::size_t rows;
        std::int64_t total;
        std::int64_t amount;
    } cases[] = {
        {{{"limit", 0}}, 1, 601, 600 * 601 / 2 + 1000},
        {{{"limit", -5}}, 1, 601, 600 * 601 / 2 + 1000},
        {{{"limit", 1000}}, 500, 601, 600 * 601 / 2 + 1000},
        {{{"limit", 100}, {"offset", 600}}, 1, 601, 600 * 601 / 2 + 1000},
        {{{"offset", -3}, {"limit", 1}}, 1, 601, 600 * 601 / 2 + 1000},
        {{{"dateFrom", kToday}, {"dateTo", kToday}}, 11, 11, 55 + 1000},
        {{{"dateFrom", kToday}, {"dateTo", kYesterday}}, 0, 0, 0},
        {{{"dateFrom", ""}, {"dateTo", nullptr}, {"categoryId", tea}}, 1, 1, 1000},
        {{{"q", " tyres "}}, 2, 2, 15},
        {{{"q", "50%"}}, 1, 1, 7},
        {{{"q", "f_t"}}, 1, 1, 7},
        {{{"q", "TEA AND"}}, 1, 1, 1000},  // the category name, any ASCII case
        {{{"q", "nothing"}}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter.dump());
        auto p = page("expense", c.filter);
        EXPECT_EQ(p["rows"].size(), c.rows);
        EXPECT_EQ(p["total"], c.total);
        EXPECT_EQ(p["amountPaisa"], c.amount);
    }
    // The counts in the table would be the same for any single row; this shows that the negative
    // offset really starts at the first one.
    EXPECT_EQ(page("expense", {{"offset", -3}, {"limit", 1}})["rows"][0]["id"], tea_row);
    EXPECT_EQ(error_key("list_money", {{"kind", "expense"}, {"filter", {{"q", ""}, {"dateFrom", "2026-1-1"}}}}),
              "errors.dateFormat");
    EXPECT_EQ(page("revenue")["total"], 0);
}

TEST_F(Expenses, listing_expenses_makes_the_copies_due_today_and_revenues_never_do) {
    auto parent = money_row("expenses", kYesterday, 200);
    // The interval is set directly in the table, so no save has made copies yet and only the lists
    // below can do it.
    exec("UPDATE expenses SET recurring_interval = 'daily' WHERE id = " + std::to_string(parent));
    // With the clock needing an admin's confirmation the list still answers, without copies.
    later("2026-10-09T07:00:00.000Z");
    EXPECT_EQ(page("expense")["total"], 1);
    later("2026-10-09T08:30:00.000Z");
    EXPECT_EQ(page("revenue")["total"], 0);
    // Counted in the table because listing the expenses would itself make the copy. For the same
    // reason the revenue list has to be asked first.
    EXPECT_EQ(count("SELECT COUNT(*) FROM expenses"), 1);
    auto list = page("expense");
    // Yesterday's parent and the one daily copy due today.
    EXPECT_EQ(list["total"], 2);
    EXPECT_EQ(list["rows"][0]["businessDate"], kToday);
}

}  // namespace
}  // namespace tdm::testing
