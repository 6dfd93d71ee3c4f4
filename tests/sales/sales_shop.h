// A shop fixture for the sales-records tests: customers, vehicles, stocked products and saved
// sales, with verbs that read the resulting rows back.
//
//   auto oil = add_product({.name = "Oil 4L", .pricePaisa = 250000, .stockMilli = 10000});
//   auto sale = save_sale(draft({line(oil, 2000)}, customer));
//   ok("delete_invoice", {{"id", sale}, {"reason", "typed twice"}});
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "services/stock/stock.h"
#include "support/shop_fixture.h"
#include "util/ulid.h"

namespace tdm::testing {

// Made for designated initializers, which must name the fields in this order. Quantities are in
// thousandths: 1000 is one piece, 2000 is two.
struct ProductSpec {
    std::string name{};
    std::int64_t pricePaisa = 10000;
    std::int64_t costPaisa = 6000;
    std::string unit = "pcs";  // a unit code; "L" is fractional
    // Zero writes no stock movement at all, so the product starts without any stock history.
    std::int64_t stockMilli = 0;
    std::string kind = "stock";
    bool serialized = false;
    bool batches = false;
    std::int64_t warrantyMonths = 0;
    std::string oilGrade{};
};

// Most helpers insert rows directly, which lets a test set up states without the commands' own
// rules. Stock and sales are the exceptions: they go through the program's code, so stock levels
// and invoices come out as the program makes them.
class SalesShop : public ShopFixture {
protected:
    // The base set-up must run first, because signing in needs the state it builds.
    void SetUp() override {
        ShopFixture::SetUp();
        admin = sign_in_as(Role::admin);
    }

    // A cashier or manager holding exactly the given permission flags (column names).
    std::int64_t sign_in_with(Role role, const std::vector<std::string>& flags) {
        auto id = sign_in_as(role);
        // Only these two flags are cleared here. The others keep what the new user's row was
        // given, so a listed flag is added to those values.
        exec("UPDATE user_permissions SET can_edit_invoice = 0, can_see_expenses = 0 WHERE user_id = " +
             std::to_string(id));
        // A column name cannot be a bound parameter, so each flag is joined into the statement
        // text.
        for (const auto& flag : flags) {
            // Test-only: the column names come from the tests' own literals.
            exec("UPDATE user_permissions SET " + flag + " = 1 WHERE user_id = " + std::to_string(id));
        }
        // The new user stays signed in, while `admin` keeps the earlier admin's id.
        return id;
    }

    // The stored clock mark far ahead: the write gate now refuses until an admin confirms.
    void make_clock_suspect() {
        // Replaces the mark stored at start-up. Seen from 2026-10-09 the new one lies 235 days
        // ahead, so the clock counts as far behind; the gate already refuses at six minutes.
        exec("INSERT OR REPLACE INTO app_meta (key, value) VALUES ('last_seen_utc', '2027-06-01T00:00:00.000Z')");
    }
    // Moves the clock anywhere (the stored mark is forgotten) and signs a fresh admin in.
    void move_clock_to(const std::string& at) {
        // The mark goes before the clock moves, so that a jump in either direction has nothing to
        // be measured against. The new sign-in is needed too: after a long jump forward the old
        // session would be past its idle window.
        exec("DELETE FROM app_meta WHERE key = 'last_seen_utc'");
        set_clock(at);
        admin = sign_in_as(Role::admin);
    }
    void close_day(const std::string& date) {
        // Closes the day by its row alone, with zero amounts and an empty summary; the status is
        // left to the column's default.
        insert("INSERT INTO day_closes (uuid, business_date, expected_cash_paisa, counted_cash_paisa, "
               "difference_paisa, summary_json, closed_at) VALUES (?1, ?2, 0, 0, 0, '{}', ?3)",
               uuid(), date, now_text());
    }

    std::int64_t add_customer(const std::string& name, const std::string& phone = "") {
        // The key keeps digits only: "0300-12 34" becomes "03001234", and an empty phone gives an
        // empty key.
        std::string key;
        for (char c : phone) {
            if (c >= '0' && c <= '9') key.push_back(c);
        }
        return insert("INSERT INTO customers (uuid, name, phone, phone_key, created_at, updated_at) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, ?5)",
                      uuid(), name, phone, key, now_text());
    }
    // The key is not derived from reg_no: the caller passes both forms, such as "LEA-1" and
    // "LEA1", and must keep them in step.
    std::int64_t add_vehicle(std::int64_t customer_id, const std::string& reg_no, const std::string& key) {
        return insert("INSERT INTO vehicles (uuid, customer_id, reg_no, vehicle_key, created_at, updated_at) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, ?5)",
                      uuid(), customer_id, reg_no, key, now_text());
    }
    std::int64_t add_staff(const std::string& name, const std::string& role = "service_man") {
        return insert("INSERT INTO staff (uuid, name, role, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?4)",
                      uuid(), name, role, now_text());
    }

