// Sales targets: who the year lists, what each sales person achieved month by month (sales less
// credit notes, each in its own month), saving the twelve months, and the refusals.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "services/invoice/invoice_shop.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

using Months = std::vector<std::int64_t>;

// Twelve months with the given (month, amount) pairs set and 0 elsewhere.
Months months(std::initializer_list<std::pair<int, std::int64_t>> set) {
    Months m(12, 0);
    // Months are given as 1 to 12 and stored from index 0, so {3, 130000} lands at index 2. If a
    // month is given twice the last amount wins. A month outside 1 to 12 would write past the
    // vector, as nothing checks it.
    for (const auto& [month, amount] : set) m[static_cast<std::size_t>(month - 1)] = amount;
    return m;
}

// Staff, sales and credit notes are written straight into the tables, while targets are saved and
// read through the commands under test. Most checks go through achieved or listed, which ask for
// the year's list afresh on each call.
class SalesTargets : public ShopFixture {
protected:
    void SetUp() override {
        // The base class has to build the shop before anyone can sign in or a module can be
        // switched. The tests then start as an admin with the module on, because saving needs
        // both.
        ShopFixture::SetUp();
        admin = sign_in_as(Role::admin);
        set_module("targets", true);
    }

    // The defaults give a person who is listed without any target; a test changes the role or the
    // active flag to take that away.
    std::int64_t add_staff(const std::string& name, const std::string& role = "sales_person", bool active = true) {
        return insert("INSERT INTO staff (uuid, name, role, is_active, created_at, updated_at) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, ?5)",
                      uuid(), name, role, active, now_text());
    }
    // An invoice written straight into the tables with its staff; answers its id.
    std::int64_t sale(const std::string& date, std::int64_t total, const std::vector<std::int64_t>& sellers,
                      const std::vector<std::int64_t>& service_men = {}) {
        // Counts on from the highest number in this test's table, giving 1 when it is empty.
        const auto seq = number("SELECT COALESCE(MAX(seq), 0) + 1 FROM invoices");
        const auto id = insert("INSERT INTO invoices (uuid, invoice_no, seq, business_date, warehouse_id, total_paisa, "
                               "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, "
                               "(SELECT id FROM warehouses WHERE is_default = 1), ?5, ?6, ?6)",
                               uuid(), "T-" + std::to_string(seq), seq, date, total, now_text());
        // Each seller gets a link to the same invoice and no share is stored, so splitting or not
        // splitting the total is left to the command.
        for (auto s : sellers) {
            insert("INSERT INTO invoice_staff (invoice_id, staff_id, role) VALUES (?1, ?2, 'sales_person')", id, s);
        }
        for (auto s : service_men) {
            insert("INSERT INTO invoice_staff (invoice_id, staff_id, role) VALUES (?1, ?2, 'service_man')", id, s);
        }
        return id;
    }
    // The note names no staff; its sellers can only be found through the invoice. Its date is its
    // own and may fall in a later month than the sale. The amount is not checked against the
    // invoice.
    std::int64_t credit_note(std::int64_t invoice, const std::string& date, std::int64_t total) {
        const auto seq = number("SELECT COALESCE(MAX(seq), 0) + 1 FROM returns");
        return insert("INSERT INTO returns (uuid, return_no, seq, invoice_id, business_date, refund_method, "
                      "total_paisa, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, 'cash', ?6, ?7, ?7)",
                      uuid(), "CN-" + std::to_string(seq), seq, invoice, date, total, now_text());
    }
    // The row stays in the table with its links intact, so a query that ignores deleted_at would
    // still count it.
    void mark_deleted(const std::string& table, std::int64_t id) {
        // Test-only: the table names come from the tests' own literals.
        exec("UPDATE " + table + " SET deleted_at = '2026-10-09T08:00:00.000Z' WHERE id = " + std::to_string(id));
    }

