// A shop fixture with verbs that put customers, vehicles, products, invoices and module switches
// straight into the database, for the retail, loyalty and reminder tests.
#pragma once

#include <optional>
#include <string>

#include "support/shop_fixture.h"
#include "util/ulid.h"

namespace tdm::testing {

// The rows bypass the commands, so a test can set up states directly, without a command's checks
// or side effects. Both timestamps are always kStartInstant, even after a test has moved the
// clock. Each helper answers the id of its main row, which the next helper takes as its link:
// customer, then vehicle or invoice, then line.
class RetailShop : public ShopFixture {
protected:
    std::int64_t add_customer(const std::string& name, std::optional<std::string> last_visit = std::nullopt,
                              std::int64_t balance_paisa = 0) {
        return insert("INSERT INTO customers (uuid, name, last_visit_date, balance_paisa, created_at, updated_at) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, ?5)",
                      uuid(), name, last_visit, balance_paisa, std::string(kStartInstant));
    }

    std::int64_t add_category(const std::string& name) {
        return insert("INSERT INTO categories (uuid, name, created_at, updated_at) VALUES (?1, ?2, ?3, ?3)", uuid(),
                      name, std::string(kStartInstant));
    }

    std::int64_t add_vehicle(std::int64_t customer, std::optional<std::string> last_visit,
                             std::optional<std::string> expected_visit = std::nullopt,
                             std::optional<std::int64_t> next_due_km = std::nullopt,
                             std::optional<std::int64_t> daily_km = std::nullopt) {
        // The counter lives as long as the process and is not reset between tests. Plates
        // therefore never repeat, but a test must not expect a particular number. The third
        // vehicle gets reg_no LEA-3 and vehicle_key LEA3, the same plate without the dash.
        static int plate = 0;
        ++plate;
        return insert("INSERT INTO vehicles (uuid, customer_id, reg_no, vehicle_key, last_visit_date, "
                      "expected_visit_date, next_due_km, daily_km, created_at, updated_at) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?9)",
                      uuid(), customer, "LEA-" + std::to_string(plate), "LEA" + std::to_string(plate), last_visit,
                      expected_visit, next_due_km, daily_km, std::string(kStartInstant));
    }

    std::int64_t add_product(const std::string& name, bool tyre = false) {
        auto id = insert("INSERT INTO products (uuid, name, created_at, updated_at) VALUES (?1, ?2, ?3, ?3)", uuid(),
                         name, std::string(kStartInstant));
        // What makes a product a tyre here is a row in tyre_specs, which needs the product's id
        // and so must follow its insert.
        if (tyre) insert("INSERT INTO tyre_specs (product_id) VALUES (?1)", id);
        return id;
    }

    // A test names just the fields it cares about; the rest describe an invoice without vehicle,
    // odometer reading, credit or promised date.
    struct InvoiceRow {
        std::optional<std::int64_t> customer;
        std::string date = "2026-03-01";
        std::optional<std::int64_t> vehicle = std::nullopt;
        std::optional<std::int64_t> odometer = std::nullopt;
        std::int64_t credit_paisa = 0;
        std::optional<std::string> promised = std::nullopt;
    };
    // The credit amount is bound to both credit_paisa and total_paisa: a credit of 5000 gives a
    // total of 5000, and the default gives a total of 0. Warehouse 1 must already exist.
    std::int64_t add_invoice(const InvoiceRow& row) {
        // Shared by all tests in the process, so invoice numbers are unique but do not start at 1
        // in each test.
        static int seq = 0;
        ++seq;
        return insert("INSERT INTO invoices (uuid, invoice_no, seq, customer_id, vehicle_id, business_date, "
                      "odometer_km, credit_paisa, total_paisa, promissory_date, warehouse_id, created_at, updated_at) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?8, ?9, 1, ?10, ?10)",
                      uuid(), "INV-" + std::to_string(seq), seq, row.customer, row.vehicle, row.date, row.odometer,
                      row.credit_paisa, row.promised, std::string(kStartInstant));
    }

    std::int64_t add_line(std::int64_t invoice, std::optional<std::int64_t> product, const std::string& description,
                          std::optional<std::string> due_date = std::nullopt,
                          std::optional<std::int64_t> due_km = std::nullopt) {
        auto line_no = number("SELECT COUNT(*) FROM invoice_items WHERE invoice_id = ?1", invoice) + 1;
        return insert("INSERT INTO invoice_items (uuid, invoice_id, line_no, product_id, description, qty_milli, "
                      "reminder_due_date, reminder_due_km) VALUES (?1, ?2, ?3, ?4, ?5, 1000, ?6, ?7)",
                      uuid(), invoice, line_no, product, description, due_date, due_km);
    }
};

}  // namespace tdm::testing
