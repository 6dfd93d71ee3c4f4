// A shop for the sale tests: catalogue, stock, customers and staff put straight into the
// database (so the tests depend on nothing but the schema), and drafts built as JSON.
//
//   auto oil = add_item("Oil 4L", 250000);
//   stock_in(oil, 10000);
//   auto view = ok("save_invoice", {{"draft", draft({line(oil, 2000)})}});
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "services/stock/stock.h"
#include "support/shop_fixture.h"
#include "util/ulid.h"

namespace tdm::testing {

// What a catalogue item is beside its name and price.
struct Item {
    // Tests set these with designated initialisers such as {.cost = 20000, .category = open},
    // which C++ accepts only in declaration order, so moving a field can break callers. Empty
    // optionals are stored as NULL.
    std::string kind = "stock";
    std::optional<std::int64_t> discounted{};
    std::int64_t cost = 0;
    std::optional<std::int64_t> category{};
    std::string unit = "pcs";
    bool serialized = false;
    bool batches = false;
    std::int64_t warrantyMonths = 0;
    std::string commissionKind = "inherit";
    std::int64_t commissionValue = 0;
    std::string oilGrade{};
};

// Catalogue and people are inserted by plain SQL, while opening stock goes through
// apply_stock_movement, so that levels are kept by the real stock code. The draft, line and pay
// builders only make JSON; nothing reaches the program until save or preview sends it as a
// command.
class InvoiceShop : public ShopFixture {
protected:
    // The base fixture comes first, since signing in works on what it prepares. The admin's id is
    // kept because stock_in writes it on its movements.
    void SetUp() override {
        ShopFixture::SetUp();
        user = sign_in_as(Role::admin);
    }

    // Runs one statement and answers the id of the row it inserted, read while the connection is
    // still locked so that no other insert can come between. A failure is only an EXPECT, since
    // ASSERT cannot be used in a function that returns a value; the test then goes on with an id
    // that does not belong to the intended row.
    template <typename... Args>
    std::int64_t sql(std::string_view text, const Args&... args) {
        auto conn = state->lock_db();
        db::UncheckedWrites fixture_rows(*conn);
        auto r = conn->run(text, args...);
        EXPECT_TRUE(r) << r.error().display() << " in " << text;
        return conn->last_insert_id();
    }
    // REQUIRES: `column` is a constant shop_settings column name.
    void set_setting(const std::string& column, const std::string& value_sql) {
        // The value is spliced in as SQL, not bound, so text needs its own quotes: "'editable'"
        // for a word, "0" for a number.
        exec("UPDATE shop_settings SET " + column + " = " + value_sql + " WHERE id = 1");
    }
    std::int64_t unit_id(const std::string& code) { return number("SELECT id FROM units WHERE code = ?1", code); }

    // The helpers hand out variant ids, but tyre specs, unit conversions and package supplies hang
    // on the product, so tests translate with this first.
    std::int64_t product_of(std::int64_t variant) {
        return number("SELECT product_id FROM product_variants WHERE id = ?1", variant);
    }
    // Answers the variant id.
    std::int64_t add_item(const std::string& name, std::int64_t price, const Item& item = Item{}) {
        // The product goes in first because its default variant needs the product id. The name
        // doubles as the product code, so two items of one name also share a code. Kind, unit and
        // tracking flags live on the product; price, discounted price and cost live on the
        // variant.
        const auto product =
            sql("INSERT INTO products (uuid, kind, name, code, category_id, unit_id, is_serialized, has_batches, "
                "warranty_months, commission_kind, commission_value, oil_grade, created_at, updated_at) "
                "VALUES (?1, ?2, ?3, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?12)",
                uuid(), item.kind, name, item.category, unit_id(item.unit), item.serialized, item.batches,
                item.warrantyMonths, item.commissionKind, item.commissionValue, item.oilGrade, now_text());
        return sql("INSERT INTO product_variants (uuid, product_id, is_default, retail_price_paisa, "
                   "discounted_price_paisa, cost_paisa, created_at, updated_at) VALUES (?1, ?2, 1, ?3, ?4, ?5, ?6, ?6)",
                   uuid(), product, price, item.discounted, item.cost, now_text());
    }
    // allow_buyback is stored as allow_purchase. It is off by default, so a test that buys back an
    // item must open its category explicitly.
    std::int64_t add_category(const std::string& name, std::optional<std::int64_t> parent = std::nullopt,
                              std::int64_t points_per_100 = 1, bool allow_buyback = false) {
        return sql("INSERT INTO categories (uuid, parent_id, name, loyalty_points_per_100_rupees, allow_purchase, "
                   "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6)",
                   uuid(), parent, name, points_per_100, allow_buyback, now_text());
    }
    std::int64_t warehouse() { return number("SELECT id FROM warehouses WHERE is_default = 1"); }