    Json list(int year) { return ok("sales_targets", {{"year", year}}); }
    // The listed staff ids of a year, in list order.
    std::vector<std::int64_t> listed(int year) {
        std::vector<std::int64_t> ids;
        for (const auto& row : list(year)) ids.push_back(row["staffId"].get<std::int64_t>());
        return ids;
    }
    Json row_of(const Json& rows, std::int64_t staff) {
        for (const auto& row : rows) {
            if (row["staffId"] == staff) return row;
        }
        // Marks the test as failed but does not stop it; the empty object is there because a value
        // must be returned.
        ADD_FAILURE() << "staff " << staff << " not listed";
        return Json::object();
    }
    Months achieved(int year, std::int64_t staff) { return row_of(list(year), staff)["achievedPaisa"].get<Months>(); }
    // Takes the targets as plain Json and leaves the call to the test, so a refusal test can send
    // the same arguments through error_key.
    static Json save_args(std::int64_t staff, int year, const Json& targets) {
        return {{"staffId", staff}, {"year", year}, {"targetsPaisa", targets}};
    }
    Json save(std::int64_t staff, int year, const Months& targets) {
        return ok("save_sales_targets", save_args(staff, year, targets));
    }
    // A snapshot to compare before and after refused calls. The sum catches an amount changed in
    // an existing row, which the row count alone would miss, and the last count catches an audit
    // entry without a write.
    std::vector<std::int64_t> writes() {
        return {count("SELECT COUNT(*) FROM sales_targets"),
                count("SELECT COALESCE(SUM(target_paisa), 0) FROM sales_targets"),
                count("SELECT COUNT(*) FROM audit_log")};
    }

    std::int64_t admin = 0;
};

TEST_F(SalesTargets, achieved_is_sales_less_credit_notes_each_in_its_own_month) {
    const auto asif = add_staff("Asif");
    const auto bilal = add_staff("Bilal");
    const auto march = sale("2025-03-10", 100000, {asif});
    sale("2025-03-31", 30000, {asif, bilal});   // two sellers: counts in full for each
    credit_note(march, "2025-04-02", 20000);    // lowers April, leaves March
    sale("2025-05-05", 7000, {bilal}, {asif});  // Asif only the service man
    // The id from sale goes straight into the deletion, so this 50000 must be missing from March.
    mark_deleted("invoices", sale("2025-03-15", 50000, {asif}));
    mark_deleted("returns", credit_note(march, "2025-03-20", 5000));
    const auto deleted_sale = sale("2025-06-01", 9000, {asif});
    credit_note(deleted_sale, "2025-06-02", 4000);
    mark_deleted("invoices", deleted_sale);  // its live credit note still counts
    // The next four sales stand on both sides of the two year boundaries; the middle two belong to
    // 2025.
    sale("2024-12-31", 1000, {asif});
    sale("2025-01-01", 2000, {asif});
    sale("2025-12-31", 3000, {asif});
    sale("2026-01-01", 4000, {asif});

    // March is 100000 + 30000; the deleted sale and the deleted note leave it alone. April and
    // June hold only credit notes and go below zero, so the figure is not cut off at 0. May is 0
    // for Asif because a service man earns nothing towards a target.
    EXPECT_EQ(achieved(2025, asif), months({{1, 2000}, {3, 130000}, {4, -20000}, {6, -4000}, {12, 3000}}));
    EXPECT_EQ(achieved(2025, bilal), months({{3, 30000}, {5, 7000}}));
    EXPECT_EQ(achieved(2024, asif), months({{12, 1000}}));
}

