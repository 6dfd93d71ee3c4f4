// Every amount of money a write takes (a price, a cost, a discount, a charge, a payment, a line's
// quantity x price, a bill's total) is bounded by one entry's largest amount, so that the reads
// that add them up never pass 64 bits: past the bound the write is refused with the amount key,
// at it the write goes through, and the day, the dashboard, the stock list and the reports still
// answer over a shop full of such entries.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "commands/purchases_shop.h"
#include "core/entry_bounds.h"
#include "products/product_fixture.h"

namespace tdm::testing {
namespace {

// The product file cases at the end of the first test fix its size: 1000000000 rupees pass and one
// paisa more does not, so it is 100,000,000,000 paisa.
constexpr std::int64_t kBound = money::kLargestEntryPaisa;
constexpr const char* kToday = "2026-10-09";

// The builders below return whole command arguments with the amount under test left as a
// parameter. A refused call and an accepted one then differ in that amount, apart from the names
// and codes that must be new each time.
class EntryAmountCaps : public PurchasesShop {
protected:
    void SetUp() override {
        PurchasesShop::SetUp();
        // The cases write variants, coupons, vehicles and job cards; with their modules on, the
        // amount is what decides the outcome.
        for (const char* module : {"variants", "coupons", "vehicles", "services", "job_cards", "wash_packages"})
            set_module(module, true);
        // The drafts carry service charges, shipping and prices other than the product's own, and
        // these settings let a sale do so.
        exec("UPDATE shop_settings SET service_charges_enabled = 1, shipping_enabled = 1, price_edit_mode = 'editable' "
             "WHERE id = 1");
        supplier = add_supplier("Karim Traders");
        customer = add_customer("Bilal");
        car = add_vehicle(customer, "LEA-1234", "LEA1234");
        // Gold sits at the bound in price and cost, silver at one paisa, so a bill can be filled
        // to the bound with one and tipped over with the other. Each has 1,000,000 thousandths in
        // stock, that is 1000 units, far more than the sales here take.
        gold = add_product({.name = "Gold", .pricePaisa = kBound, .costPaisa = kBound, .stockMilli = 1'000'000});
        silver = add_product({.name = "Silver", .pricePaisa = 1, .costPaisa = 1, .stockMilli = 1'000'000});
        oil = add_product({.name = "Oil", .unit = "l"});
        // The pack factor is in thousandths of the base unit, so 500 makes two boxes to the litre.
        add_pack_unit(oil, "box", 500);  // half a litre
    }

