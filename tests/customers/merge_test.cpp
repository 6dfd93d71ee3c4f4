// Merging duplicate customers: the selection, the order of merging, moved rows, loyalty points,
// summed balances and visit dates, the audit entry, and nothing kept when any part fails.
#include <gtest/gtest.h>

#include <set>

#include "customers/customer_shop.h"
#include "db/repo/customers/customers.h"

namespace tdm::testing {
namespace {

// Fixture for running merge_customers on a small set of customers. The helpers build the request
// and write loyalty and visit data straight into the tables; the tests then compare the command's
// reply with the rows, the audit log and the error it gives.
class MergeCustomers : public CustomerShop {
protected:
    // The default reason is long enough to pass the reason check, which comes first, so a test
    // that leaves it out reaches the selection and lookup checks.
    Json merge_input(std::int64_t keep, const Json& merge_ids, const std::string& reason = "duplicate entry") {
        return {{"input", {{"keepId", keep}, {"mergeIds", merge_ids}, {"reason", reason}}}};
    }
    // Writes the balance and one 'earn' transaction of the same size, so the balance equals the
    // sum of the transactions from the start. The loyalty test relies on this when it compares
    // both after a merge. Returns the id of the account, not of the transaction.
    std::int64_t add_loyalty_account(std::int64_t customer_id, const std::string& card, std::int64_t points) {
        auto account = insert("INSERT INTO loyalty_accounts (uuid, customer_id, card_no, points_balance, created_at, "
                              "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?5)",
                              uuid(), customer_id, card, points, now_text());
        insert("INSERT INTO loyalty_transactions (account_id, kind, points, at) VALUES (?1, 'earn', ?2, ?3)", account,
               points, now_text());
        return account;
    }
    // An empty optional is stored as NULL, meaning no visit on record; both dates are overwritten
    // on every call.
    void set_visits(std::int64_t id, std::optional<std::string> first, std::optional<std::string> last) {
        insert("UPDATE customers SET first_visit_date = ?2, last_visit_date = ?3 WHERE id = ?1", id, first, last);
    }
};

TEST_F(MergeCustomers, the_selection_is_checked_after_the_reason) {
    auto keep = add_customer("Ali");
    // Both the reason and the selection are bad here, and the reason is the one reported.
    EXPECT_EQ(error_key("merge_customers", merge_input(keep, Json::array(), "ab")), "errors.reasonRequired");
    EXPECT_EQ(error_key("merge_customers", merge_input(keep, Json::array())), "errors.mergeSelection");
    auto other = add_customer("Ali R");
    // The kept customer may not be among the duplicates: merging it into itself is refused as a
    // bad selection, even though the other id is fine.
    EXPECT_EQ(error_key("merge_customers", merge_input(keep, {other, keep})), "errors.mergeSelection");
    EXPECT_EQ(error_code("merge_customers", merge_input(999, {other})), "not_found");
    // The role is changed last because every later command in this test would be refused for a
    // manager.
    sign_in_as(Role::manager);
    EXPECT_EQ(error_key("merge_customers", merge_input(keep, {other})), "errors.forbidden");
}

TEST_F(MergeCustomers, duplicates_merge_once_each_in_ascending_order) {
    auto keep = add_customer("Ali Raza", {{"phone", "03001234567"}});
    auto three = add_customer("Ali 3", {{"phone", "03003333333"}});
    auto five = add_customer("Ali 5");
    set_balance(keep, 1000);
    set_balance(three, 500);
    set_balance(five, -200);
    // The ids come out of order and with five given twice, and the reason has spaces around it.
    // The checks below expect each duplicate to be merged once and the reason to be stored
    // trimmed.
    auto kept = ok("merge_customers", merge_input(keep, {five, five, three}, "  same person  "));
    EXPECT_EQ(kept["id"], keep);
    // 1000 + 500 - 200 = 1300; taking the repeated five twice would give 1100.
    EXPECT_EQ(kept["balancePaisa"], 1300);
    EXPECT_EQ(kept["data"]["name"], "Ali Raza");
    for (auto merged : {three, five}) {
        // The duplicate's balance moves rather than being copied, so it is left at zero and the
        // total over all customers does not change.
        EXPECT_EQ(number("SELECT balance_paisa FROM customers WHERE id = ?1", merged), 0);
        EXPECT_EQ(number("SELECT merged_into_id FROM customers WHERE id = ?1", merged), keep);
        EXPECT_EQ(text("SELECT delete_reason FROM customers WHERE id = ?1", merged), "same person");
        EXPECT_EQ(error_code("get_customer", {{"id", merged}}), "not_found");
    }
    auto before = parse_json_strict(*text("SELECT before_json FROM audit_log WHERE action = 'merge'")).value;
    ASSERT_TRUE(before);
    // The audit entry holds the balances from before the merge, 500 and -200, though the rows now
    // say 0. The list is in ascending id order whatever order was typed, and a customer without a
    // phone has an empty text there.
    Json merged_list{{{"balancePaisa", 500}, {"id", three}, {"name", "Ali 3"}, {"phone", "03003333333"}},
                     {{"balancePaisa", -200}, {"id", five}, {"name", "Ali 5"}, {"phone", ""}}};
    EXPECT_EQ((*before)["merged"], merged_list);
    EXPECT_EQ((*before)["kept"]["name"], "Ali Raza");
    // This compares the stored JSON as text, so key order and spacing matter as well as the
    // values.
    EXPECT_EQ(text("SELECT after_json FROM audit_log WHERE action = 'merge'"), R"({"balancePaisa":1300,"vehicles":0})");
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'merge' AND reason = 'same person' "
                    "AND entity = 'customer'"),
              1);
    // A merged customer can be neither merged again nor kept.
    auto fresh = add_customer("Ali 9");
    EXPECT_EQ(error_code("merge_customers", merge_input(fresh, {three})), "not_found");
    EXPECT_EQ(error_code("merge_customers", merge_input(three, {fresh})), "not_found");
}

