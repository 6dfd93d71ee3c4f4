// The stored stock figures (attention counts and stock value) after each kind of trading a shop
// does through its commands: purchases that change costs, sales into negative stock, returns,
// adjustments, transfers, product edits, a voided bill. After each, the figures must equal a count
// from scratch over every variant.
#include <gtest/gtest.h>

#include <functional>

#include "commands/purchases_shop.h"
#include "products/product_fixture.h"
#include "support/stock_figures_by_sql.h"

namespace tdm::testing {
namespace {

// Trades through the shop's commands and, after each operation, compares the stored stock figures
// with a count from scratch. The operations form one story: later ones use the stock, bills and
// products that earlier ones left behind, so their order matters. Products are saved through the
// same command as on the product screen, and the helpers hand back variant ids, since purchases,
// sales and stock moves work on variants while edits and deletions need the product id.
class StockFiguresOperations : public PurchasesShop {
protected:
    // A stock product saved through the product screen's command; answers its variant.
    std::int64_t product(const std::string& name, std::int64_t cost, std::int64_t reorder_point) {
        const auto id = ok("save_product", product_args(name, cost, reorder_point, true, std::nullopt))["id"];
        return number("SELECT id FROM product_variants WHERE product_id = ?1", id.get<std::int64_t>());
    }
    // Serves new products and edits alike: a null id creates, a given id changes that product. It
    // sends the complete data each time, so an edit must repeat the values it wants to keep. The
    // base class is named because the product method above hides its namesake.
    Json product_args(const std::string& name, std::int64_t cost, std::int64_t reorder_point, bool active,
                      std::optional<std::int64_t> id) {
        Json data = ProductShop::product(name);
        data["costPaisa"] = cost;
        data["retailPricePaisa"] = cost * 2;
        data["reorderPointMilli"] = reorder_point;
        data["isActive"] = active;
        return {{"id", id ? Json(*id) : Json(nullptr)}, {"input", {{"data", data}, {"image", {{"kind", "keep"}}}}}};
    }
    // The connection is held until the comparison ends and then let go, so the next command can
    // take it.
    void expect_as_counted(const std::string& when) { expect_stock_figures_as_counted(*state->lock_db(), when); }
    std::int64_t low_stock() { return ok("dashboard")["attention"]["lowStock"].get<std::int64_t>(); }
};

TEST_F(StockFiguresOperations, stored_figures_equal_a_count_from_scratch_after_each_operation) {
    const auto supplier = add_supplier("Lucky Traders");
    const auto store = add_warehouse("Store");
    const auto oil = product("Engine Oil 4L", 4500, 5000);
    const auto filter = product("Oil Filter", 333, 2000);
    const auto plug = product("Spark Plug", 1234, 0);
    set_module("warehouses", true);
    // Filled in by the sale operation and read by the return and the void, which is why the
    // lambdas capture by reference.
    std::int64_t sale = 0;
    std::int64_t voided = 0;
    std::int64_t low_seen = 0;
    struct Operation {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Operation> operations = {
        {"a purchase that takes in new costs",
         [&] {
             stock_in_order(supplier, Json::array({po_line(oil, 8000, 5001, {{"updatePrices", true}}),
                                                   po_line(filter, 1000, 333), po_line(plug, 2000, 1299)}));
         }},
        {"a sale under the reorder point and below zero",
         [&] {
             // Of 8000 oil bought 4000 remain, under its point of 5000; plugs go from 2000 to
             // -1000, so one bill moves both counts.
             sale = save_sale(draft(Json::array({line(oil, 4000, 9000), line(plug, 3000, 2500)})));
             voided = save_sale(draft(Json::array({line(filter, 1000, 700)})));
         }},
        {"a return put back on the shelf",
         [&] {
             const auto item =
                 number("SELECT id FROM invoice_items WHERE invoice_id = ?1 AND variant_id = ?2", sale, oil);
             ok("create_return",
                {{"input",
                  {{"invoiceId", sale},
                   {"lines", Json::array({{{"invoiceItemId", item}, {"qtyMilli", 1000}, {"restock", true}}})},
                   {"refundMethod", "cash"},
                   {"reason", "wrong grade"}}}});
         }},
        {"a count and a damaged unit",
         [&] {
             // Counting the filters at 3000 lifts them over their reorder point of 2000, so here a
             // product has to leave the low count.
             ok("adjust_stock", {{"input",
                                  {{"variantId", filter},
                                   {"mode", "count"},
                                   {"qtyMilli", 3000},
                                   {"reason", "shelf check"},
                                   {"serials", Json::array()}}}});
             ok("adjust_stock", {{"input",
                                  {{"variantId", oil},
                                   {"mode", "damage"},
                                   {"qtyMilli", 1000},
                                   {"reason", "leaking"},
                                   {"serials", Json::array()}}}});
         }},
        {"a transfer to the second warehouse",
         [&] {
             // Moves stock between warehouses without changing the shop's total for the oil.
             ok("transfer_stock",
                {{"input",
                  {{"toWarehouseId", store},
                   {"lines", Json::array({{{"variantId", oil}, {"qtyMilli", 2000}, {"serials", Json::array()}}})},
                   {"notes", ""}}}});
         }},
        {"a new cost, price and reorder point",
         [&] { ok("save_product", product_args("Engine Oil 4L", 7777, 9000, true, product_of(oil))); }},
        {"a product made inactive",
         [&] { ok("save_product", product_args("Oil Filter", 333, 2000, false, product_of(filter))); }},
        {"a bill voided",
         [&] {
             // By now the filter on this bill is inactive, so the void touches stock of a product
             // outside the attention counts.
             ok("delete_invoice", {{"id", voided}, {"reason", "typed twice"}});
         }},
        {"a product deleted",
         [&] {
             // The plugs were sold below zero, so the deletion has to take them out of that count.
             ok("delete_product", {{"id", product_of(plug)}, {"reason", "discontinued"}});
         }},
    };
    // A first comparison before any trading, so a later mismatch belongs to the operation named in
    // its message.
    expect_as_counted("new products");
    for (const auto& operation : operations) {
        operation.run();
        expect_as_counted(operation.name);
        // Summed over the whole run, since the low count may rightly be 0 after a single step;
        // equal figures would prove little if they stayed at zero throughout.
        low_seen += low_stock();
    }
    EXPECT_GT(low_seen, 0) << "no operation left a product low: the figures were never more than zeros";
}

}  // namespace
}  // namespace tdm::testing