    // Books opening stock in the default warehouse, in thousandths of a unit: 10000 is ten pieces.
    // The ASSERT leaves only this function, so a caller carries on without the stock if no
    // transaction could be started.
    void stock_in(std::int64_t variant, std::int64_t qty_milli, std::optional<std::int64_t> batch = std::nullopt,
                  std::optional<std::int64_t> serial = std::nullopt) {
        auto conn = state->lock_db();
        stock::StockMovement m;
        m.variant_id = variant;
        // Read on the connection already locked above, not through warehouse(), which would ask
        // for the database again while this call holds it.
        m.warehouse_id = *conn->query_int("SELECT id FROM warehouses WHERE is_default = 1").value();
        m.batch_id = batch;
        m.serial_id = serial;
        m.kind = stock::MovementKind::opening;
        m.qty_milli = qty_milli;
        m.user_id = user;
        m.at = now_text();
        m.business_date = "2026-10-09";
        // The movement is applied between begin and commit, so it counts as stock only once the
        // commit succeeds.
        auto tx = db::WriteTx::begin(*conn);
        ASSERT_TRUE(tx);
        auto r = stock::apply_stock_movement(*conn, m, false);
        EXPECT_TRUE(r) << r.error().display();
        EXPECT_TRUE(tx->commit());
    }
    // The batch row must exist before its stock is booked, because the movement refers to it by
    // id.
    std::int64_t add_batch(std::int64_t variant, const std::string& no, std::optional<std::string> expiry,
                           std::int64_t qty_milli) {
        const auto id = sql("INSERT INTO batches (uuid, variant_id, batch_no, expiry_date, created_at, updated_at) "
                            "VALUES (?1, ?2, ?3, ?4, ?5, ?5)",
                            uuid(), variant, no, expiry, now_text());
        stock_in(variant, qty_milli, id);
        return id;
    }
    // A serial stands for one piece, so exactly 1000 thousandths are booked against it, after its
    // own row exists.
    std::int64_t add_serial(std::int64_t variant, const std::string& serial) {
        std::string key;
        for (char c : serial) {
            // The key keeps only letters and digits, in upper case: "ab-12 c" becomes "AB12C". The
            // cast is needed because isalnum is undefined for negative char values.
            if (std::isalnum(static_cast<unsigned char>(c))) key += static_cast<char>(std::toupper(c));
        }
        const auto id = sql("INSERT INTO serials (uuid, variant_id, serial, serial_key, warehouse_id, created_at, "
                            "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6)",
                            uuid(), variant, serial, key, warehouse(), now_text());
        stock_in(variant, 1000, std::nullopt, id);
        return id;
    }
    // Sums the variant's stock_levels rows, so stock split over batches or warehouses counts
    // together. No rows give 0, and the answer can be negative after a sale beyond the stock.
    std::int64_t stock_of(std::int64_t variant) {
        return number("SELECT COALESCE(SUM(qty_milli), 0) FROM stock_levels WHERE variant_id = ?1", variant);
    }

    // Without a credit limit the column is NULL, which is distinct from a limit of 0.
    std::int64_t add_customer(const std::string& name, const std::string& kind = "individual",
                              std::optional<std::int64_t> credit_limit = std::nullopt, const std::string& ntn = "") {
        return sql("INSERT INTO customers (uuid, kind, name, ntn, credit_limit_paisa, created_at, updated_at) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6)",
                   uuid(), kind, name, ntn, credit_limit, now_text());
    }
    std::int64_t add_staff(const std::string& name, std::optional<std::int64_t> user_id = std::nullopt) {
        return sql("INSERT INTO staff (uuid, name, user_id, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?4)",
                   uuid(), name, user_id, now_text());
    }
    std::int64_t payment_type(const std::string& code) {
        return number("SELECT id FROM payment_types WHERE code = ?1", code);
    }

    // A draft with every required key; `changes` overrides single keys.
    static Json draft(const std::vector<Json>& lines, const Json& changes = Json::object()) {
        // The defaults describe a walk-in retail bill without GST, paid in full with no payment
        // lines. A change replaces the whole value under its key and is not merged, so passing
        // "payments" gives a new array. An unknown key such as "vehicleId" is simply added.
        Json d{{"layout", "retail"},
               {"customerId", nullptr},
               {"walkinName", ""},
               {"walkinPhone", ""},
               {"gstInvoice", false},
               {"gstInvoiceNo", ""},
               {"lines", Json(lines)},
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
    // A product line with price 0; while prices are not editable the catalogue price is charged
    // whatever stands here. Changes can turn it into another kind or add keys such as "saleUnitId"
    // and "tyrePositions".
    static Json line(std::int64_t variant, std::int64_t qty_milli, const Json& changes = Json::object()) {
        Json l{{"kind", "product"},
               {"variantId", variant},
               {"qtyMilli", qty_milli},
               {"unitPricePaisa", 0},
               {"lineDiscountPaisa", 0}};
        for (const auto& [key, value] : changes.items()) l[key] = value;
        return l;
    }
    static Json pay(std::int64_t type, std::int64_t amount) {
        return Json{{"paymentTypeId", type}, {"amountPaisa", amount}, {"reference", ""}};
    }

    // Expects the command to succeed and answers its result; save_error expects it to fail and
    // answers the error key.
    Json save(const Json& d) { return ok("save_invoice", {{"draft", d}}); }
    std::string save_error(const Json& d) { return error_key("save_invoice", {{"draft", d}}); }
    // A null editingId previews the draft as a new bill.
    Json preview(const Json& d) { return ok("preview_invoice", {{"draft", d}, {"editingId", nullptr}}); }
    std::string preview_error(const Json& d) {
        return error_key("preview_invoice", {{"draft", d}, {"editingId", nullptr}});
    }

    std::int64_t user = 0;
};

}  // namespace tdm::testing