    // A product with its default variant and opening stock in the default warehouse; answers the
    // variant id.
    std::int64_t add_product(const ProductSpec& p) {
        // The unit is looked up by code inside the statement; a code that matches no unit gives a
        // null unit_id. The product goes in first because the variant below refers to its id.
        auto product = insert(
            "INSERT INTO products (uuid, kind, name, unit_id, is_serialized, has_batches, warranty_months, oil_grade, "
            "created_at, updated_at) VALUES (?1, ?2, ?3, (SELECT id FROM units WHERE code = ?4), ?5, ?6, ?7, ?8, ?9, "
            "?9)",
            uuid(), p.kind, p.name, p.unit, p.serialized, p.batches, p.warrantyMonths, p.oilGrade, now_text());
        auto variant = insert("INSERT INTO product_variants (uuid, product_id, is_default, retail_price_paisa, "
                              "cost_paisa, created_at, "
                              "updated_at) VALUES (?1, ?2, 1, ?3, ?4, ?5, ?5)",
                              uuid(), product, p.pricePaisa, p.costPaisa, now_text());
        // The variant must exist before stock can be booked on it. Sales, stock and price all hang
        // on the variant, hence its id is the answer, not the product's.
        if (p.stockMilli != 0) stock_in(variant, p.stockMilli);
        return variant;
    }
    // Books an opening movement through the stock service instead of writing levels by hand. It
    // returns void because ASSERT_TRUE leaves with a bare return, which a method with a value
    // could not compile.
    void stock_in(std::int64_t variant, std::int64_t qty_milli, std::optional<std::int64_t> batch = std::nullopt,
                  std::optional<std::int64_t> serial = std::nullopt) {
        stock::StockMovement m;
        m.variant_id = variant;
        // warehouse() runs its own query, so it is read before this method takes the connection
        // below.
        m.warehouse_id = warehouse();
        m.batch_id = batch;
        m.serial_id = serial;
        m.kind = stock::MovementKind::opening;
        m.qty_milli = qty_milli;
        m.source_type = stock::SourceType::adjustment;
        m.user_id = admin;
        m.at = now_text();
        // The business date is fixed, while `at` follows the clock: after move_clock_to the
        // movement is still booked on this day.
        m.business_date = "2026-10-09";
        auto conn = state->lock_db();
        auto tx = db::WriteTx::begin(*conn);
        ASSERT_TRUE(tx);
        auto r = stock::apply_stock_movement(*conn, m, true);
        // The message is only evaluated when the expectation fails, so error() is not called on a
        // good result.
        EXPECT_TRUE(r) << r.error().display();
        EXPECT_TRUE(tx->commit());
    }
    std::int64_t add_batch(std::int64_t variant, const std::string& batch_no, const std::string& expiry,
                           std::int64_t qty_milli) {
        auto id = insert("INSERT INTO batches (uuid, variant_id, batch_no, expiry_date, created_at, updated_at) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?5)",
                         uuid(), variant, batch_no, expiry, now_text());
        // The batch row comes first, as the movement points at its id.
        stock_in(variant, qty_milli, id);
        return id;
    }
    std::int64_t add_serial(std::int64_t variant, const std::string& serial) {
        // The serial is stored as its own key (?3 twice), so pass it in the form that lookups use.
        auto id = insert("INSERT INTO serials (uuid, variant_id, serial, serial_key, warehouse_id, created_at, "
                         "updated_at) VALUES (?1, ?2, ?3, ?3, ?4, ?5, ?5)",
                         uuid(), variant, serial, warehouse(), now_text());
        // A serial stands for a single piece, hence exactly 1000 milli.
        stock_in(variant, 1000, std::nullopt, id);
        return id;
    }

    std::int64_t warehouse() { return number("SELECT id FROM warehouses WHERE is_default = 1"); }
    std::int64_t payment_type(const std::string& code) {
        return number("SELECT id FROM payment_types WHERE code = ?1", code);
    }
    std::int64_t stock_of(std::int64_t variant) {
        // SUM over no rows is null, so COALESCE turns a variant without stock into 0. The sum
        // spans all of its warehouses and batches.
        return number("SELECT COALESCE(SUM(qty_milli), 0) FROM stock_levels WHERE variant_id = ?1", variant);
    }
    std::int64_t balance_of(std::int64_t customer) {
        // Reads the stored column, which can differ from the balance visit_summary works out from
        // the entries.
        return number("SELECT balance_paisa FROM customers WHERE id = ?1", customer);
    }

    // The draft of a sale with every required key; `changes` overrides single keys.
    static Json line(std::int64_t variant, std::int64_t qty_milli, std::int64_t price_paisa,
                     const Json& changes = Json::object()) {
        Json l{{"kind", "product"},
               {"variantId", variant},
               {"qtyMilli", qty_milli},
               {"unitPricePaisa", price_paisa},
               {"lineDiscountPaisa", 0}};
        // Runs after the defaults, so a given key wins: {"lineDiscountPaisa", 100} replaces the 0.
        // Keys not listed above are added.
        for (const auto& [key, value] : changes.items()) l[key] = value;
        return l;
    }
    static Json draft(const Json& lines, std::optional<std::int64_t> customer = std::nullopt,
                      const Json& changes = Json::object()) {
        // Without a customer the key is still sent, as an explicit null. No payments together with
        // payInFull makes a sale paid in full unless `changes` says otherwise.
        Json d{{"layout", "retail"},
               {"customerId", customer ? Json(*customer) : Json(nullptr)},
               {"walkinName", ""},
               {"walkinPhone", ""},
               {"gstInvoice", false},
               {"gstInvoiceNo", ""},
               {"lines", lines},
               {"invoiceDiscountKind", "none"},
               {"invoiceDiscountValue", 0},
               {"serviceChargesPaisa", 0},
               {"shippingPaisa", 0},
               {"payments", Json::array()},
               {"payInFull", true},
               {"collectPreviousPaisa", 0},
               {"serviceMen", Json::array()},
               {"additionalText", ""},
               {"notes", ""}};
        for (const auto& [key, value] : changes.items()) d[key] = value;
        return d;
    }
    // Saves through the sale command; answers the invoice id.
    std::int64_t save_sale(const Json& d) {
        auto view = ok("save_invoice", {{"draft", d}});
        // Answers 0 when the returned invoice carries no id.
        return view["invoice"].value("id", std::int64_t{0});
    }

    // Set by SetUp and again by move_clock_to; stock_in records it as the user of each movement.
    std::int64_t admin = 0;
};

}  // namespace tdm::testing
