// One card as get_job_card shows it: stock on hand of each part, deleted catalogue rows still
// shown, the vehicle text, a checklist that cannot be read, and cards that are gone.
#include <gtest/gtest.h>

#include "services/jobcards/jobcard_shop.h"

namespace tdm::testing {
namespace {

// Makes cards through the shop's helpers, alters stock, product or card rows with SQL behind the
// commands, and reads each card back with get_job_card. This shows how the view copes with rows
// that changed after the card was saved.
class JobCardView : public JobCardShop {};

TEST_F(JobCardView, parts_show_stock_over_every_warehouse_and_deleted_products_still_show) {
    const auto filter = add_item("Oil filter", 900);
    const auto pads = add_item("Brake pads", 4000);
    const auto bulb = add_item("Bulb", 300);
    stock_in(filter, 3000);
    const auto second = sql("INSERT INTO warehouses (uuid, name, created_at, updated_at) VALUES (?1, 'Store', ?2, ?2)",
                            uuid(), now_text());
    // The filter now has 3000 in one warehouse and 2000 in the other, shown as 5000. The 700
    // damaged are not taken off.
    sql("INSERT INTO stock_levels (variant_id, warehouse_id, qty_milli, damaged_milli, updated_at) "
        "VALUES (?1, ?2, 2000, 700, ?3)",
        filter, second, now_text());
    sql("INSERT INTO stock_levels (variant_id, warehouse_id, qty_milli, updated_at) VALUES (?1, ?2, -1500, ?3)", pads,
        warehouse(), now_text());  // sold at zero stock
    const auto ali = add_staff("Ali");
    const auto id = new_card({{"parts", {part(filter, 1000, 900), part(pads, 1000, 4000), part(bulb, 1499, 333)}},
                              {"labour", {labour("Fit pads", 2000, ali), labour("Check lights", 500)}}});
    // Deleted after the card was saved, so the card keeps a line whose product is gone from the
    // catalogue.
    sql("UPDATE products SET deleted_at = ?1 WHERE id = ?2", now_text(), product_of(bulb));

    const auto view = ok("get_job_card", {{"id", id}});
    ASSERT_EQ(view["parts"].size(), 3u);
    EXPECT_EQ(view["parts"][0]["stockMilli"], 5000);
    // Negative stock is shown as it is, not raised to zero.
    EXPECT_EQ(view["parts"][1]["stockMilli"], -1500);
    // No stock was put in for the bulb, which reads as 0 and not as null.
    EXPECT_EQ(view["parts"][2]["stockMilli"], 0);
    EXPECT_EQ(view["parts"][2]["name"], "Bulb");
    // 1499 thousandths at 333 make 499.167, rounded to 499.
    EXPECT_EQ(view["parts"][2]["totalPaisa"], 499);
    EXPECT_EQ(view["labour"][0]["mechanic"], "Ali");
    EXPECT_EQ(view["labour"][1]["mechanicStaffId"], nullptr);
    EXPECT_EQ(view["labour"][1]["mechanic"], nullptr);
    EXPECT_EQ(view["partsPaisa"].get<std::int64_t>() + view["labourPaisa"].get<std::int64_t>(), view["estimatePaisa"]);
}

TEST_F(JobCardView, vehicle_text_checklist_and_missing_cards) {
    const auto only_model = add_vehicle(owner, "ISB 1", "", "Civic");
    const auto neither = add_vehicle(owner, "ISB 2");
    // Legend: vehicle, expected vehicle text.
    struct Case {
        std::int64_t vehicle;
        const char* text;
    } cases[] = {{car, "Toyota Corolla"}, {only_model, "Civic"}, {neither, ""}};
    // A missing make leaves no leading space before the model, and a vehicle with neither gives an
    // empty text, not null.
    for (const auto& c : cases) {
        EXPECT_EQ(ok("get_job_card", {{"id", new_card({{"vehicleId", c.vehicle}})}})["vehicle"], c.text);
    }

    const auto id = new_card({{"checklist", {check("Tyres", "ok")}}});
    // '{}' is valid JSON but an object where a list is expected; the card still opens, with an
    // empty checklist.
    sql("UPDATE job_cards SET checklist_json = '{}' WHERE id = ?1", id);
    EXPECT_EQ(ok("get_job_card", {{"id", id}})["checklist"], Json::array());

    sql("UPDATE job_cards SET deleted_at = ?1 WHERE id = ?2", now_text(), id);
    EXPECT_EQ(error_code("get_job_card", {{"id", id}}), "not_found");
    EXPECT_EQ(error_code("get_job_card", {{"id", 999}}), "not_found");
    // Signing out comes last because the reads above need a signed-in user.
    sign_out();
    EXPECT_EQ(error_code("get_job_card", {{"id", 1}}), "not_authenticated");
}

}  // namespace
}  // namespace tdm::testing