// The century years test the full leap rule: 2000 has a 29 February, 2100 does not.
TEST_F(SalesTargets, february_ends_on_its_last_day_in_leap_and_common_years) {
    const auto asif = add_staff("Asif");
    // Legend: the day of a sale, the year listed, the month it must count in.
    struct Case {
        const char* day;
        int year;
        int month;
    } cases[] = {{"2024-02-29", 2024, 2}, {"2024-03-01", 2024, 3}, {"2025-02-28", 2025, 2},
                 {"2025-03-01", 2025, 3}, {"2100-02-28", 2100, 2}, {"2000-02-29", 2000, 2}};
    // Each sale is ten times the one before, so an amount counted in a wrong month or twice shows
    // in the digits.
    std::int64_t amount = 1;
    for (const auto& c : cases) {
        sale(c.day, amount, {asif});
        EXPECT_EQ(achieved(c.year, asif)[static_cast<std::size_t>(c.month - 1)], amount) << c.day;
        amount *= 10;
    }
    // Comparing the whole year also shows that 29 February is not counted again in March, which
    // the single-month checks could miss.
    EXPECT_EQ(achieved(2024, asif), months({{2, 1}, {3, 10}}));
}

// An active sales person is listed without a target. An inactive one, or a mechanic, needs a
// target in that very year. A deleted person is left out even with one.
TEST_F(SalesTargets, the_year_lists_active_sales_people_and_anyone_with_a_target_in_it) {
    const auto zain = add_staff("Zain");
    const auto bilal_lower = add_staff("bilal");
    add_staff("Idle", "sales_person", false);
    const auto idle_with_target = add_staff("Idle target", "sales_person", false);
    add_staff("Mechanic", "mechanic");
    const auto mechanic_with_target = add_staff("Mechanic target", "mechanic");
    const auto gone = add_staff("Gone");
    const auto idle_last_year = add_staff("Idle last year", "sales_person", false);
    save(idle_with_target, 2025, months({{5, 1000}}));
    save(mechanic_with_target, 2025, months({{1, 1000}}));
    save(gone, 2025, months({{1, 1000}}));
    save(idle_last_year, 2024, months({{1, 1000}}));
    // Deleted only after the target is saved, because saving for deleted staff is refused.
    mark_deleted("staff", gone);

    // Plain text order: capitals before small letters.
    EXPECT_EQ(listed(2025), (std::vector<std::int64_t>{idle_with_target, mechanic_with_target, zain, bilal_lower}));
    // The targets saved for 2025 do not bring their owners into 2024.
    EXPECT_EQ(listed(2024), (std::vector<std::int64_t>{idle_last_year, zain, bilal_lower}));

    const auto row = row_of(list(2025), idle_with_target);
    // Compares the entire row, so a field added to the answer fails here too.
    EXPECT_EQ(row, (Json{{"staffId", idle_with_target},
                         {"staff", "Idle target"},
                         {"targetsPaisa", months({{5, 1000}})},
                         {"achievedPaisa", months({})}}));
}

