// A shop fixture for the customer, vehicle, supplier and staff tests: verbs that save through
// the commands, and verbs that put money rows straight into the database.
#pragma once

#include <optional>
#include <string>

#include "support/shop_fixture.h"
#include "util/ulid.h"

namespace tdm::testing {

// Gives the tests a signed-in admin and short verbs for setting up a shop. Customers and vehicles
// go through the real commands, so they are checked and rewritten like any user's input, while
// staff and money rows are inserted with plain SQL and skip those checks. Money verbs therefore
// leave the customer's stored balance column alone: a test either computes the live balance from
// the rows or sets the column with set_balance(). The add verbs that return an id do so for later
// rows to point at.
class CustomerShop : public ShopFixture {
protected:
    void SetUp() override {
        ShopFixture::SetUp();
        admin = sign_in_as(Role::admin);
    }

    // Runs a query for a single integer. A failed query marks the test as failed and gives
    // nullopt, as an SQL NULL does. It takes the connection itself, so a caller that holds one
    // gives it back first.
    template <typename... Args>
    std::optional<std::int64_t> number(std::string_view sql, const Args&... args) {
        auto conn = state->lock_db();
        auto r = conn->query_int(sql, args...);
        EXPECT_TRUE(r) << r.error().display();
        return r ? *r : std::nullopt;
    }

    void set_country(const std::string& code) {
        // insert() serves for updates here too; the settings are the single row with id 1.
        insert("UPDATE shop_settings SET country_code = ?1 WHERE id = 1", code);
    }

    // A CustomerData with every required key; `changes` overrides single keys.
    static Json customer(const std::string& name, const Json& changes = Json::object()) {
        // The save command refuses input that lacks a required key such as notes, so every text
        // starts as an empty string instead of being left out.
        Json data{{"kind", "individual"},
                  {"name", name},
                  {"companyName", ""},
                  {"phone", ""},
                  {"phone2", ""},
                  {"email", ""},
                  {"address", ""},
                  {"area", ""},
                  {"city", ""},
                  {"cnic", ""},
                  {"ntn", ""},
                  {"gstNumber", ""},
                  {"salesPersonId", nullptr},
                  {"discountKind", "none"},
                  {"maxDiscountValue", 0},
                  {"creditLimitPaisa", nullptr},
                  {"notes", ""},
                  {"isActive", true}};
        // A key that is not in the base object is added, not ignored.
        for (const auto& [key, value] : changes.items()) data[key] = value;
        return data;
    }
    std::int64_t add_customer(const std::string& name, const Json& changes = Json::object()) {
        auto saved = ok("save_customer", {{"id", nullptr}, {"input", customer(name, changes)}});
        // Gives 0 when the answer has no id, which tests can check with a plain greater-than.
        return saved.value("id", std::int64_t{0});
    }

    static Json vehicle(std::int64_t customer_id, const std::string& reg_no, const Json& changes = Json::object()) {
        Json data{{"customerId", customer_id},
                  {"regNo", reg_no},
                  {"vehicleType", "car"},
                  {"make", ""},
                  {"model", ""},
                  {"modelYear", nullptr},
                  {"color", ""},
                  {"lastOdometerKm", nullptr},
                  {"intervalKm", nullptr},
                  {"notes", ""},
                  {"isActive", true}};
        for (const auto& [key, value] : changes.items()) data[key] = value;
        return data;
    }
    // The id of the newest vehicle in the owner's answer.
    std::int64_t add_vehicle(std::int64_t customer_id, const std::string& reg_no) {
        auto owner = ok("save_vehicle", {{"id", nullptr}, {"input", vehicle(customer_id, reg_no)}});
        // The command answers with the owner, not the vehicle, so this relies on the new vehicle
        // being the last in the list.
        return owner["vehicles"].back().value("id", std::int64_t{0});
    }

    std::int64_t add_staff(const std::string& name, bool active = true) {
        // Written directly, so an inactive member can be made in one step. Both timestamps share
        // the parameter ?4.
        return insert("INSERT INTO staff (uuid, name, role, is_active, created_at, updated_at) "
                      "VALUES (?1, ?2, 'sales_person', ?3, ?4, ?4)",
                      uuid(), name, active, now_text());
    }

