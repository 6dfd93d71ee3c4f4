// A shop for the customer-account tests: customers saved through the commands, and the money
// rows of the other subsystems (sales, credit notes, exchanges, payments taken at the counter)
// written straight in with the dates and times each test needs.
#pragma once

#include <optional>
#include <string>

#include "customers/customer_shop.h"
#include "services/customers/customer_balance.h"

namespace tdm::testing {

// Gives the account tests short ways to write money rows and to read balances back. Sales,
// payments and openings are inserted directly, so no command checks them and the stored customer
// balance stays as it was. A test that needs that column calls store_balance after its last row;
// one that leaves it stale can tell whether a command reads the column or the rows. Amounts are in
// paisa, and a positive balance is owed by the customer.
class AccountsShop : public CustomerShop {
protected:
    // A sale to the customer on `date`: `credit_paisa` of `total_paisa` left on the account.
    std::int64_t sale(std::optional<std::int64_t> customer_id, const std::string& date, std::int64_t credit_paisa,
                      std::int64_t total_paisa = 0, const std::optional<std::string>& promised = std::nullopt,
                      const std::string& created_at = "2026-10-09T08:15:00.000Z") {
        // COALESCE makes the first number 1 in an empty table, so the first sale of a test is
        // INV-1. Deleted invoices still count towards the maximum.
        auto seq = number("SELECT COALESCE(MAX(seq), 0) + 1 FROM invoices").value_or(1);
        // The business date and the creation time are separate, so a sale can be dated months back
        // while created today. A customer of nullopt stores a sale without an account.
        return insert("INSERT INTO invoices (uuid, invoice_no, seq, business_date, customer_id, warehouse_id, "
                      "credit_paisa, total_paisa, promissory_date, created_at, updated_at) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, (SELECT MIN(id) FROM warehouses), ?6, ?7, ?8, ?9, ?9)",
                      uuid(), "INV-" + std::to_string(seq), seq, date, customer_id, credit_paisa, total_paisa, promised,
                      created_at);
    }
    // A customer payment row as any writer would leave it.
    std::int64_t payment(std::int64_t customer_id, const std::string& date, const std::string& kind,
                         std::int64_t amount_paisa, const std::optional<std::string>& type_code = std::nullopt,
                         const std::string& reference = "", const std::string& note = "",
                         std::optional<std::int64_t> invoice_id = std::nullopt,
                         const std::string& created_at = "2026-10-09T08:15:00.000Z") {
        // With no type code, or an unknown one, the inner SELECT finds nothing and the type is
        // stored as NULL. The amount is stored with the sign given: receipts and refunds are
        // passed as positive, and the kind decides which way they move the balance.
        return insert("INSERT INTO customer_payments (uuid, customer_id, business_date, kind, amount_paisa, "
                      "payment_type_id, reference, note, invoice_id, created_at, updated_at, created_by) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, (SELECT id FROM payment_types WHERE code = ?6), ?7, ?8, ?9, ?10, "
                      "?10, ?11)",
                      uuid(), customer_id, date, kind, amount_paisa, type_code, reference, note, invoice_id, created_at,
                      admin);
    }
    // A positive amount is a debt brought forward, a negative one an advance.
    std::int64_t opening(std::int64_t customer_id, const std::string& date, std::int64_t amount_paisa,
                         const std::string& note = "") {
        return insert("INSERT INTO customer_opening_balances (uuid, customer_id, amount_paisa, as_of_date, note, "
                      "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6)",
                      uuid(), customer_id, amount_paisa, date, note, now_text());
    }
    // Only the date matters to the tests, so the cash figures are zero. A test that goes on
    // afterwards has to delete the row itself.
    void close_day(const std::string& date) {
        insert("INSERT INTO day_closes (uuid, business_date, expected_cash_paisa, counted_cash_paisa, "
               "difference_paisa, summary_json, closed_at) VALUES (?1, ?2, 0, 0, 0, '{}', ?3)",
               uuid(), date, now_text());
    }
    // Gives -1 for a code that does not exist, and finds switched-off types too.
    std::int64_t payment_type(const std::string& code) {
        return number("SELECT id FROM payment_types WHERE code = ?1", code).value_or(-1);
    }
    // Brings the stored balance to the live one, as every writer does.
    void store_balance(std::int64_t customer_id) {
        // The connection stays locked until the function returns, so the update and its commit run
        // on the same connection with nothing in between.
        auto conn = state->lock_db();
        auto tx = db::WriteTx::begin(*conn);
        // ASSERT leaves the function at once, as tx must not be used if the transaction did not
        // begin; this only works in a function returning void.
        ASSERT_TRUE(tx);
        auto r = balance::update_customer_balance(*conn, customer_id, now_text());
        EXPECT_TRUE(r) << r.error().display();
        EXPECT_TRUE(tx->commit());
    }
    std::int64_t stored_balance(std::int64_t customer_id) {
        // The odd fallback cannot be mistaken for a real zero balance when the customer is not
        // found.
        return number("SELECT balance_paisa FROM customers WHERE id = ?1", customer_id).value_or(-999999);
    }
    std::int64_t live_balance(std::int64_t customer_id) {
        auto conn = state->lock_db();
        auto r = balance::customer_balance(*conn, customer_id);
        EXPECT_TRUE(r) << r.error().display();
        // A failed read is already reported above; the fallback avoids taking a value from a
        // result that has none.
        return r ? *r : -999999;
    }

    Json account(std::int64_t customer_id) { return ok("customer_account", {{"customerId", customer_id}}); }
    // Starts from a plain valid input without a payment type. Entries in `changes` replace or add
    // keys, and a null is kept as an explicit null, which differs from leaving the key out.
    static Json payment_input(std::int64_t customer_id, std::int64_t amount_paisa,
                              const Json& changes = Json::object()) {
        Json input{{"customerId", customer_id}, {"amountPaisa", amount_paisa}, {"reference", ""}, {"note", ""}};
        for (const auto& [key, value] : changes.items()) input[key] = value;
        return input;
    }
};

}  // namespace tdm::testing