    // The changes are handed to draft() for the fields of the bill itself; changes to a line go in
    // through line().
    Json sale(const Json& lines, const Json& changes = Json::object()) { return draft(lines, customer, changes); }
    Json one_line_sale(std::int64_t qty_milli, std::int64_t price, const Json& changes = Json::object()) {
        return sale(Json::array({line(gold, qty_milli, price)}), changes);
    }
    // payInFull is off so that the amount listed here is what the sale is paid with.
    Json paid_by(std::int64_t amount) {
        return Json{{"payInFull", false},
                    {"payments",
                     Json::array(
                         {{{"paymentTypeId", payment_type("cash")}, {"amountPaisa", amount}, {"reference", ""}}})}};
    }
    // A null id asks for a new card. Parts and labour may each be an empty array, which lets a
    // case test one of them alone.
    Json job_card(const Json& parts, const Json& labour) const {
        return {{"id", nullptr},
                {"input",
                 {{"customerId", customer},
                  {"vehicleId", car},
                  {"odometerKm", nullptr},
                  {"fuelLevel", ""},
                  {"complaints", ""},
                  {"checklist", Json::array()},
                  {"parts", parts},
                  {"labour", labour},
                  {"mechanicStaffId", nullptr},
                  {"bay", nullptr},
                  {"promisedAt", nullptr},
                  {"notes", ""}}}};
    }
    static Json labour(std::int64_t amount) {
        // The hours are zero, yet the amount stands: labour is charged by the amount typed and not
        // worked out from time.
        return Json::array(
            {{{"description", "Tuning"}, {"mechanicStaffId", nullptr}, {"hoursMilli", 0}, {"amountPaisa", amount}}});
    }
    Json job_part(std::int64_t qty_milli, std::int64_t price) const {
        return Json::array({{{"variantId", gold}, {"qtyMilli", qty_milli}, {"pricePaisa", price}, {"notes", ""}}});
    }
    // The defaults make a percentage coupon with no limits. A key given in the changes replaces
    // the default whole, so a list or an object is not merged.
    static Json coupon(const std::string& code, const Json& changes) {
        Json c{{"code", code},
               {"customerId", nullptr},
               {"discountKind", "percent"},
               {"discountValue", 1000},
               {"maxDiscountPaisa", nullptr},
               {"minBillPaisa", 0},
               {"startsOn", nullptr},
               {"expiresOn", nullptr},
               {"usageLimitTotal", nullptr},
               {"usageLimitPerCustomer", nullptr},
               {"categoryIds", Json::array()},
               {"isActive", true}};
        for (const auto& [key, value] : changes.items()) c[key] = value;
        return {{"id", nullptr}, {"data", c}};
    }
    static Json product_args(const Json& changes) {
        // The counter gives each product a new name, "Bar 1", "Bar 2" and so on. It is static, so
        // it runs on across tests in one process and no test should count on a given number.
        static int made = 0;
        Json p = ProductShop::product("Bar " + std::to_string(++made));
        for (const auto& [key, value] : changes.items()) p[key] = value;
        return {{"id", nullptr}, {"input", {{"data", p}, {"image", {{"kind", "keep"}}}}}};
    }
    // The variant's option1 has to be one of the values listed for the first option, here "S";
    // option2 stays empty as there is no second option.
    static Json variant_product(std::int64_t price) {
        return product_args({{"options", Json::array({{{"name", "Size"}, {"values", {"S"}}}})},
                             {"variants", Json::array({{{"option1", "S"},
                                                        {"option2", ""},
                                                        {"sku", ""},
                                                        {"barcode", ""},
                                                        {"retailPricePaisa", price},
                                                        {"isActive", true}}})}});
    }
    // Nothing is paid with the purchase, so the only amounts in play are those of the lines and
    // the charges.
    Json purchase(const Json& lines, const Json& changes = Json::object()) const {
        return {{"input", order(supplier, lines, changes)}, {"pay", pay(0)}};
    }
    Json supplier_return(std::int64_t unit_cost) const {
        return {{"input",
                 {{"supplierId", supplier},
                  {"lines", Json::array({{{"variantId", gold}, {"qtyMilli", 1000}, {"unitCostPaisa", unit_cost}}})},
                  {"reason", "damaged"}}}};
    }
    // The price is part of the file name, so the two files a test writes do not overwrite each
    // other, and part of the product's name as well. The price is text in rupees, not paisa.
    std::string product_file(const std::string& retail_price) {
        const auto path = dir.path() / ("products-" + retail_price + ".csv");
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // a command opens the path.
        std::ofstream(path, std::ios::binary)
            << "name,retail_price,cost_price\nBar " << retail_price << "," << retail_price << ",1\n";
        return path.string();
    }
    // The ids are zero until SetUp has run; the builders read them at each call.
    std::int64_t supplier = 0;
    std::int64_t customer = 0;
    std::int64_t car = 0;
    std::int64_t gold = 0;
    std::int64_t silver = 0;
    std::int64_t oil = 0;
};

TEST_F(EntryAmountCaps, every_amount_a_write_takes_is_refused_past_the_bound_and_taken_at_it) {
    // The edit case needs a stored bill to work on. It is saved at a small price, and the refused
    // edit is tried before the accepted one.
    const std::int64_t edited = save_sale(one_line_sale(1000, 100));
    // The bound divides by four without remainder, so four units at this price come to the bound
    // exactly, and one paisa more on the price gives a line four paisa past it.
    const std::int64_t quarter = kBound / 4;
    // Legend: what is written, the command, its arguments for an amount, the amount just past the
    // bound, the amount at it (for a line of four units, a quarter of the bound).
    struct Case {
        const char* name;
        const char* command;
        // A function rather than ready arguments, because the same request is built twice with
        // different amounts. The lambdas capture by reference, so the table must not outlive this
        // test's locals.
        std::function<Json(std::int64_t)> args;
        std::int64_t past;
        std::int64_t at;
    } cases[] = {
        {"sale: unit price", "save_invoice",
         [&](auto v) {
             return Json{{"draft", one_line_sale(1000, v)}};
         },
         kBound + 1, kBound},
        {"sale: four units x price", "save_invoice",
         [&](auto v) {
             // The price alone is far below the bound; it is the product with the quantity, 4000
             // thousandths or four units, that passes it.
             return Json{{"draft", one_line_sale(4000, v)}};
         },
         quarter + 1, quarter},
        {"sale: line discount", "save_invoice",
         [&](auto v) {
             // The line itself is worth the bound, so the largest discount takes off the whole
             // line and no more.
             return Json{{"draft", sale(Json::array({line(gold, 1000, kBound, {{"lineDiscountPaisa", v}})}))}};
         },
         kBound + 1, kBound},
        {"sale: invoice discount", "save_invoice",
         [&](auto v) {
             return Json{{"draft", one_line_sale(1000, kBound,
                                                 {{"invoiceDiscountKind", "amount"}, {"invoiceDiscountValue", v}})}};
         },
         kBound + 1, kBound},
        {"sale: service charges", "save_invoice",
         [&](auto v) {
             // The goods cost one paisa, so a charge of the bound less one brings the total to the
             // bound exactly. A charge at the bound itself would push the total over.
             return Json{{"draft", one_line_sale(1000, 1, {{"serviceChargesPaisa", v}})}};
         },
         kBound + 1, kBound - 1},
        {"sale: shipping", "save_invoice",
         [&](auto v) {
             return Json{{"draft", one_line_sale(1000, 1, {{"shippingPaisa", v}})}};
         },
         kBound + 1, kBound - 1},
        // A rupee over: the shop rounds bills to the rupee.
        {"sale: the bill's total", "save_invoice",
         [&](auto v) {
             // Neither line is past the bound alone: gold fills it and silver adds the excess. At
             // zero the silver line is free and the total stays at the bound.
             return Json{{"draft", sale(Json::array({line(gold, 1000, kBound), line(silver, 1000, v)}))}};
         },
         100, 0},
        {"sale: a payment", "save_invoice",
         [&](auto v) {
             // The bill is worth the bound, so the accepted payment settles it exactly.
             return Json{{"draft", one_line_sale(1000, kBound, paid_by(v))}};
         },
         kBound + 1, kBound},
        {"sale: cash tendered", "save_invoice",
         [&](auto v) {
             return Json{{"draft", one_line_sale(1000, kBound, {{"cashTenderedPaisa", v}})}};
         },
         kBound + 1, kBound},
        {"preview: unit price", "preview_invoice",
         [&](auto v) {
             // The preview is held to the same bound as the save, so a cashier meets the refusal
             // before saving.
             return Json{{"draft", one_line_sale(1000, v)}, {"editingId", nullptr}};
         },
         kBound + 1, kBound},
        {"edit of a stored sale: unit price", "edit_invoice",
         [&](auto v) {
             return Json{{"id", edited}, {"draft", one_line_sale(1000, v)}, {"reason", "price typed"}};
         },
         kBound + 1, kBound},
        {"purchase: unit cost", "stock_in", [&](auto v) { return purchase(po_line(gold, 1000, v)); }, kBound + 1,
         kBound},
        {"purchase: four units x cost", "stock_in", [&](auto v) { return purchase(po_line(gold, 4000, v)); },
         quarter + 1, quarter},
        {"purchase: cost of a litre, bought by the half litre", "stock_in",
         [&](auto v) {
             // The cost is typed per box and checked per litre: half the bound for a box is the
             // bound for a litre, and one paisa more on the box is two on the litre.
             return purchase(po_line(oil, 1000, v, {{"unitId", unit_id("box")}}));
         },
         kBound / 2 + 1, kBound / 2},
        {"purchase: new retail price", "stock_in",
         [&](auto v) {
             // The unit cost is kept at one paisa so that only the new retail price can pass the
             // bound.
             return purchase(po_line(gold, 1000, 1, {{"retailPricePaisa", v}}));
         },
         kBound + 1, kBound},
        {"purchase: other charges", "stock_in",
         [&](auto v) {
             return purchase(po_line(gold, 1000, 1), {{"otherChargesPaisa", v}});
         },
         kBound + 1, kBound - 1},
        {"purchase: the bill's total", "stock_in",
         [&](auto v) {
             // One paisa over is enough here, where a sale needs a hundred, as a purchase total is
             // not rounded to the rupee.
             return purchase(Json::array({po_line(gold, 1000, kBound), po_line(silver, 1000, v)}));
         },
         1, 0},
        {"purchase order: unit cost", "save_purchase_order",
         [&](auto v) { return save_args(order(supplier, po_line(gold, 1000, v)), true); }, kBound + 1, kBound},
        {"return to the supplier: unit cost", "return_to_supplier", [&](auto v) { return supplier_return(v); },
         kBound + 1, kBound},
        {"product: retail price", "save_product",
         [&](auto v) {
             return product_args({{"retailPricePaisa", v}});
         },
         kBound + 1, kBound},
        {"product: cost", "save_product",
         [&](auto v) {
             return product_args({{"costPaisa", v}});
         },
         kBound + 1, kBound},
        {"product: fixed commission", "save_product",
         [&](auto v) {
             // The kind is set to fixed so that the value is an amount of money and not a
             // percentage.
             return product_args({{"commissionKind", "fixed"}, {"commissionValue", v}});
         },
         kBound + 1, kBound},
        {"product: a price by vehicle type", "save_product",
         [&](auto v) {
             return product_args({{"packagePrices", Json::array({{{"vehicleType", "car"}, {"pricePaisa", v}}})}});
         },
         kBound + 1, kBound},
        {"product: the price of a carton sold whole", "save_product",
         [&](auto v) {
             // The bound applies to the carton's own price: a carton of 12 pieces may cost as much
             // as any single entry, and the price is not multiplied by the pieces.
             return product_args({{"unitId", unit_id("pcs")},
                                  {"purchaseUnits", Json::array({{{"unitId", unit_id("carton")},
                                                                  {"factorMilli", 12000},
                                                                  {"sellable", true},
                                                                  {"salePricePaisa", v}}})}});
         },
         kBound + 1, kBound},
        {"product: a variant's price", "save_product", [&](auto v) { return variant_product(v); }, kBound + 1, kBound},
        {"job card: part price", "save_job_card", [&](auto v) { return job_card(job_part(1000, v), Json::array()); },
         kBound + 1, kBound},
        {"job card: four parts x price", "save_job_card",
         [&](auto v) { return job_card(job_part(4000, v), Json::array()); }, quarter + 1, quarter},
        {"job card: labour", "save_job_card", [&](auto v) { return job_card(Json::array(), labour(v)); }, kBound + 1,
         kBound},
        {"job card: the estimate", "save_job_card", [&](auto v) { return job_card(job_part(1000, kBound), labour(v)); },
         1, 0},
        {"coupon: smallest bill", "save_coupon",
         [&](auto v) {
             // The amount is part of the code, so the two calls do not ask for the same coupon
             // code twice.
             return coupon("MIN" + std::to_string(v), {{"minBillPaisa", v}});
         },
         kBound + 1, kBound},
        {"coupon: largest discount", "save_coupon",
         [&](auto v) {
             return coupon("MAX" + std::to_string(v), {{"maxDiscountPaisa", v}});
         },
         kBound + 1, kBound},
    };
    // The refused call goes first, and the accepted one then shows that the rest of the request
    // was sound. Accepted writes are kept, so sales, stock and products pile up from case to case;
    // a new case must not rely on an untouched shop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(error_key(c.command, c.args(c.past)), "errors.amountTooLarge");
        ok(c.command, c.args(c.at));
    }

