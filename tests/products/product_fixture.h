// A shop with an admin signed in and verbs for product tests: a minimal product's JSON, saving
// it, switching modules on, putting stock on a variant.
#pragma once

#include <string>
#include <string_view>

#include "support/shop_fixture.h"

namespace tdm::testing {

// Builds the JSON for the save_product and search_products commands and runs them as the admin
// whom SetUp signs in. A test takes the object from product, changes the keys it cares about and
// hands it to save, add or save_error. All three wrap it through save_args, so accepted and
// refused saves send the same shape. Modules and stock bypass the commands and are written to the
// tables with SQL.
class ProductShop : public ShopFixture {
public:
    // A stock product with every required key, empty lists and zero prices.
    static Json product(const std::string& name, const std::string& code = "", const std::string& barcode = "") {
        return Json{{"kind", "stock"},
                    {"name", name},
                    {"name2", ""},
                    {"code", code},
                    {"barcode", barcode},
                    {"details", ""},
                    {"retailPricePaisa", 0},
                    {"costPaisa", 0},
                    {"reorderPointMilli", 0},
                    {"autoReorder", false},
                    {"commissionKind", "inherit"},
                    {"commissionValue", 0},
                    {"isSerialized", false},
                    {"hasBatches", false},
                    {"warrantyMonths", 0},
                    {"rackLocation", ""},
                    {"oilGrade", ""},
                    {"isActive", true},
                    {"attributes", Json::array()},
                    {"partNumbers", Json::array()},
                    {"fitments", Json::array()},
                    {"packagePrices", Json::array()}};
    }

protected:
    void SetUp() override {
        ShopFixture::SetUp();
        admin_id = sign_in_as(Role::admin);
    }

    static Json save_args(const Json& data, std::optional<std::int64_t> id = std::nullopt) {
        // A new product sends an explicit null id rather than leaving the key out; an update sends
        // the number. The image part says "keep" in both cases, so these saves never supply a
        // picture.
        return Json{{"id", id ? Json(*id) : Json(nullptr)}, {"input", {{"data", data}, {"image", {{"kind", "keep"}}}}}};
    }

    // Saves (creates or updates) and answers the ProductDetail.
    Json save(const Json& data, std::optional<std::int64_t> id = std::nullopt) {
        return ok("save_product", save_args(data, id));
    }
    std::int64_t add(const Json& data) { return save(data)["id"].get<std::int64_t>(); }

    std::string save_error(const Json& data, std::optional<std::int64_t> id = std::nullopt) {
        return error_key("save_product", save_args(data, id));
    }

    void enable(std::string_view module) {
        // Replacing lets this work whether or not the module already has a row.
        exec("INSERT OR REPLACE INTO business_modules (module, enabled, updated_at) VALUES ('" + std::string(module) +
             "', 1, '2026-01-01T00:00:00.000Z')");
    }
    void disable(std::string_view module) {
        // Only an existing row is changed; for a module without one this does nothing and reports
        // nothing.
        exec("UPDATE business_modules SET enabled = 0 WHERE module = '" + std::string(module) + "'");
    }

    // Sets the stock of a variant in the main warehouse.
    void put_stock(std::int64_t variant_id, std::int64_t qty_milli) {
        // The warehouse is looked up by its default mark, so tests need not know its id.
        exec("INSERT INTO stock_levels (variant_id, warehouse_id, qty_milli, updated_at) VALUES (" +
             std::to_string(variant_id) + ", (SELECT id FROM warehouses WHERE is_default = 1), " +
             std::to_string(qty_milli) + ", '2026-01-01T00:00:00.000Z')");
    }

    Json search(Json filter) {
        Json f{{"q", ""}, {"includeInactive", false}, {"lowStock", false}};
        // The caller's keys win over the defaults: a filter with only q "oil" is sent with both
        // flags still false, and a key missing from the defaults is added.
        for (auto& [k, v] : filter.items()) f[k] = v;
        return ok("search_products", {{"filter", f}});
    }

    // Stays 0 until SetUp has signed the admin in.
    std::int64_t admin_id = 0;
};

}  // namespace tdm::testing
