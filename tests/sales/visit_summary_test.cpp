// The counter's picture of a returning customer: the last visit, last oil, usable memberships,
// fitted tyres, and the lines of the last visit to sell again.
#include "sales/sales_shop.h"

namespace tdm::testing {
namespace {

// Invoices are written as bare rows here, so a test can choose date, vehicle and customer freely,
// including an invoice with no customer.
class VisitSummary : public SalesShop {
protected:
    std::int64_t invoice_row(std::optional<std::int64_t> customer, std::optional<std::int64_t> vehicle,
                             std::int64_t total, const std::string& date = "2026-10-09") {
        // Numbers follow the order of the calls, starting at INV-1. Deleted rows still count
        // towards the maximum, so a number is not used twice.
        auto seq = number("SELECT COALESCE(MAX(seq), 0) + 1 FROM invoices");
        return insert("INSERT INTO invoices (uuid, invoice_no, seq, business_date, customer_id, vehicle_id, "
                      "warehouse_id, total_paisa, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
                      "?9, ?9)",
                      uuid(), "INV-" + std::to_string(seq), seq, date, customer, vehicle, warehouse(), total,
                      now_text());
    }
    Json summary(std::int64_t customer, std::optional<std::int64_t> vehicle = std::nullopt) {
        return ok("visit_summary", {{"customerId", customer}, {"vehicleId", vehicle ? Json(*vehicle) : Json(nullptr)}});
    }
    // The vehicle comes first here, while summary() takes the customer first; swapping two ids
    // would compile without complaint.
    Json repeat(std::optional<std::int64_t> vehicle, std::optional<std::int64_t> customer) {
        return ok("repeat_last", {{"vehicleId", vehicle ? Json(*vehicle) : Json(nullptr)},
                                  {"customerId", customer ? Json(*customer) : Json(nullptr)}});
    }
};

// Four invoices with rising dates: INV-1 for the car, INV-2 with no vehicle, INV-3 for the car but
// deleted, INV-4 for another customer's vehicle. Each query below should pick a different one or
// none.
TEST_F(VisitSummary, the_last_visit_follows_the_vehicle_then_the_customer) {
    auto ali = add_customer("Ali");
    auto car = add_vehicle(ali, "LEA-1", "LEA1");
    auto bike = add_vehicle(ali, "LEB-2", "LEB2");
    auto stranger = add_vehicle(add_customer("Other"), "LEC-3", "LEC3");
    invoice_row(ali, car, 1000, "2026-10-01");
    invoice_row(ali, std::nullopt, 2000, "2026-10-05");
    auto newest = invoice_row(ali, car, 3000, "2026-10-07");
    // Any text in deleted_at marks the row as deleted; it need not be a time.
    exec("UPDATE invoices SET deleted_at = 'x' WHERE id = " + std::to_string(newest));
    invoice_row(std::nullopt, stranger, 4000, "2026-10-08");

    // Legend: vehicle id, last invoice number, date, total (none: all three null).
    auto s = summary(ali);
    // With no vehicle given, all of Ali's invoices count. INV-3 is the newest but deleted, so
    // INV-2 of 5 October wins over INV-1.
    EXPECT_EQ(s["lastInvoiceNo"], "INV-2");
    EXPECT_EQ(s["lastVisitDate"], "2026-10-05");
    EXPECT_EQ(s["lastTotalPaisa"], 2000);
    EXPECT_TRUE(s["vehicle"].is_null());
    s = summary(ali, car);
    // Naming the car leaves out INV-2, which has no vehicle, and the older INV-1 is what remains.
    EXPECT_EQ(s["lastInvoiceNo"], "INV-1");
    EXPECT_EQ(s["vehicle"]["id"], car);
    s = summary(ali, bike);
    // The bike has no invoices, and the lookup does not fall back to the customer's other visits.
    EXPECT_TRUE(s["lastInvoiceNo"].is_null() && s["lastVisitDate"].is_null() && s["lastTotalPaisa"].is_null());
    s = summary(ali, stranger);  // not Ali's: no vehicle, but its history is still looked up
    EXPECT_TRUE(s["vehicle"].is_null());
    // INV-4 has no customer, so it can only have been found through the vehicle.
    EXPECT_EQ(s["lastInvoiceNo"], "INV-4");
    EXPECT_EQ(s["vehicles"].size(), 2u);

    // The same rule holds for repeating a sale: a vehicle without history gives no lines, even
    // though Ali has invoices. Naming nobody gives an empty list, not an error.
    EXPECT_EQ(repeat(bike, ali).size(), 0u);
    EXPECT_EQ(repeat(std::nullopt, std::nullopt).size(), 0u);
    EXPECT_EQ(summary(add_customer("New"))["lastInvoiceNo"], nullptr);
}

TEST_F(VisitSummary, customer_vehicles_oil_memberships_and_tyres) {
    auto ali = add_customer("Ali", "0300");
    // A deliberately wrong stored balance: 123456 in the answer would mean the column had been
    // used.
    exec("UPDATE customers SET balance_paisa = 123456");  // the summary works the balance out live
    // The opening balance of 700 is Ali's only entry, so it is the whole balance expected below.
    insert("INSERT INTO customer_opening_balances (uuid, customer_id, amount_paisa, as_of_date, created_at, "
           "updated_at) VALUES (?1, ?2, 700, '2026-10-01', ?3, ?3)",
           uuid(), ali, now_text());
    auto car = add_vehicle(ali, "LEA-1", "LEA1");
    auto old = add_vehicle(ali, "LEA-0", "LEA0");
    exec("UPDATE vehicles SET is_active = 0 WHERE id = " + std::to_string(old));
    auto gone = add_vehicle(ali, "LEA-9", "LEA9");
    exec("UPDATE vehicles SET deleted_at = 'x' WHERE id = " + std::to_string(gone));
    auto oil = add_product({.name = "Shell 5W-30", .oilGrade = "5W-30"});
    // The last oil is read from the vehicle's own row; there is no invoice in this test it could
    // come from.
    exec("UPDATE vehicles SET last_oil_variant_id = " + std::to_string(oil) + " WHERE id = " + std::to_string(car));

    auto plan = insert("INSERT INTO products (uuid, kind, name, created_at, updated_at) "
                       "VALUES (?1, 'membership', 'Wash club', ?2, ?2)",
                       uuid(), now_text());
    // Each membership has 10 washes with 3 used, so only kind, end date, status and vehicle decide
    // what the summary shows.
    auto membership = [&](const std::string& kind, std::optional<std::string> ends, const std::string& status,
                          std::optional<std::int64_t> vehicle) {
        return insert("INSERT INTO memberships (uuid, customer_id, vehicle_id, plan_product_id, kind, washes_total, "
                      "washes_used, starts_on, ends_on, status, created_at, updated_at) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, 10, 3, '2026-01-01', ?6, ?7, ?8, ?8)",
                      uuid(), ali, vehicle, plan, kind, ends, status, now_text());
    };
    // The end date is inclusive: a membership ending today still counts, while the next one, ended
    // yesterday, does not. The third is open-ended but used up, and the last has no end date at
    // all.
    auto today = membership("count", "2026-10-09", "active", car);
    membership("count", "2026-10-08", "active", std::nullopt);
    membership("count", std::nullopt, "used_up", std::nullopt);
    auto period = membership("period", std::nullopt, "active", std::nullopt);

    auto tyre = add_product({.name = "Tyre 185"});
    // Inserted in the reverse of the expected order, so the checks on positions fail if rows come
    // back merely as they were added.
    for (const char* pos : {"SPARE", "RR", "FL"}) {
        insert("INSERT INTO vehicle_tyres_fitted (uuid, vehicle_id, position, variant_id, odometer_km, fitted_on, "
               "created_at) VALUES (?1, ?2, ?3, ?4, 1200, '2026-09-01', ?5)",
               uuid(), car, std::string(pos), tyre, now_text());
    }
    // A removed tyre must drop out, which keeps the count at three, not four.
    insert("INSERT INTO vehicle_tyres_fitted (uuid, vehicle_id, position, fitted_on, removed_on, created_at) "
           "VALUES (?1, ?2, 'FR', '2026-01-01', '2026-09-01', ?3)",
           uuid(), car, now_text());

    auto s = summary(ali, car);
    EXPECT_EQ(s["customer"]["balancePaisa"], 700);
    EXPECT_EQ(s["customer"]["phone"], "0300");
    EXPECT_EQ(s["vehicles"].size(), 2u);  // the inactive one stays, the deleted one goes
    EXPECT_EQ(s["lastOil"], "Shell 5W-30");
    // An ASSERT, because the lines below index into the array.
    ASSERT_EQ(s["memberships"].size(), 2u);
    EXPECT_EQ(s["memberships"][0]["id"], today);
    // 10 washes less 3 used.
    EXPECT_EQ(s["memberships"][0]["washesLeft"], 7);
    EXPECT_EQ(s["memberships"][0]["regNo"], "LEA-1");
    EXPECT_EQ(s["memberships"][1]["id"], period);
    // This row holds the same 10 and 3, yet a period membership has no count of washes left.
    EXPECT_TRUE(s["memberships"][1]["washesLeft"].is_null());
    ASSERT_EQ(s["tyres"].size(), 3u);
    EXPECT_EQ(s["tyres"][0]["position"], "FL");
    EXPECT_EQ(s["tyres"][1]["position"], "RR");
    EXPECT_EQ(s["tyres"][2]["position"], "SPARE");
    EXPECT_EQ(s["tyres"][0]["name"], "Tyre 185");

    // Oil and tyres belong to a vehicle, so without one the same customer shows neither.
    auto plain = summary(ali);
    EXPECT_TRUE(plain["lastOil"].is_null());
    EXPECT_EQ(plain["tyres"].size(), 0u);

    // Deleted and unknown customers get the same answer.
    exec("UPDATE customers SET deleted_at = 'x'");
    EXPECT_EQ(error_code("visit_summary", {{"customerId", ali}}), "not_found");
    EXPECT_EQ(error_code("visit_summary", {{"customerId", 9999}}), "not_found");
}

// One invoice with four lines, of which only the product line may come back. The free service and
// the service have no variant; the buyback has one, but with a negative quantity.
TEST_F(VisitSummary, repeat_last_keeps_what_can_be_sold_again) {
    auto ali = add_customer("Ali");
    auto oil = add_product({.name = "Oil", .unit = "L"});
    auto inv = invoice_row(ali, std::nullopt, 5000);
    // The first line sells two cartons of twelve: 2000 x 12000 / 1000 = 24000 milli in the base
    // unit.
    auto carton = number("SELECT id FROM units WHERE code = 'carton'");
    // Legend: kind, variant, qty (base), sale unit, sale qty, unit price, vehicle type.
    insert("INSERT INTO invoice_items (uuid, invoice_id, line_no, kind, variant_id, description, qty_milli, "
           "sale_unit_id, sale_qty_milli, unit_factor_milli, unit_price_paisa, charged_price_paisa, "
           "line_discount_paisa) VALUES (?1, ?2, 1, 'product', ?3, 'Oil', 24000, ?4, 2000, 12000, 90000, 80000, 500)",
           uuid(), inv, oil, carton);
    insert("INSERT INTO invoice_items (uuid, invoice_id, line_no, kind, description, qty_milli) "
           "VALUES (?1, ?2, 2, 'free_service', 'Air', 1000)",
           uuid(), inv);
    insert("INSERT INTO invoice_items (uuid, invoice_id, line_no, kind, variant_id, description, qty_milli) "
           "VALUES (?1, ?2, 3, 'buyback', ?3, 'Old oil', -1000)",
           uuid(), inv, oil);
    insert("INSERT INTO invoice_items (uuid, invoice_id, line_no, kind, description, qty_milli) "
           "VALUES (?1, ?2, 4, 'service', 'Labour', 1000)",
           uuid(), inv);

    auto lines = repeat(std::nullopt, ali);
    ASSERT_EQ(lines.size(), 1u);
    const auto& l = lines[0];
    EXPECT_EQ(l["kind"], "product");
    EXPECT_EQ(l["variantId"], oil);
    // The quantity is in the sale unit, two cartons. Taking the base 24000 together with the
    // carton unit would sell twenty-four cartons.
    EXPECT_EQ(l["qtyMilli"], 2000);
    EXPECT_EQ(l["saleUnitId"], carton);
    // The full unit price returns, not the 80000 charged last time; the old line discount of 500
    // is dropped as well, so earlier concessions do not carry over.
    EXPECT_EQ(l["unitPricePaisa"], 90000);
    EXPECT_TRUE(l["discountedPricePaisa"].is_null());
    EXPECT_EQ(l["lineDiscountPaisa"], 0);
    EXPECT_EQ(l["serials"], Json::array());
    // The stored description 'Oil' is not carried over either.
    EXPECT_TRUE(l["description"].is_null());
}

}  // namespace
}  // namespace tdm::testing
