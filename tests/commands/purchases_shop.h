// A shop for the purchasing tests: suppliers, products with purchase units, order inputs with
// every required key, and a check that a supplier's stored balance equals its ledger's.
//
//   auto oil = add_product({.name = "Oil", .unit = "pcs"});
//   auto po = ok("save_purchase_order", save_args(order(supplier, {po_line(oil, 2000, 500)}), true));
//   receive(po["id"], {receive_line(po["items"][0]["id"], 2000)});
//   expect_balance_matches_ledger(supplier);
#pragma once

#include <string>
#include <vector>

#include "sales/sales_shop.h"

namespace tdm::testing {

class PurchasesShop : public SalesShop {
protected:
    void SetUp() override {
        SalesShop::SetUp();
        set_module("purchase_orders", true);
    }

    std::int64_t add_supplier(const std::string& name) {
        return insert("INSERT INTO suppliers (uuid, company_name, created_at, updated_at) VALUES (?1, ?2, ?3, ?3)",
                      uuid(), name, now_text());
    }
    std::int64_t unit_id(const std::string& code) { return number("SELECT id FROM units WHERE code = ?1", code); }
    std::int64_t product_of(std::int64_t variant) {
        return number("SELECT product_id FROM product_variants WHERE id = ?1", variant);
    }
    // The product's own pack size: 1 `code` = factor_milli / 1000 of its base unit.
    void add_pack_unit(std::int64_t variant, const std::string& code, std::int64_t factor_milli) {
        insert("INSERT INTO unit_conversions (uuid, product_id, from_unit_id, to_unit_id, factor_milli, created_at, "
               "updated_at) SELECT ?1, p.id, ?2, p.unit_id, ?3, ?4, ?4 FROM products p WHERE p.id = ?5",
               uuid(), unit_id(code), factor_milli, now_text(), product_of(variant));
    }
    std::int64_t add_warehouse(const std::string& name, bool active = true) {
        return insert("INSERT INTO warehouses (uuid, name, is_active, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, "
                      "?4)",
                      uuid(), name, active, now_text());
    }

    // A braced list of one Json is that Json itself, not a list of it: lists are made lists here.
    static Json as_list(const Json& lines) { return lines.is_array() ? lines : Json::array({lines}); }

    static Json po_line(std::int64_t variant, std::int64_t qty_milli, std::int64_t price_paisa,
                        const Json& changes = Json::object()) {
        Json l{{"variantId", variant},
               {"qtyMilli", qty_milli},
               {"pricePaisa", price_paisa},
               {"updatePrices", false},
               {"batchNo", ""}};
        for (const auto& [key, value] : changes.items()) l[key] = value;
        return l;
    }
    static Json order(std::optional<std::int64_t> supplier, const Json& lines, const Json& changes = Json::object()) {
        Json o{{"supplierId", supplier ? Json(*supplier) : Json(nullptr)},
               {"supplierInvoiceNo", ""},
               {"lines", as_list(lines)},
               {"discountPaisa", 0},
               {"otherChargesPaisa", 0},
               {"notes", ""},
               {"billImage", {{"kind", "keep"}}}};
        for (const auto& [key, value] : changes.items()) o[key] = value;
        return o;
    }
    static Json save_args(const Json& input, bool ordered, std::optional<std::int64_t> id = std::nullopt) {
        return {{"id", id ? Json(*id) : Json(nullptr)}, {"input", input}, {"ordered", ordered}};
    }
    static Json pay(std::int64_t amount, const std::string& reference = "") {
        return {{"amountPaisa", amount}, {"paymentTypeId", nullptr}, {"reference", reference}};
    }
    static Json receive_line(std::int64_t item, std::int64_t qty_milli, const Json& changes = Json::object()) {
        Json l{{"poItemId", item}, {"qtyMilli", qty_milli}, {"batchNo", ""}};
        for (const auto& [key, value] : changes.items()) l[key] = value;
        return l;
    }
    static Json receive_args(std::int64_t po, const Json& lines, bool close = false, const Json& payment = pay(0)) {
        return {{"id", po}, {"input", {{"lines", as_list(lines)}, {"close", close}, {"pay", payment}}}};
    }

    // Saves an ordered order; answers its view.
    Json save_order(std::optional<std::int64_t> supplier, const Json& lines) {
        return ok("save_purchase_order", save_args(order(supplier, lines), true));
    }
    Json stock_in_order(std::optional<std::int64_t> supplier, const Json& lines, const Json& payment = pay(0)) {
        return ok("stock_in", {{"input", order(supplier, lines)}, {"pay", payment}});
    }
    static std::int64_t item_id(const Json& view, std::size_t index) {
        return view["items"][index]["id"].get<std::int64_t>();
    }

    std::int64_t stored_balance(std::int64_t supplier) {
        return number("SELECT balance_paisa FROM suppliers WHERE id = ?1", supplier);
    }
    Json ledger(std::int64_t supplier) { return ok("supplier_ledger", {{"supplierId", supplier}}); }
    // The cached balance must always equal what the ledger adds up to.
    void expect_balance_matches_ledger(std::int64_t supplier) {
        EXPECT_EQ(stored_balance(supplier), ledger(supplier)["balancePaisa"].get<std::int64_t>());
    }
    std::int64_t cost_of(std::int64_t variant) {
        return number("SELECT cost_paisa FROM product_variants WHERE id = ?1", variant);
    }
};

}  // namespace tdm::testing