    // A product file: the line past the bound is named at its column, the line at it passes.
    const auto issues = ok("preview_product_import", {{"path", product_file("1000000000.01")}})["issues"];
    // An assertion and not an expectation, since the next lines read the first issue. The file's
    // price is one paisa past the bound, which also shows that the fraction is not dropped before
    // the check.
    ASSERT_EQ(issues.size(), 1u) << issues.dump();
    EXPECT_EQ(issues[0]["column"], "retail_price");
    EXPECT_EQ(issues[0]["messageKey"], "errors.amountTooLarge");
    EXPECT_EQ(ok("import_products", {{"path", product_file("1000000000")}})["issues"], Json::array());
}

// Two sales, two purchases and a product at the bound: every read over the day still answers.
TEST_F(EntryAmountCaps, reads_over_entries_at_the_bound_answer) {
    // Two of each, so that a sum over the day goes past one entry's bound; the bound limits an
    // entry and not a total.
    for (int i = 0; i < 2; ++i) {
        save_sale(one_line_sale(1000, kBound));
        ok("stock_in", purchase(po_line(gold, 1000, kBound)));
    }
    ok("save_product", product_args({{"retailPricePaisa", kBound}, {"costPaisa", kBound}}));
    // The null ids leave the filter open, so every entry of the day is included in the sums.
    const Json today{{"dateFrom", kToday}, {"dateTo", kToday},      {"customerId", nullptr}, {"userId", nullptr},
                     {"staffId", nullptr}, {"categoryId", nullptr}, {"brandId", nullptr},    {"supplierId", nullptr}};
    // ok() is the whole check from here on: the reads have to answer, and their figures are not
    // compared.
    ok("dashboard");
    ok("cash_day", {{"date", kToday}});
    ok("report_summary", {{"filter", today}});
    ok("stock_list", {{"filter",
                       {{"q", ""},
                        {"warehouseId", nullptr},
                        {"lowStock", false},
                        {"negative", false},
                        {"limit", nullptr},
                        {"offset", nullptr}}}});
    for (const char* id : {"sales", "daily", "products", "purchases", "cash", "profit_loss", "stock_value"}) {
        SCOPED_TRACE(id);
        ok("run_report", {{"id", id}, {"filter", today}, {"firstRows", nullptr}});
    }
    // Closing comes last, so that the reads above see the day while it is still open.
    ok("close_day",
       {{"input", {{"businessDate", nullptr}, {"countedPaisa", 0}, {"denominations", nullptr}, {"note", ""}}}});
}

}  // namespace
}  // namespace tdm::testing
