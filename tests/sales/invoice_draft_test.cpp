// A stored invoice reopened for the counter, and the invoice view's deleted-invoice rule.
#include "sales/sales_shop.h"

namespace tdm::testing {
namespace {

// Writes invoices straight into the tables and reads them back through invoice_draft and
// get_invoice, so each stored value is known exactly. invoice_row returns the id that item needs,
// and the tests hang lots, tyres, staff and payments on those two ids. Because nothing passes
// through the saving command, the header total is not worked out from the lines: it stays 9000
// whatever lines a test adds.
class InvoiceDraftTest : public SalesShop {
protected:
    // The sequence is the highest stored one plus 1, so the first invoice of a test gets seq 1,
    // number INV-1 and GST number G-1, which the header test relies on. An empty customer is
    // stored as NULL.
    std::int64_t invoice_row(std::optional<std::int64_t> customer, const std::string& layout = "service") {
        auto seq = number("SELECT COALESCE(MAX(seq), 0) + 1 FROM invoices");
        return insert("INSERT INTO invoices (uuid, invoice_no, seq, layout, business_date, customer_id, "
                      "warehouse_id, is_gst_invoice, gst_invoice_no, invoice_discount_kind, invoice_discount_value, "
                      "total_paisa, paid_paisa, cash_tendered_paisa, notes, loyalty_points_redeemed, created_at, "
                      "updated_at) VALUES (?1, ?2, ?3, ?4, '2026-10-09', ?5, ?6, 1, 'G-' || ?3, 'percent', 500, 9000, "
                      "9000, 10000, 'front bumper', 40, ?7, ?7)",
                      uuid(), "INV-" + std::to_string(seq), seq, layout, customer, warehouse(), now_text());
    }
    // Quantity is fixed at 1000 and the line discount at 25; the gap between unit price and
    // charged price is what a test varies. Lines without a product pass an empty variant, stored
    // as NULL.
    std::int64_t item(std::int64_t invoice, int line_no, const std::string& kind, std::optional<std::int64_t> variant,
                      const std::string& description, std::int64_t unit_price, std::int64_t charged) {
        return insert("INSERT INTO invoice_items (uuid, invoice_id, line_no, kind, variant_id, description, qty_milli, "
                      "unit_price_paisa, charged_price_paisa, line_discount_paisa) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1000, ?7, ?8, 25)",
                      uuid(), invoice, line_no, kind, variant, description, unit_price, charged);
    }
};

TEST_F(InvoiceDraftTest, lines_come_back_as_the_counter_typed_them) {
    auto ali = add_customer("Ali");
    auto car = add_vehicle(ali, "LEA-1", "LEA1");
    auto oil = add_product({.name = "Oil"});
    auto inv = invoice_row(ali);
    // Three product lines share the unit price 1000 and differ in the price charged. Only 900,
    // below the list price, comes back as a discounted price; 1000 and 1100 come back as null.
    auto cheaper = item(inv, 1, "product", oil, "Oil", 1000, 900);
    item(inv, 2, "product", oil, "Oil", 1000, 1000);
    item(inv, 3, "product", oil, "Oil", 1000, 1100);
    item(inv, 4, "free_service", std::nullopt, "Air", 0, 0);
    item(inv, 5, "free_service", std::nullopt, "Renamed", 0, 0);
    item(inv, 6, "service", std::nullopt, "Fix bumper", 5000, 5000);
    // Two services are called Air, and the inactive one is stored first. The draft has to give the
    // id of the active one, so matching by name alone would not do. The line called Renamed
    // matches no service and gets a null id.
    insert("INSERT INTO free_services (uuid, name, is_active, created_at, updated_at) VALUES (?1, 'Air', 0, ?2, ?2)",
           uuid(), now_text());
    auto air = insert("INSERT INTO free_services (uuid, name, is_active, created_at, updated_at) "
                      "VALUES (?1, 'Air', 1, ?2, ?2)",
                      uuid(), now_text());
    auto batch = add_batch(oil, "B1", "2027-01-01", 1000);
    auto sn = add_serial(oil, "SN9");
    // One lot row carries both a batch and a serial. The draft hands back the serial but leaves
    // batchId null, so the batch once used does not come back as a choice made at the counter.
    insert("INSERT INTO invoice_item_lots (uuid, invoice_item_id, batch_id, serial_id, qty_milli, created_at, "
           "updated_at) VALUES (?1, ?2, ?3, ?4, 1000, ?5, ?5)",
           uuid(), cheaper, batch, sn, now_text());
    insert("INSERT INTO vehicle_tyres_fitted (uuid, vehicle_id, invoice_id, invoice_item_id, position, fitted_on, "
           "created_at) VALUES (?1, ?2, ?3, ?4, 'FR', '2026-10-09', ?5)",
           uuid(), car, inv, cheaper, now_text());

    auto d = ok("invoice_draft", {{"id", inv}});
    ASSERT_EQ(d["lines"].size(), 6u);
    // Legend: line, discountedPricePaisa, freeServiceId, description.
    EXPECT_EQ(d["lines"][0]["discountedPricePaisa"], 900);
    EXPECT_TRUE(d["lines"][1]["discountedPricePaisa"].is_null());
    EXPECT_TRUE(d["lines"][2]["discountedPricePaisa"].is_null());
    EXPECT_EQ(d["lines"][3]["freeServiceId"], air);
    EXPECT_TRUE(d["lines"][4]["freeServiceId"].is_null());
    // A product line gives no description although "Oil" is stored on it, while the service line
    // below keeps its typed text.
    EXPECT_TRUE(d["lines"][0]["description"].is_null());
    EXPECT_EQ(d["lines"][5]["description"], "Fix bumper");
    EXPECT_EQ(d["lines"][0]["serials"], Json::array({"SN9"}));
    EXPECT_EQ(d["lines"][0]["tyrePositions"], Json::array({"FR"}));
    EXPECT_TRUE(d["lines"][0]["batchId"].is_null());
    EXPECT_EQ(d["lines"][0]["lineDiscountPaisa"], 25);
    // Pins the number of fields in a draft line, so adding or dropping one fails here until the
    // count is changed too.
    EXPECT_EQ(d["lines"][0].size(), 15u);
}

TEST_F(InvoiceDraftTest, header_staff_payments_and_lookups) {
    auto ali = add_customer("Ali");
    auto inv = invoice_row(ali);
    item(inv, 1, "service", std::nullopt, "Wash", 1000, 1000);
    auto seller = add_staff("Sana", "sales_person");
    auto zia = add_staff("Zia");
    auto babar = add_staff("Babar");
    auto moin = add_staff("Moin");
    // Service men are inserted as Zia, Moin, Babar, and their staff rows were added as Zia, Babar,
    // Moin. The draft lists Babar, Moin, Zia, in order of name. Sana sits among them to show that
    // the role splits the rows: she becomes salesPersonId and is not in serviceMen.
    for (auto [staff, role] : std::vector<std::pair<std::int64_t, std::string>>{{zia, "service_man"},
                                                                                {seller, "sales_person"},
                                                                                {moin, "service_man"},
                                                                                {babar, "service_man"}}) {
        insert("INSERT INTO invoice_staff (invoice_id, staff_id, role) VALUES (?1, ?2, ?3)", inv, staff, role);
    }
    insert("INSERT INTO invoice_payments (uuid, invoice_id, payment_type_id, amount_paisa, reference, created_at) "
           "VALUES (?1, ?2, ?3, 9000, '', ?4)",
           uuid(), inv, payment_type("cash"), now_text());

    auto d = ok("invoice_draft", {{"id", inv}});
    // Counts the header fields in the same way as the line fields: a new one has to be added here
    // as well.
    EXPECT_EQ(d.size(), 29u);
    EXPECT_EQ(d["layout"], "service");
    EXPECT_EQ(d["gstInvoice"], true);
    EXPECT_EQ(d["gstInvoiceNo"], "G-1");
    EXPECT_EQ(d["invoiceDiscountKind"], "percent");
    EXPECT_EQ(d["invoiceDiscountValue"], 500);
    EXPECT_EQ(d["cashTenderedPaisa"], 10000);
    EXPECT_EQ(d["notes"], "front bumper");
    // The bill is fully paid, 9000 of 9000, yet the flag is false: the stored payment itself is
    // listed below.
    EXPECT_EQ(d["payInFull"], false);
    EXPECT_EQ(d["payments"],
              Json::array({{{"paymentTypeId", payment_type("cash")}, {"amountPaisa", 9000}, {"reference", ""}}}));
    EXPECT_EQ(d["salesPersonId"], seller);
    EXPECT_EQ(d["serviceMen"], Json::array({babar, moin, zia}));
    EXPECT_EQ(d["couponCode"], "");
    EXPECT_TRUE(d["jobCardId"].is_null());
    EXPECT_EQ(d["loyaltyPointsRedeem"], 40);
    // No receipt is tied to this invoice, so the collected amount is 0 and its payment type null.
    EXPECT_EQ(d["collectPreviousPaisa"], 0);
    EXPECT_TRUE(d["collectPreviousTypeId"].is_null());
    EXPECT_EQ(d["exchangeCreditPaisa"], 0);

    // A second invoice with another layout shows that the value is read from the row.
    EXPECT_EQ(ok("invoice_draft", {{"id", invoice_row(ali, "retail")}})["layout"], "retail");
}

TEST_F(InvoiceDraftTest, deleted_invoices) {
    auto inv = invoice_row(std::nullopt);
    exec("UPDATE invoices SET deleted_at = '2026-10-09T09:00:00.000Z', delete_reason = 'dup' WHERE id = " +
         std::to_string(inv));
    // A deleted invoice answers just like an id that was never stored, even for a user who can
    // still open it in get_invoice below.
    EXPECT_EQ(error_code("invoice_draft", {{"id", inv}}), "not_found");
    EXPECT_EQ(error_code("invoice_draft", {{"id", 9999}}), "not_found");
    EXPECT_EQ(ok("get_invoice", {{"id", inv}})["invoice"]["deleteReason"], "dup");
    EXPECT_EQ(error_code("get_invoice", {{"id", 9999}}), "not_found");

    // The right to edit invoices does not open a deleted one: this manager gets not_found where
    // the first user saw the delete reason.
    sign_in_with(Role::manager, {"can_edit_invoice"});
    EXPECT_EQ(error_code("get_invoice", {{"id", inv}}), "not_found");
    // Without the permission the answer is forbidden, although the invoice is also deleted, so
    // rights are checked before the lookup.
    sign_in_with(Role::cashier, {});
    EXPECT_EQ(error_code("invoice_draft", {{"id", inv}}), "forbidden");
}

}  // namespace
}  // namespace tdm::testing
