// Resolving sale lines against the catalogue: kinds, units, prices, memberships, tyres and stock,
// and what saving such lines does to stock and memberships.
#include <gtest/gtest.h>

#include "services/invoice/invoice_shop.h"

namespace tdm::testing {
namespace {

class SaleLines : public InvoiceShop {
protected:
    // Previews the draft and answers its first line as the program resolved it, without saving
    // anything.
    Json first_line(const Json& d) { return preview(d)["lines"][0]; }
};

TEST_F(SaleLines, free_service_and_labour_lines) {
    set_module("services", true);
    const auto wash =
        sql("INSERT INTO free_services (uuid, name, created_at, updated_at) VALUES (?1, 'Air check', ?2, ?2)", uuid(),
            now_text());
    // The quantity of 3 and the price of 500 are there to be ignored: a free service resolves to
    // one unit and costs nothing.
    const Json free = {{"kind", "free_service"},
                       {"freeServiceId", wash},
                       {"qtyMilli", 3000},
                       {"unitPricePaisa", 500},
                       {"lineDiscountPaisa", 0}};
    const auto p = preview(draft({free}));
    EXPECT_EQ(p["lines"][0]["baseQtyMilli"], 1000);
    EXPECT_EQ(p["totals"]["totalPaisa"], 0);

    auto labour = [](const std::string& text, std::int64_t qty) {
        return Json{{"kind", "service"},
                    {"qtyMilli", qty},
                    {"unitPricePaisa", 150000},
                    {"lineDiscountPaisa", 0},
                    {"description", text}};
    };
    // The description may have up to 120 characters. One more, only blanks, or a quantity of 0 all
    // fail under the same key.
    EXPECT_EQ(first_line(draft({labour(std::string(120, 'x'), 1000)}))["isFractional"], true);
    EXPECT_EQ(preview_error(draft({labour(std::string(121, 'x'), 1000)})), "errors.labourLine");
    EXPECT_EQ(preview_error(draft({labour("   ", 1000)})), "errors.labourLine");
    EXPECT_EQ(preview_error(draft({labour("Tuning", 0)})), "errors.labourLine");
    // With the module off the line that was fine before is refused by error code, before any
    // message key about the line itself matters.
    set_module("services", false);
    EXPECT_EQ(error_code("preview_invoice", {{"draft", draft({labour("Tuning", 1000)})}, {"editingId", nullptr}}),
              "module_off");
}

TEST_F(SaleLines, kinds_must_match_the_product_and_buy_back_needs_its_category) {
    set_module("services", true);
    const auto service = add_item("Alignment", 5000, {.kind = "service"});
    // The line still says "product" while the item is a service, so it is refused even though the
    // quantity looks fine.
    EXPECT_EQ(preview_error(draft({line(service, 1000)})), "errors.quantity");
    const auto closed = add_category("Used parts", std::nullopt, 1, false);
    const auto open = add_category("Batteries", std::nullopt, 1, true);
    const auto part = add_item("Old alternator", 40000, {.category = closed});
    const auto battery = add_item("Old battery", 40000, {.cost = 20000, .category = open});
    EXPECT_EQ(preview_error(draft({line(part, -2000, {{"kind", "buyback"}})})), "errors.buybackNotAllowed");
    // A buy-back needs a negative quantity; the open category alone does not make a positive one
    // valid.
    EXPECT_EQ(preview_error(draft({line(battery, 2000, {{"kind", "buyback"}})})), "errors.quantity");

    // A buy-back against a sale: stock comes in at the price paid and re-averages the cost.
    const auto sold = add_item("Battery", 100000);
    stock_in(sold, 5000);
    // The sale of 100000 outweighs the 2 x 40000 bought back, so the total stays positive. The
    // battery had no stock, so its old cost of 20000 carries no weight and the average becomes the
    // 40000 just paid.
    save(draft({line(sold, 1000), line(battery, -2000, {{"kind", "buyback"}})}));
    EXPECT_EQ(stock_of(battery), 2000);
    EXPECT_EQ(number("SELECT cost_paisa FROM product_variants WHERE id = ?1", battery), 40000);
    EXPECT_EQ(count("SELECT COUNT(*) FROM inventory_log WHERE kind = 'buyback' AND unit_cost_paisa = 40000"), 1);
}

TEST_F(SaleLines, sale_units_convert_to_base_and_whole_units_are_kept) {
    const auto bottle = add_item("Water 500ml", 5000);
    stock_in(bottle, 100000);
    const auto carton = unit_id("carton");
    // The factor is in thousandths: 12000 means one carton is 12 pieces. Two cartons thus become
    // 24000 in the base unit, and the carton price is 12 x 5000 = 60000.
    sql("INSERT INTO unit_conversions (uuid, product_id, from_unit_id, to_unit_id, factor_milli, sellable, "
        "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, 12000, 1, ?5, ?5)",
        uuid(), product_of(bottle), carton, unit_id("pcs"), now_text());
    const auto l = first_line(draft({line(bottle, 2000, {{"saleUnitId", carton}})}));
    EXPECT_EQ(l["baseQtyMilli"], 24000);
    EXPECT_EQ(l["unitPricePaisa"], 60000);
    EXPECT_EQ(l["unitCode"], "carton");
    EXPECT_EQ(l["units"].size(), 2u);
    // One and a half cartons would be 18 whole pieces, yet the line is refused, so wholeness is
    // judged in the unit sold and not only in the base unit.
    EXPECT_EQ(preview_error(draft({line(bottle, 1500, {{"saleUnitId", carton}})})), "errors.wholeUnits");
    // The drum is a known unit but has no conversion for this product.
    EXPECT_EQ(preview_error(draft({line(bottle, 1000, {{"saleUnitId", unit_id("drum")}})})), "errors.saleUnit");
    const auto view = save(draft({line(bottle, 2000, {{"saleUnitId", carton}})}));
    EXPECT_EQ(view["items"][0]["qtyMilli"], 24000);
    EXPECT_EQ(view["items"][0]["saleQtyMilli"], 2000);
    EXPECT_EQ(view["items"][0]["unitFactorMilli"], 12000);
    EXPECT_EQ(view["grossPaisa"], 120000);
    // Stock moves in base units: 100000 - 24000.
    EXPECT_EQ(stock_of(bottle), 76000);
}

// The same draft is previewed twice. First the typed 777 is ignored and the catalogue's 1000
// counts; after the setting changes, the typed price is used.
TEST_F(SaleLines, typed_prices_count_only_when_prices_are_editable) {
    const auto item = add_item("Filter", 1000);
    stock_in(item, 10000);
    const Json typed = draft({line(item, 1000, {{"unitPricePaisa", 777}})});
    EXPECT_EQ(preview(typed)["totals"]["totalPaisa"], 1000);
    set_setting("price_edit_mode", "'editable'");
    EXPECT_EQ(preview(typed)["totals"]["totalPaisa"], 800);  // 777 rounded to the rupee
}

// The catalogue rows of a bill are read together: a variant named twice is the same row for both
// lines, and a missing one fails at its own line, after the lines before it were checked.
TEST_F(SaleLines, a_variant_on_two_lines_and_a_gone_variant_among_good_ones) {
    const auto oil = add_item("Oil 4L", 250000);
    stock_in(oil, 3000);
    const auto filter = add_item("Filter", 1000);
    stock_in(filter, 5000);
    // The oil appears twice for 4 units in total against a stock of 3. The bill comes to 2 x
    // 500000 + 1000.
    const Json twice = draft({line(oil, 2000), line(filter, 1000), line(oil, 2000)});
    const auto p = preview(twice);
    ASSERT_EQ(p["lines"].size(), 3u);
    EXPECT_EQ(p["lines"][0], p["lines"][2]);
    // The second oil line shows the same 3000 as the first; the preview does not take the earlier
    // line's quantity off it.
    EXPECT_EQ(p["lines"][2]["stockMilli"], 3000);
    EXPECT_EQ(p["totals"]["totalPaisa"], 1001000);
    const auto view = save(twice);
    EXPECT_EQ(view["items"].size(), 3u);
    EXPECT_EQ(view["items"][2]["description"], "Oil 4L");
    // Both oil lines were booked: 3000 - 4000. Selling below zero is allowed under the default
    // setting.
    EXPECT_EQ(stock_of(oil), -1000);

    const auto service = add_item("Alignment", 5000, {.kind = "service"});
    const auto gone = add_item("Old filter", 1000);
    exec("UPDATE product_variants SET deleted_at = '2026-10-01T00:00:00.000Z' WHERE id = " + std::to_string(gone));
    const auto gone_product = add_item("Old oil", 1000);
    exec("UPDATE products SET deleted_at = '2026-10-01T00:00:00.000Z' WHERE id = " +
         std::to_string(product_of(gone_product)));
    const auto inactive = add_item("Paused", 1000);
    exec("UPDATE product_variants SET is_active = 0 WHERE id = " + std::to_string(inactive));
    // An unknown id, a deleted variant and a deleted product give the same key, while an inactive
    // variant has its own. The last two rows put a faulty line before a missing one and expect the
    // earlier fault, which fixes the order of checking.
    const std::vector<std::pair<std::vector<Json>, std::string>> cases{
        {{line(filter, 1000), line(999999, 1000)}, "errors.productGone"},
        {{line(filter, 1000), line(gone, 1000), line(oil, 1000)}, "errors.productGone"},
        {{line(gone_product, 1000), line(filter, 1000)}, "errors.productGone"},
        {{line(filter, 1000), line(inactive, 1000)}, "errors.productInactive"},
        {{line(filter, 1000), line(service, 1000), line(gone, 1000)}, "errors.quantity"},
        {{line(filter, 1500), line(999999, 1000)}, "errors.wholeUnits"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& [lines, key] = cases[i];
        EXPECT_EQ(preview_error(draft(lines)), key);
        EXPECT_EQ(save_error(draft(lines)), key);
    }
    // Only the saved bill took a filter, 5000 - 1000; the refused saves left the stock untouched.
    EXPECT_EQ(stock_of(filter), 4000);
}

TEST_F(SaleLines, stock_short_warns_or_refuses_by_setting) {
    const auto item = add_item("Filter", 1000);
    stock_in(item, 1000);
    const Json two = draft({line(item, 2000)});
    const auto p = preview(two);
    EXPECT_EQ(p["lines"][0]["stockMilli"], 1000);
    // The warning counts lines from 1, not from 0.
    EXPECT_EQ(p["warnings"], Json::array({{{"line", 1}, {"key", "pos.lowStockWarning"}}}));
    // The same draft that only warned is refused once selling beyond the stock is switched off.
    set_setting("sell_zero_stock", "0");
    EXPECT_EQ(preview_error(two), "errors.outOfStock");
}

TEST_F(SaleLines, tyre_positions_are_checked_over_the_whole_bill) {
    set_module("tyre_specs", true);
    set_module("vehicles", true);
    const auto tyre = add_item("Tyre 185/65R15", 1500000);
    stock_in(tyre, 10000);
    sql("INSERT INTO tyre_specs (product_id, width, profile, rim) VALUES (?1, 185, 65, 15)", product_of(tyre));
    const auto customer = add_customer("Rafiq");
    const auto car = sql("INSERT INTO vehicles (uuid, customer_id, reg_no, vehicle_key, created_at, updated_at) "
                         "VALUES (?1, ?2, 'LEA-123', 'LEA123', ?3, ?3)",
                         uuid(), customer, now_text());
    // Positions are tied to a vehicle, and the vehicle to its customer, so both ids go on the
    // bill.
    auto bill = [&](std::vector<Json> lines) { return draft(lines, {{"customerId", customer}, {"vehicleId", car}}); };
    auto tyres = [&](std::int64_t qty, Json positions) { return line(tyre, qty, {{"tyrePositions", positions}}); };
    EXPECT_EQ(first_line(bill({tyres(2000, {"FL", "FR"})}))["tyre"], true);
    EXPECT_EQ(preview_error(bill({tyres(2000, {"FL", "FL"})})), "errors.tyrePositions");
    // Two separate lines name FL, so the duplicate can only be found by looking across lines.
    // Json::array is spelled out because a brace list with a single element may turn into a plain
    // string instead of an array. The next checks refuse lower case and three positions for two
    // tyres.
    EXPECT_EQ(preview_error(bill({tyres(1000, Json::array({"FL"})), tyres(1000, Json::array({"FL"}))})),
              "errors.tyrePositions");
    EXPECT_EQ(preview_error(bill({tyres(2000, {"fl", "FR"})})), "errors.tyrePositions");
    EXPECT_EQ(preview_error(bill({tyres(2000, {"FL", "FR", "RL"})})), "errors.tyrePositions");

    save(bill({tyres(1000, Json::array({"FL"}))}));
    // A second tyre at the same position takes the first one off: only one FL row stays open, and
    // the closed one names the bill that replaced it.
    save(bill({tyres(1000, Json::array({"FL"}))}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM vehicle_tyres_fitted WHERE position = 'FL' AND removed_on IS NULL"), 1);
    // The literal 2 relies on these being the first two bills saved in this test's database.
    EXPECT_EQ(count("SELECT COUNT(*) FROM vehicle_tyres_fitted WHERE removed_by_invoice_id = 2"), 1);
}

TEST_F(SaleLines, washes_taken_from_a_membership_are_free_until_used_up) {
    set_module("wash_packages", true);
    const auto customer = add_customer("Rafiq");
    const auto soap = add_item("Shampoo", 1000);
    const auto wash = add_item("Full wash", 80000, {.kind = "package"});
    // One wash uses 250 thousandths of shampoo, so four washes take a whole unit.
    sql("INSERT INTO package_supplies (product_id, supply_variant_id, qty_milli) VALUES (?1, ?2, 250)",
        product_of(wash), soap);
    const auto plan = add_item("Wash card", 300000, {.kind = "membership"});
    // add_item does not write the membership columns, so they are set afterwards: five washes
    // within 30 days.
    exec("UPDATE products SET membership_kind = 'count', membership_washes = 5, membership_days = 30 WHERE id = " +
         std::to_string(product_of(plan)));
    const Json membership_line = line(plan, 1000, {{"kind", "membership"}});
    EXPECT_EQ(preview_error(draft({membership_line})), "errors.membershipCustomer");
    save(draft({membership_line}, {{"customerId", customer}}));
    const auto card = number("SELECT id FROM memberships WHERE customer_id = ?1", customer);
    // The query answers 1 when the comparison holds. Thirty days from 2026-10-09 is 2026-11-08.
    EXPECT_EQ(number("SELECT ends_on = '2026-11-08' FROM memberships WHERE id = ?1", card), 1);

    auto wash_line = [&](std::int64_t qty) { return line(wash, qty, {{"kind", "package"}, {"membershipId", card}}); };
    const auto view = save(draft({wash_line(4000)}, {{"customerId", customer}}));
    EXPECT_EQ(view["invoice"]["totalPaisa"], 0);
    EXPECT_EQ(stock_of(soap), -1000);  // supplies may go below zero
    // Four of the five washes are gone, so two more do not fit and the whole line is refused, not
    // just the excess. A single one still fits and closes the card.
    EXPECT_EQ(preview_error(draft({wash_line(2000)}, {{"customerId", customer}})), "errors.membershipUsedUp");
    save(draft({wash_line(1000)}, {{"customerId", customer}}));
    EXPECT_EQ(number("SELECT status = 'used_up' AND washes_used = 5 FROM memberships WHERE id = ?1", card), 1);
    // This bill names no customer, and the card has no wash left either.
    EXPECT_EQ(preview_error(draft({wash_line(1000)})), "errors.membershipInvalid");
}

}  // namespace
}  // namespace tdm::testing