TEST_F(SalesTargets, saving_sets_every_month_keeps_a_row_identity_and_zero_removes_the_month) {
    const auto mechanic = add_staff("Mechanic", "mechanic");
    // Twelve different amounts, so two swapped months would show. The mechanic appears in the list
    // only because of these targets.
    const auto answer = save(mechanic, 2025, {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200});
    EXPECT_EQ(answer, list(2025));
    EXPECT_EQ(row_of(answer, mechanic)["targetsPaisa"],
              Json({100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200}));
    // Integer division gives the quarter: month 3 is 2 / 3 + 1 = 1, month 4 is 3 / 3 + 1 = 2,
    // month 12 is 11 / 3 + 1 = 4.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sales_targets WHERE quarter = (month - 1) / 3 + 1 AND year = 2025"), 12);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT quarter) FROM sales_targets"), 4);
    // The month alone finds the row, since this test has one person and one year.
    const auto first_uuid = text("SELECT uuid FROM sales_targets WHERE month = 2");

    // Moves the clock a minute so that created_at and updated_at can differ after the second save.
    advance_ms(60'000);
    // A save replaces the whole year: February goes from 200 to 250 and the other eleven rows
    // disappear. December's explicit 0 is the same as leaving it out of the helper's list.
    save(mechanic, 2025, months({{2, 250}, {12, 0}}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM sales_targets"), 1);
    // The same uuid and creation time show that the row was updated in place, not deleted and
    // inserted again.
    EXPECT_EQ(text("SELECT uuid FROM sales_targets WHERE month = 2"), first_uuid);
    EXPECT_EQ(text("SELECT created_at FROM sales_targets WHERE month = 2"), std::string(kStartInstant));
    EXPECT_EQ(text("SELECT updated_at FROM sales_targets WHERE month = 2"), now_text());
    EXPECT_EQ(number("SELECT target_paisa FROM sales_targets WHERE month = 2"), 250);

    // Twelve zeros remove every month and still audit; a mechanic without targets leaves the list.
    EXPECT_EQ(save(mechanic, 2025, months({})), Json::array());
    EXPECT_EQ(count("SELECT COUNT(*) FROM sales_targets"), 0);
    // One entry per save, not per month: the full year, February alone, and the twelve zeros.
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'targets' AND entity = 'staff'"), 3);
    // The comparison is on exact text, so key order and spacing count. All twelve zeros are
    // recorded although no target row is left.
    EXPECT_EQ(text("SELECT after_json FROM audit_log WHERE action = 'targets' ORDER BY id DESC LIMIT 1"),
              std::string(R"({"targets":[0,0,0,0,0,0,0,0,0,0,0,0],"year":2025})"));
    EXPECT_EQ(text("SELECT entity_id FROM audit_log WHERE action = 'targets' ORDER BY id DESC LIMIT 1"),
              std::to_string(mechanic));
}

TEST_F(SalesTargets, bad_targets_years_and_staff_are_refused_and_write_nothing) {
    const auto asif = add_staff("Asif");
    const auto gone = add_staff("Gone");
    mark_deleted("staff", gone);
    // Built by hand because months() always gives twelve entries.
    Json eleven = Json::array();
    for (int i = 0; i < 11; ++i) eleven.push_back(0);
    Json thirteen = eleven;
    thirteen.push_back(0);
    thirteen.push_back(0);
    // One paisa above the highest target, which is accepted further down.
    const Json too_big = months({{7, 100'000'000'001}});
    const Json negative = months({{1, -1}});
    // Valid targets for the cases where only the year or the staff is wrong.
    const Json fine = months({{1, 100}});
    // Legend: name, staff, year, targets, expected key.
    struct Case {
        const char* name;
        std::int64_t staff;
        int year;
        Json targets;
        const char* key;
    } cases[] = {
        {"eleven months", asif, 2025, eleven, "errors.target"},
        {"thirteen months", asif, 2025, thirteen, "errors.target"},
        {"above the most", asif, 2025, too_big, "errors.target"},
        {"negative", asif, 2025, negative, "errors.target"},
        {"year 1999", asif, 1999, fine, "errors.target"},
        {"year 2101", asif, 2101, fine, "errors.target"},
        {"deleted staff", gone, 2025, fine, "errors.staffGone"},
        {"unknown staff", 9999, 2025, fine, "errors.staffGone"},
        {"bad targets before unknown staff", 9999, 2025, negative, "errors.target"},
    };
    // Taken once, before all the cases, so a write by any one of them shows in the comparison
    // after the loop.
    const auto before = writes();
    for (const auto& c : cases) {
        EXPECT_EQ(error_key("save_sales_targets", save_args(c.staff, c.year, c.targets)), c.key) << c.name;
    }
    EXPECT_EQ(writes(), before);

    // The edges themselves are taken.
    save(asif, 2000, months({{1, 0}, {2, 100'000'000'000}}));
    save(asif, 2100, months({{1, 1}}));
    // Three months were sent with a value, but January 2000 was 0 and leaves no row; February 2000
    // and January 2100 remain.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sales_targets"), 2);
}

TEST_F(SalesTargets, module_clock_and_role_gates) {
    const auto asif = add_staff("Asif");
    // These arguments would be accepted with every gate open, so each refusal below comes from the
    // gate being tested.
    const auto args = save_args(asif, 2025, months({{1, 100}}));
    const auto before = writes();

    set_module("targets", false);
    // The module switch blocks reading as well as saving.
    EXPECT_EQ(error_code("sales_targets", {{"year", 2025}}), "module_off");
    EXPECT_EQ(error_code("save_sales_targets", args), "module_off");
    set_module("targets", true);

    // Makes the shop appear to have been used at a later time than the test clock shows, which
    // must stop a save.
    exec("INSERT OR REPLACE INTO app_meta (key, value) VALUES ('last_seen_utc', '2027-06-01T00:00:00.000Z')");
    EXPECT_EQ(error_code("save_sales_targets", args), "clock");
    // Removed again so the role checks that follow do not meet the clock refusal.
    exec("DELETE FROM app_meta WHERE key = 'last_seen_utc'");

    sign_in_as(Role::manager);
    EXPECT_EQ(error_code("save_sales_targets", args), "forbidden");
    // A manager may read what he may not save; the one row is Asif, listed without a target.
    EXPECT_EQ(list(2025).size(), 1u);
    sign_out();
    EXPECT_EQ(error_code("sales_targets", {{"year", 2025}}), "not_authenticated");
    // The snapshot includes the audit log, so neither the refusals nor the sign-ins and module
    // switches in between may add an entry.
    EXPECT_EQ(writes(), before);
}

// The achieved figure over what the counter really writes: a sale with its sales person, a
// credit note against it, and a deleted sale.
class SalesTargetsFromSales : public InvoiceShop {};

TEST_F(SalesTargetsFromSales, counter_sales_credit_notes_and_deletions_move_the_month) {
    // This fixture does not share the SetUp of SalesTargets, so the module has to be switched on
    // here.
    set_module("targets", true);
    // The insert leaves out is_active; the person must still be listed, so the column's default
    // has to mean active.
    const auto seller = sql("INSERT INTO staff (uuid, name, role, created_at, updated_at) "
                            "VALUES (?1, 'Asif', 'sales_person', ?2, ?2)",
                            uuid(), now_text());
    const auto item = add_item("Filter", 10000);
    // Quantities are in thousandths: 10000 is ten units, enough for the four sold below.
    stock_in(item, 10000);
    // Sells through the real save command, so the sales person's link to the invoice is written by
    // the code the counter uses.
    auto sold = [&](std::int64_t qty_milli) {
        return save(draft({line(item, qty_milli)}, {{"salesPersonId", seller}}))["invoice"]["id"].get<std::int64_t>();
    };
    const auto kept = sold(3000);
    const auto removed = sold(1000);
    // The return command refers to an invoice line, not just the invoice. This sale has one line,
    // so the query finds exactly one.
    const auto item_id = number("SELECT id FROM invoice_items WHERE invoice_id = ?1", kept);
    ok("create_return",
       {{"input",
         {{"invoiceId", kept},
          {"lines", Json::array({{{"invoiceItemId", item_id}, {"qtyMilli", 1000}, {"restock", true}}})},
          {"refundMethod", "cash"},
          {"reason", "customer changed mind"}}}});
    // Deleted through the command, so the test covers the mark that a real deletion leaves and not
    // one set by hand.
    ok("delete_invoice", {{"id", removed}, {"reason", "typed twice"}});

    const auto rows = ok("sales_targets", {{"year", 2026}});
    ASSERT_EQ(rows.size(), 1u);
    // Three units at 10000 less one returned gives 20000. The deleted sale of 10000 adds nothing.
    // Both the sale and the note fall in October, where the fixture's clock stands.
    EXPECT_EQ(rows[0]["achievedPaisa"], Json(months({{10, 30000 - 10000}})));
}

}  // namespace
}  // namespace tdm::testing
