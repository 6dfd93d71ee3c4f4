// A shop with an admin signed in and verbs for the reference-list tests: units by code, products,
// variants, pack rows and stock put straight into the tables, module switches, a clock that
// refuses writes, and the latest audit entry.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "db/repo/settings.h"
#include "support/shop_fixture.h"
#include "util/ulid.h"

namespace tdm::testing {

struct ProductSpec {
    std::optional<std::int64_t> unit = std::nullopt;  // base unit
    std::optional<std::int64_t> saleUnit = std::nullopt;
    std::optional<std::int64_t> purchaseUnit = std::nullopt;
    std::optional<std::int64_t> category = std::nullopt;
    std::optional<std::int64_t> brand = std::nullopt;
    bool deleted = false;
    bool active = true;
};

struct AuditRow {
    std::string action;
    std::string entity;
    std::string entityId;
    std::optional<Json> before;
    std::optional<Json> after;
    std::optional<std::string> reason;
};

class CatalogShop : public ShopFixture {
protected:
    void SetUp() override {
        ShopFixture::SetUp();
        admin_id = sign_in_as(Role::admin);
    }

    std::int64_t unit(std::string_view code) {
        auto conn = state->lock_db();
        auto id = conn->query_int("SELECT id FROM units WHERE code = ?1", code);
        EXPECT_TRUE(id && *id) << "no unit " << code;
        return id && *id ? **id : -1;
    }

    std::int64_t add_product(const ProductSpec& p) {
        return insert(
            "INSERT INTO products (uuid, name, unit_id, sale_unit_id, purchase_unit_id, category_id, brand_id, "
            "is_active, deleted_at, created_at, updated_at) VALUES (?1, 'Item', ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?9)",
            new_ulid(clock.now()), p.unit, p.saleUnit, p.purchaseUnit, p.category, p.brand, p.active,
            p.deleted ? std::optional<std::string>(kStartInstant) : std::nullopt, std::string(kStartInstant));
    }

    std::int64_t add_variant(std::int64_t product, std::int64_t retail_paisa, bool is_default = true,
                             std::optional<std::int64_t> discounted = std::nullopt) {
        return insert("INSERT INTO product_variants (uuid, product_id, is_default, retail_price_paisa, "
                      "discounted_price_paisa, "
                      "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6)",
                      new_ulid(clock.now()), product, is_default, retail_paisa, discounted, std::string(kStartInstant));
    }

    // A product's own pack row: 1 `unit_id` = factor / 1000 `to_unit`.
    std::int64_t add_pack(std::int64_t product, std::int64_t unit_id, std::int64_t to_unit, std::int64_t factor,
                          bool sellable = false, std::optional<std::int64_t> price = std::nullopt) {
        return insert("INSERT INTO unit_conversions (uuid, product_id, from_unit_id, to_unit_id, factor_milli, "
                      "sellable, "
                      "sale_price_paisa, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?8)",
                      new_ulid(clock.now()), product, unit_id, to_unit, factor, sellable, price,
                      std::string(kStartInstant));
    }

    void put_stock(std::int64_t variant, std::int64_t qty_milli) {
        insert("INSERT INTO stock_levels (variant_id, warehouse_id, qty_milli, updated_at) "
               "VALUES (?1, (SELECT id FROM warehouses WHERE is_default = 1), ?2, ?3)",
               variant, qty_milli, std::string(kStartInstant));
    }

    void set_module(std::string_view module, bool on) {
        insert("INSERT OR REPLACE INTO business_modules (module, enabled, updated_at) VALUES (?1, ?2, ?3)", module, on,
               std::string(kStartInstant));
    }

    // A clock mark far ahead of the shop's clock: the write gate refuses until it is confirmed.
    void refuse_writes() {
        auto conn = state->lock_db();
        db::UncheckedWrites fixture_rows(*conn);
        ASSERT_TRUE(repo::write_app_meta(*conn, "last_seen_utc", "2026-10-09T12:00:00.000Z"));
    }

    // Signs in a new user of that role (each with its own username).
    std::int64_t sign_in(Role role) { return sign_in_as(role, "user" + std::to_string(++users_)); }

    // A manager with or without the flag canAddInventory, signed in.
    std::int64_t sign_in_manager(bool can_add_inventory) {
        auto id = sign_in(Role::manager);
        insert("UPDATE user_permissions SET can_add_inventory = ?2 WHERE user_id = ?1", id, can_add_inventory);
        return id;
    }

    std::optional<AuditRow> last_audit() {
        auto conn = state->lock_db();
        auto s = conn->prepare(
            "SELECT action, entity, entity_id, before_json, after_json, reason FROM audit_log ORDER BY id DESC "
            "LIMIT 1");
        EXPECT_TRUE(s);
        if (!s || !*s->step()) return std::nullopt;
        auto json = [&](int col) -> std::optional<Json> {
            auto text = s->get_opt_text(col);
            if (!text) return std::nullopt;
            return Json::parse(*text);
        };
        return AuditRow{s->get_text(0), s->get_text(1), s->get_text(2), json(3), json(4), s->get_opt_text(5)};
    }

    std::int64_t audit_count() { return count("SELECT COUNT(*) FROM audit_log"); }

    std::int64_t admin_id = 0;

private:
    int users_ = 0;
};

// The values of one key across a list answer, in order.
template <typename T>
std::vector<T> column(const Json& rows, const std::string& key) {
    std::vector<T> out;
    for (const auto& row : rows) out.push_back(row.at(key).get<T>());
    return out;
}

}  // namespace tdm::testing