// One duplicate gets a row in each table keyed by customer, including deleted and finished ones,
// and after the merge none may still carry its id.
TEST_F(MergeCustomers, every_row_of_a_duplicate_moves_whatever_its_state) {
    set_module("vehicles", true);
    auto keep = add_customer("Ali");
    auto dup = add_customer("Ali Dup");
    add_vehicle(dup, "DUP-1");
    auto sold = add_vehicle(dup, "DUP-2");
    // Deleting leaves the vehicle's row in the table, so it still has to change owner.
    ok("delete_vehicle", {{"id", sold}, {"reason", "sold"}});
    auto invoice = add_invoice(dup, 400);
    auto deleted_invoice = add_invoice(dup, 100);
    delete_row("invoices", deleted_invoice);
    add_credit_note(dup, invoice, "account", 50);
    add_customer_payment(dup, "receipt", 20);
    add_opening_balance(dup, 70);
    // The coupon's id is kept because the redemption below refers to both the coupon and the
    // invoice.
    auto coupon = insert("INSERT INTO coupons (uuid, code, code_key, customer_id, discount_kind, discount_value, "
                         "created_at, updated_at) VALUES (?1, 'VIP', 'VIP', ?2, 'amount', 100, ?3, ?3)",
                         uuid(), dup, now_text());
    insert("INSERT INTO coupon_redemptions (coupon_id, invoice_id, customer_id, discount_paisa, created_at) "
           "VALUES (?1, ?2, ?3, 100, ?4)",
           coupon, invoice, dup, now_text());
    insert("INSERT INTO reminder_schedule (uuid, kind, customer_id, due_date, source_key, created_at, updated_at) "
           "VALUES (?1, 'due', ?2, '2026-11-01', 'due:1', ?3, ?3)",
           uuid(), dup, now_text());
    insert("INSERT INTO job_cards (uuid, job_no, customer_id, business_date, status, created_at, updated_at) "
           "VALUES (?1, 'JC-1', ?2, '2026-10-09', 'delivered', ?3, ?3)",
           uuid(), dup, now_text());

    auto kept = ok("merge_customers", merge_input(keep, {dup}));
    // The reply lists only the live vehicle, while the table count further down finds both.
    EXPECT_EQ(kept["vehicles"].size(), 1u);
    for (const char* table : {"vehicles", "invoices", "returns", "customer_payments", "customer_opening_balances",
                              "coupons", "coupon_redemptions", "reminder_schedule", "job_cards"}) {
        // A table name cannot be bound as a parameter, so it is joined into the SQL text; the
        // names come from the fixed list above.
        EXPECT_EQ(count("SELECT COUNT(*) FROM " + std::string(table) + " WHERE customer_id = " + std::to_string(dup)),
                  0)
            << table;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM vehicles WHERE customer_id = " + std::to_string(keep)), 2);
    // Two invoices are expected because the deleted one is counted as well.
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices WHERE customer_id = " + std::to_string(keep)), 2);
}

TEST_F(MergeCustomers, every_table_that_points_at_customers_is_moved) {
    // Read from the schema itself, so that a table added later cannot be left behind by a merge.
    std::set<std::string> pointing;
    {
        // The inner block ends the statement first and then gives the connection back, before the
        // comparison starts.
        auto conn = state->lock_db();
        auto stmt = conn->prepare("SELECT m.name, f.\"from\" FROM sqlite_master m, pragma_foreign_key_list(m.name) f "
                                  "WHERE m.type = 'table' AND f.\"table\" = 'customers'");
        ASSERT_TRUE(stmt);
        while (*stmt->step()) pointing.insert(stmt->get_text(0) + "." + stmt->get_text(1));
    }
    // These two columns are not in the general list: merged_into_id is the mark a merge leaves on
    // the duplicate, and loyalty accounts may have to be joined instead of just given a new
    // customer.
    std::set<std::string> handled = {"customers.merged_into_id", "loyalty_accounts.customer_id"};
    for (auto table : repo::customer_keyed_tables()) handled.insert(std::string(table) + ".customer_id");
    // The sets must be equal, so the test fails both for a new table missing from the list and for
    // a listed table whose customer_id has no foreign key to customers.
    EXPECT_EQ(pointing, handled);
}

// The kept customer starts without an account. The lower id is merged first, so account 3 moves
// over with its id and card number, and account 5 then finds an account to join: 40 + 25 = 65
// points. Its transactions move to account 3 and its own row is removed.
TEST_F(MergeCustomers, loyalty_accounts_move_whole_or_join_the_kept_one) {
    auto keep = add_customer("Ali");
    auto three = add_customer("Ali 3");
    auto five = add_customer("Ali 5");
    auto account3 = add_loyalty_account(three, "CARD-3", 40);
    auto account5 = add_loyalty_account(five, "CARD-5", 25);
    ok("merge_customers", merge_input(keep, {three, five}));
    EXPECT_EQ(number("SELECT customer_id FROM loyalty_accounts WHERE id = ?1", account3), keep);
    EXPECT_EQ(text("SELECT card_no FROM loyalty_accounts WHERE id = ?1", account3), "CARD-3");
    EXPECT_EQ(number("SELECT points_balance FROM loyalty_accounts WHERE id = ?1", account3), 65);
    EXPECT_EQ(count("SELECT COUNT(*) FROM loyalty_accounts WHERE id = " + std::to_string(account5)), 0);
    EXPECT_EQ(count("SELECT SUM(points) FROM loyalty_transactions WHERE account_id = " + std::to_string(account3)), 65);

    // A kept account with a duplicate that has none: the loyalty tables are untouched.
    auto other = add_customer("Ali 7");
    auto stamp = text("SELECT updated_at FROM loyalty_accounts WHERE id = ?1", account3);
    // The clock is moved on so that any rewrite of the account would show as a changed updated_at.
    set_clock("2026-10-09T08:20:00.000Z");
    ok("merge_customers", merge_input(keep, {other}));
    EXPECT_EQ(text("SELECT updated_at FROM loyalty_accounts WHERE id = ?1", account3), stamp);
    EXPECT_EQ(number("SELECT points_balance FROM loyalty_accounts WHERE id = ?1", account3), 65);
}

// A missing date never wins over a real one. The kept customer has no last visit and takes
// 2025-06-30 from the duplicate, its first visit gives way to the earlier 2024-11-20, and the
// blank duplicate changes neither.
TEST_F(MergeCustomers, visit_dates_take_the_earliest_first_and_latest_last) {
    auto keep = add_customer("Ali");
    auto dup = add_customer("Ali Dup");
    auto blank = add_customer("Ali Blank");
    set_visits(keep, "2025-03-01", std::nullopt);
    set_visits(dup, "2024-11-20", "2025-06-30");
    auto kept = ok("merge_customers", merge_input(keep, {dup, blank}));
    EXPECT_EQ(kept["firstVisitDate"], "2024-11-20");
    EXPECT_EQ(kept["lastVisitDate"], "2025-06-30");

    // With no dates on either side the result stays null instead of becoming an empty text.
    auto a = add_customer("Never 1");
    auto b = add_customer("Never 2");
    auto none = ok("merge_customers", merge_input(a, {b}));
    EXPECT_TRUE(none["firstVisitDate"].is_null());
    EXPECT_TRUE(none["lastVisitDate"].is_null());
}

TEST_F(MergeCustomers, one_missing_duplicate_undoes_the_whole_merge) {
    auto keep = add_customer("Ali");
    auto three = add_customer("Ali 3");
    auto gone = add_customer("Ali Gone");
    // This customer is created after three and so has the higher id. The merge handles three first
    // and only then fails, which leaves real changes to undo.
    ok("delete_customer", {{"id", gone}, {"reason", "duplicate"}});
    set_balance(three, 500);
    auto invoice = add_invoice(three, 500);
    add_loyalty_account(three, "CARD-3", 10);
    // Counted after the setup, since deleting the customer may write an audit entry of its own.
    auto audits = count("SELECT COUNT(*) FROM audit_log");
    EXPECT_EQ(error_code("merge_customers", merge_input(keep, {three, gone})), "not_found");
    EXPECT_EQ(number("SELECT customer_id FROM invoices WHERE id = ?1", invoice), three);
    // No WHERE is needed: the table holds just the one account added above.
    EXPECT_EQ(number("SELECT customer_id FROM loyalty_accounts"), three);
    EXPECT_EQ(number("SELECT balance_paisa FROM customers WHERE id = ?1", three), 500);
    EXPECT_EQ(number("SELECT balance_paisa FROM customers WHERE id = ?1", keep), 0);
    EXPECT_TRUE(ok("get_customer", {{"id", three}}).is_object());
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log"), audits);
}

// An inactive walk-in may be kept and a company merged into it. The kept customer's own kind, flag
// and city stay as they were.
TEST_F(MergeCustomers, kind_and_active_flag_are_not_looked_at) {
    auto walkin = add_customer("Walk-in", {{"kind", "walkin"}, {"isActive", false}, {"city", "Lahore"}});
    auto company = add_customer("Gulberg Motors", {{"kind", "company"}});
    auto kept = ok("merge_customers", merge_input(walkin, {company}));
    EXPECT_EQ(kept["data"]["kind"], "walkin");
    EXPECT_EQ(kept["data"]["isActive"], false);
    EXPECT_EQ(kept["data"]["city"], "Lahore");
}

}  // namespace
}  // namespace tdm::testing
