// A shop for the stock screens' command tests: products with one variant, warehouses, batches and
// serials written straight in, and stock booked through the stock engine so that levels and log
// agree as they do in use.
#pragma once

#include <optional>
#include <string>

#include "services/stock/stock.h"
#include "support/shop_fixture.h"

namespace tdm::testing {

// Seeds a shop for command tests. ItemSpec holds the fields a test cares about, and its defaults
// make an active, whole-unit stock item without cost, supplier or reorder point. StockShop turns
// it into rows by plain inserts, which give ids but no quantity; stock comes from book, which runs
// a movement through the engine in its own transaction. Other helpers then read levels, log and
// audit rows back. SetUp has to run first, as book and level rely on the user and main warehouse
// it finds.
struct ItemSpec {
    std::string name = "Item";
    std::string code = "";
    std::string sku = "";
    std::string barcode = "";
    const char* kind = "stock";
    bool fractional = false;
    bool serialized = false;
    bool batches = false;
    std::int64_t cost = 0;
    std::int64_t retail = 0;
    std::int64_t reorder_point = 0;
    std::optional<std::int64_t> supplier = std::nullopt;
    bool product_active = true;
    bool variant_active = true;
};

class StockShop : public ShopFixture {
protected:
    std::int64_t user = 0;
    // Where book, level and serial work when no warehouse is given.
    std::int64_t main_wh = 0;

    void SetUp() override {
        ShopFixture::SetUp();
        user = sign_in_as(Role::admin);
        main_wh = number("SELECT id FROM warehouses WHERE is_default = 1");
    }

    // Taken from now_text rather than the database's own clock, so a movement's business date
    // matches its time.
    std::string today() { return *text("SELECT date(?1)", now_text()); }

    std::int64_t unit(bool fractional) {
        // A new unit per call. The uuid's tail keeps the codes apart, and the prefix tells
        // fractional from whole.
        return insert("INSERT INTO units (uuid, code, name, is_fractional, created_at, updated_at) "
                      "VALUES (?1, ?2, ?2, ?3, 'x', 'x')",
                      uuid(), fractional ? "ltr" + uuid().substr(20) : "pc" + uuid().substr(20), fractional);
    }

    // A product with one default variant; answers the variant id.
    std::int64_t item(const ItemSpec& s) {
        const std::int64_t product =
            insert("INSERT INTO products (uuid, kind, name, code, unit_id, reorder_point_milli, preferred_supplier_id, "
                   "is_serialized, has_batches, is_active, created_at, updated_at) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 'x', 'x')",
                   uuid(), s.kind, s.name, s.code, unit(s.fractional), s.reorder_point, s.supplier, s.serialized,
                   s.batches, s.product_active);
        // The product id stays inside; product_of finds it again from the variant.
        return insert("INSERT INTO product_variants (uuid, product_id, is_default, sku, barcode, cost_paisa, "
                      "retail_price_paisa, is_active, created_at, updated_at) "
                      "VALUES (?1, ?2, 1, ?3, ?4, ?5, ?6, ?7, 'x', 'x')",
                      uuid(), product, s.sku, s.barcode, s.cost, s.retail, s.variant_active);
    }
    std::int64_t product_of(std::int64_t variant) {
        return number("SELECT product_id FROM product_variants WHERE id = ?1", variant);
    }

    std::int64_t warehouse(const std::string& name, bool active = true) {
        return insert("INSERT INTO warehouses (uuid, name, is_default, is_active, created_at, updated_at) "
                      "VALUES (?1, ?2, 0, ?3, 'x', 'x')",
                      uuid(), name, active);
    }

    // Only the batch row: the batch holds nothing until book is called with its id.
    std::int64_t batch(std::int64_t variant, const std::string& no, std::optional<std::string> expiry,
                       std::int64_t cost = 0) {
        return insert("INSERT INTO batches (uuid, variant_id, batch_no, expiry_date, cost_paisa, created_at, "
                      "updated_at) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, 'x', 'x')",
                      uuid(), variant, no, expiry, cost);
    }

    // The key is taken as given, not derived from the text, so the caller must pass the form the
    // commands look for. No stock is booked.
    std::int64_t serial(std::int64_t variant, const std::string& text, const std::string& key,
                        const std::string& status = "in_stock", std::optional<std::int64_t> wh = std::nullopt) {
        return insert("INSERT INTO serials (uuid, variant_id, serial, serial_key, warehouse_id, status, created_at, "
                      "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'x', 'x')",
                      uuid(), variant, text, key, wh.value_or(main_wh), status);
    }

    // Books a movement through the stock engine (negative stock allowed).
    void book(std::int64_t variant, std::int64_t qty, std::optional<std::int64_t> wh = std::nullopt,
              std::optional<std::int64_t> batch_id = std::nullopt,
              stock::SourceType source = stock::SourceType::adjustment, std::optional<std::int64_t> source_id = {}) {
        stock::StockMovement m;
        m.variant_id = variant;
        m.warehouse_id = wh.value_or(main_wh);
        m.batch_id = batch_id;
        // The sign picks the kind: above zero is a purchase, anything else a sale.
        m.kind = qty > 0 ? stock::MovementKind::purchase : stock::MovementKind::sale;
        m.qty_milli = qty;
        m.source_type = source;
        m.source_id = source_id;
        m.user_id = user;
        m.at = now_text();
        m.business_date = today();
        // Declared before the transaction, so the connection is let go only after the transaction
        // object has gone, on the early returns too.
        auto conn = state->lock_db();
        auto tx = db::WriteTx::begin(*conn);
        // An ASSERT ends only this function; the test that called book runs on after the failure.
        ASSERT_TRUE(tx);
        auto booked = stock::apply_stock_movement(*conn, m, true);
        ASSERT_TRUE(booked) << booked.error().display();
        ASSERT_TRUE(tx->commit());
    }

    // Without a batch this reads the row that has none, not the sum over batches. COALESCE is
    // needed because NULL = NULL is not true in SQL.
    std::int64_t level(std::int64_t variant, std::optional<std::int64_t> batch_id = std::nullopt,
                       std::optional<std::int64_t> wh = std::nullopt) {
        return number("SELECT qty_milli FROM stock_levels WHERE variant_id = ?1 AND warehouse_id = ?2 "
                      "AND COALESCE(batch_id, 0) = COALESCE(?3, 0)",
                      variant, wh.value_or(main_wh), batch_id);
    }
    std::int64_t damaged(std::int64_t variant) {
        return number("SELECT damaged_milli FROM stock_levels WHERE variant_id = ?1 AND warehouse_id = ?2 "
                      "AND batch_id IS NULL",
                      variant, main_wh);
    }
    // Counts log rows of every kind, so tests compare it before and after.
    std::int64_t movements() { return count("SELECT COUNT(*) FROM inventory_log"); }
    std::int64_t audits(const std::string& action) {
        return number("SELECT COUNT(*) FROM audit_log WHERE action = ?1", action);
    }
};

}  // namespace tdm::testing
