// Batches in stock with their expiry, a variant's lots in one warehouse, and the serial lookup
// with where a serial was bought and sold.
#include <gtest/gtest.h>

#include "commands/stock_shop.h"

namespace tdm::testing {
namespace {

// Checks the three reads that trace stock below the variant: list_batches, variant_lots and
// serial_lookup. Each test first sets up batches, bookings, serials and documents, partly with raw
// SQL, then runs the command and compares the JSON. A batch counts as in stock through what was
// booked on it, so creating one without a booking is not enough to list it. Serials are rows of
// their own, with a status, a warehouse and links to purchase and sale lines.
class StockLots : public StockShop {
protected:
    // Labels a row as batch@warehouse, for instance "GONE@Main", because one batch gives a row for
    // each warehouse that holds it.
    std::vector<std::string> batch_nos(const Json& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows)
            out.push_back(r["batchNo"].get<std::string>() + "@" + r["warehouse"].get<std::string>());
        return out;
    }
};

TEST_F(StockLots, batches_in_stock_by_expiry_with_the_expired_flag_and_the_days_ahead) {
    const auto v = item({.name = "Syrup", .sku = "SY-1"});
    const auto second = warehouse("Shop 2", /*active=*/false);
    const std::string t = today();
    // SQLite works out the dates from today's, so the cases don't depend on the day the test runs.
    auto day = [&](int d) { return *text("SELECT date(?1, ?2 || ' days')", t, std::to_string(d)); };
    const auto gone = batch(v, "GONE", day(-3), 70);
    const auto now = batch(v, "TODAY", day(0));
    const auto soon = batch(v, "SOON", day(5));
    const auto later = batch(v, "LATER", day(4000));
    const auto undated = batch(v, "UNDATED", std::nullopt);
    // Booked in and out again below, which leaves 0. Its expiry tomorrow would put it inside the 5
    // day window, so its absence there is due to the stock alone.
    const auto empty = batch(v, "EMPTY", day(1));
    book(v, 1000, std::nullopt, gone);
    // The same batch in a second, inactive warehouse: it gets its own row, and being inactive
    // doesn't hide it.
    book(v, 1000, second, gone);
    book(v, 1000, std::nullopt, now);
    book(v, 1000, std::nullopt, soon);
    book(v, 1000, std::nullopt, later);
    book(v, 1000, std::nullopt, undated);
    book(v, 1000, std::nullopt, empty);
    book(v, -1000, std::nullopt, empty);
    book(v, 5000);  // stock without batch is never a batch row

    struct Case {
        Json filter;
        std::vector<std::string> rows;
    };
    // Rows go by expiry, with undated batches last. A window also takes in what has already
    // expired but leaves undated batches out. -5 days answers like 0, and 5000 days still leaves
    // out LATER at 4000 days, so the window is capped somewhere below that.
    const Case cases[] = {
        {Json::object(), {"GONE@Main", "GONE@Shop 2", "TODAY@Main", "SOON@Main", "LATER@Main", "UNDATED@Main"}},
        {{{"expiringWithinDays", 0}}, {"GONE@Main", "GONE@Shop 2", "TODAY@Main"}},
        {{{"expiringWithinDays", -5}}, {"GONE@Main", "GONE@Shop 2", "TODAY@Main"}},
        {{{"expiringWithinDays", 5}}, {"GONE@Main", "GONE@Shop 2", "TODAY@Main", "SOON@Main"}},
        {{{"expiringWithinDays", 5000}}, {"GONE@Main", "GONE@Shop 2", "TODAY@Main", "SOON@Main"}},
        {{{"warehouseId", second}}, {"GONE@Shop 2"}},
        {{{"variantId", 999}}, {}},
    };
    // The expected labels say "Main", so the default warehouse must have that name before the
    // first case runs.
    exec("UPDATE warehouses SET name = 'Main' WHERE is_default = 1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter.dump());
        EXPECT_EQ(batch_nos(ok("list_batches", {{"filter", c.filter}})), c.rows);
    }
    // With no filter the order is that of the first case: row 0 is GONE in Main, row 2 TODAY and
    // row 5 UNDATED. The cost of 70 was given to the batch.
    const auto rows = ok("list_batches", {{"filter", Json::object()}});
    EXPECT_EQ(rows[0]["expired"], true);
    EXPECT_EQ(rows[0]["costPaisa"], 70);
    EXPECT_EQ(rows[0]["code"], "SY-1");
    EXPECT_EQ(rows[2]["expired"], false);  // expiring today is not yet expired
    EXPECT_EQ(rows[5]["expired"], false);
    EXPECT_EQ(rows[5]["expiryDate"], nullptr);
}

TEST_F(StockLots, a_variants_lots_are_its_batches_and_serials_in_one_warehouse) {
    const auto v = item({.serialized = true});
    const auto second = warehouse("Shop 2");
    const auto b = batch(v, "B1", std::nullopt);
    book(v, 2000, second, b);
    // More serials than one answer holds: the first 500 come back in the order they were added.
    // Sorted as text, S10 would come before S2 and the last one would not be S499.
    for (int i = 0; i < 600; ++i) serial(v, "S" + std::to_string(i), "S" + std::to_string(i), "in_stock", second);
    serial(v, "SOLD", "SOLD", "sold", second);
    serial(v, "MAIN", "MAIN");

    const auto lots = ok("variant_lots", {{"variantId", v}, {"warehouseId", second}});
    ASSERT_EQ(lots["batches"].size(), 1u);
    EXPECT_EQ(lots["batches"][0]["qtyMilli"], 2000);
    ASSERT_EQ(lots["serials"].size(), 500u);
    EXPECT_EQ(lots["serials"][0], "S0");
    EXPECT_EQ(lots["serials"][499], "S499");
    // Without a warehouse the default one is used, which holds just this serial. An unknown
    // variant gives empty lists, but an unknown warehouse is an error.
    EXPECT_EQ(ok("variant_lots", {{"variantId", v}})["serials"], Json::array({"MAIN"}));
    EXPECT_EQ(ok("variant_lots", {{"variantId", 4242}}),
              (Json{{"batches", Json::array()}, {"serials", Json::array()}}));
    EXPECT_EQ(error_key("variant_lots", {{"variantId", v}, {"warehouseId", 999}}), "errors.warehouse");
}

TEST_F(StockLots, serial_lookup_finds_by_key_exact_first_with_purchase_and_sale) {
    const auto v = item({.name = "Phone"});
    exec("UPDATE products SET warranty_months = 12");
    const auto supplier = insert("INSERT INTO suppliers (uuid, company_name, created_at, updated_at) "
                                 "VALUES (?1, 'Acme', 'x', 'x')",
                                 uuid());
    const auto po = insert("INSERT INTO purchase_orders (uuid, po_no, supplier_id, warehouse_id, order_date, "
                           "received_date, created_at, updated_at) VALUES (?1, 'PO-1', ?2, ?3, '2026-10-01', "
                           "'2026-10-02', 'x', 'x')",
                           uuid(), supplier, main_wh);
    // The purchase is reached step by step: serial to order line, order line to order, order to
    // supplier. The sale goes the same way through the invoice line to the invoice and its
    // customer.
    const auto po_item =
        insert("INSERT INTO purchase_order_items (uuid, po_id, variant_id, qty_ordered_milli, purchase_price_paisa) "
               "VALUES (?1, ?2, ?3, 1000, 0)",
               uuid(), po, v);
    const auto customer =
        insert("INSERT INTO customers (uuid, name, created_at, updated_at) VALUES (?1, 'Bilal', 'x', 'x')", uuid());
    const auto invoice =
        insert("INSERT INTO invoices (uuid, invoice_no, seq, business_date, warehouse_id, customer_id, "
               "created_at, updated_at) VALUES (?1, 'INV-3', 3, '2026-10-05', ?2, ?3, 'x', 'x')",
               uuid(), main_wh, customer);
    const auto line = insert("INSERT INTO invoice_items (uuid, invoice_id, line_no, kind, variant_id, description, "
                             "qty_milli, unit_price_paisa, charged_price_paisa, line_total_paisa) "
                             "VALUES (?1, ?2, 1, 'product', ?3, 'Phone', 1000, 1, 1, 1)",
                             uuid(), invoice, v);
    // The serial as written and its search key are stored apart: "x-1234" is shown, "X1234" is
    // searched. It is added before the exact match, so insertion order alone would put it first.
    const auto longer = serial(v, "x-1234", "X1234", "sold");
    exec("UPDATE serials SET purchase_order_item_id = " + std::to_string(po_item) +
         ", invoice_item_id = " + std::to_string(line) + " WHERE id = " + std::to_string(longer));
    const auto exact = serial(v, "X123", "X123");

    // The query is brought to the key's form by dropping blanks and dashes and raising the case,
    // which gives X123. That equals one key and begins the other.
    const auto rows = ok("serial_lookup", {{"q", " x 1-2 3 "}});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["id"], exact);
    // This serial has no purchase or sale line; the row still comes back, with those fields null.
    EXPECT_EQ(rows[0]["poNo"], nullptr);
    EXPECT_EQ(rows[0]["customer"], nullptr);
    EXPECT_EQ(rows[1]["serial"], "x-1234");
    EXPECT_EQ(rows[1]["status"], "sold");
    EXPECT_EQ(rows[1]["poNo"], "PO-1");
    EXPECT_EQ(rows[1]["supplier"], "Acme");
    // The day the goods were received, not the order date of the day before.
    EXPECT_EQ(rows[1]["receivedDate"], "2026-10-02");
    EXPECT_EQ(rows[1]["invoiceId"], invoice);
    EXPECT_EQ(rows[1]["invoiceNo"], "INV-3");
    EXPECT_EQ(rows[1]["soldDate"], "2026-10-05");
    EXPECT_EQ(rows[1]["customer"], "Bilal");
    EXPECT_EQ(rows[1]["warrantyMonths"], 12);
    // Too little is left to search by once the dashes are gone: "x-1" becomes the two characters
    // X1. The answer is an empty list, not an error, although X1 begins both stored keys.
    for (const char* short_key : {"x-1", "--", ""}) EXPECT_EQ(ok("serial_lookup", {{"q", short_key}}), Json::array());
}

}  // namespace
}  // namespace tdm::testing