    // Money rows of the other subsystems, written directly.
    std::int64_t add_invoice(std::optional<std::int64_t> customer_id, std::int64_t credit_paisa) {
        // Takes the highest number plus one, or 1 in an empty table, so the first invoice is
        // INV-1. Deleted rows are only marked and still count, so a number is not handed out
        // twice.
        auto seq = number("SELECT COALESCE(MAX(seq), 0) + 1 FROM invoices").value_or(1);
        // credit_paisa is the unpaid part of the sale, not its total. The warehouse is the one
        // with the lowest id.
        return insert("INSERT INTO invoices (uuid, invoice_no, seq, business_date, customer_id, warehouse_id, "
                      "credit_paisa, created_at, updated_at) "
                      "VALUES (?1, ?2, ?3, '2026-10-09', ?4, (SELECT MIN(id) FROM warehouses), ?5, ?6, ?6)",
                      uuid(), "INV-" + std::to_string(seq), seq, customer_id, credit_paisa, now_text());
    }
    void add_invoice_payment(std::int64_t invoice_id, const std::string& type_code, std::int64_t amount_paisa) {
        // The payment type is looked up by its code, and a code that does not exist would give
        // NULL. The invoice's credit_paisa is not changed by the payment.
        insert("INSERT INTO invoice_payments (uuid, invoice_id, payment_type_id, amount_paisa, created_at) "
               "VALUES (?1, ?2, (SELECT id FROM payment_types WHERE code = ?3), ?4, ?5)",
               uuid(), invoice_id, type_code, amount_paisa, now_text());
    }
    std::int64_t add_opening_balance(std::int64_t customer_id, std::int64_t amount_paisa) {
        // A positive amount is an old debt, a negative one an advance.
        return insert("INSERT INTO customer_opening_balances (uuid, customer_id, amount_paisa, as_of_date, "
                      "created_at, updated_at) VALUES (?1, ?2, ?3, '2026-10-01', ?4, ?4)",
                      uuid(), customer_id, amount_paisa, now_text());
    }
    std::int64_t add_customer_payment(std::int64_t customer_id, const std::string& kind, std::int64_t amount_paisa) {
        // The amount is stored as given: receipts and refunds are passed as positive numbers, and
        // only adjustments carry a sign.
        return insert("INSERT INTO customer_payments (uuid, customer_id, business_date, kind, amount_paisa, "
                      "created_at, updated_at) VALUES (?1, ?2, '2026-10-09', ?3, ?4, ?5, ?5)",
                      uuid(), customer_id, kind, amount_paisa, now_text());
    }
    std::int64_t add_credit_note(std::int64_t customer_id, std::int64_t invoice_id, const std::string& method,
                                 std::int64_t total_paisa) {
        // Credit notes count separately from invoices and start at CN-1.
        auto seq = number("SELECT COALESCE(MAX(seq), 0) + 1 FROM returns").value_or(1);
        return insert("INSERT INTO returns (uuid, return_no, seq, invoice_id, customer_id, business_date, "
                      "refund_method, total_paisa, created_at, updated_at) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, '2026-10-09', ?6, ?7, ?8, ?8)",
                      uuid(), "CN-" + std::to_string(seq), seq, invoice_id, customer_id, method, total_paisa,
                      now_text());
    }
    void add_exchange(std::int64_t return_id, std::int64_t invoice_id, const std::string& settlement,
                      std::int64_t difference_paisa) {
        // A negative difference is in the customer's favour. The credit note has to be added
        // first, since the exchange points at it and stops counting when it is deleted.
        insert("INSERT INTO exchanges (uuid, original_invoice_id, return_id, difference_paisa, settlement, "
               "business_date, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, '2026-10-09', ?6, ?6)",
               uuid(), invoice_id, return_id, difference_paisa, settlement, now_text());
    }
    // Marks the row as deleted and leaves it in the table, so a test can see whether a query skips
    // such rows.
    void delete_row(const std::string& table, std::int64_t id) {
        // Test-only: the table name comes from the tests' own literals.
        exec("UPDATE " + table + " SET deleted_at = '" + now_text() + "' WHERE id = " + std::to_string(id));
    }
    void set_balance(std::int64_t customer_id, std::int64_t balance_paisa) {
        // Changes the stored column only. update_customer_balance() would replace the figure with
        // the sum of the money rows.
        insert("UPDATE customers SET balance_paisa = ?2 WHERE id = ?1", customer_id, balance_paisa);
    }

    std::int64_t admin = 0;
};

}  // namespace tdm::testing
