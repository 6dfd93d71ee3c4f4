// What a stored invoice's lines show from other tables (tyres fitted, warranties, returns, the
// serials and batches of their lots): each line its own rows only, in the order they were written.
#include <gtest/gtest.h>

#include "services/invoice/invoice_shop.h"

namespace tdm::testing {
namespace {

// Saves one sale, writes rows about its lines straight into the tyre, warranty, return and lot
// tables, then reads the invoice back and checks what each line shows. The helpers skip the
// commands that would normally write such rows, so the test controls their order and can mix the
// lines. They take the id of an invoice line, not of a product, so the sale must be saved first.
class InvoiceLineExtras : public InvoiceShop {
protected:
    // Each lot is one unit. A batch or serial left empty is stored as null and should add nothing
    // to that list.
    std::int64_t lot(std::int64_t item, std::optional<std::int64_t> batch, std::optional<std::int64_t> serial) {
        return sql("INSERT INTO invoice_item_lots (uuid, invoice_item_id, batch_id, serial_id, qty_milli, created_at, "
                   "updated_at) VALUES (?1, ?2, ?3, ?4, 1000, ?5, ?5)",
                   uuid(), item, batch, serial, now_text());
    }
    // All tyres get the same fitting date, so the expected order can only come from the order of
    // writing.
    void tyre(std::int64_t vehicle, std::int64_t invoice, std::int64_t item, const std::string& position) {
        sql("INSERT INTO vehicle_tyres_fitted (uuid, vehicle_id, invoice_id, invoice_item_id, position, fitted_on, "
            "created_at) VALUES (?1, ?2, ?3, ?4, ?5, '2026-10-09', ?6)",
            uuid(), vehicle, invoice, item, position, now_text());
    }
    void warranty(std::int64_t item, const std::string& ends_on, const std::string& status) {
        sql("INSERT INTO warranties (uuid, invoice_item_id, starts_on, ends_on, status, created_at, updated_at) "
            "VALUES (?1, ?2, '2026-10-09', ?3, ?4, ?5, ?5)",
            uuid(), item, ends_on, status, now_text());
    }
    // The counter lives across calls so that each return gets its own number. A deleted return
    // keeps its rows and is marked only by its deletion time.
    void returned(std::int64_t invoice, std::int64_t item, std::int64_t qty_milli, bool deleted) {
        static int seq = 0;
        ++seq;
        const auto back = sql("INSERT INTO returns (uuid, return_no, seq, invoice_id, business_date, refund_method, "
                              "deleted_at, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, '2026-10-09', 'cash', ?5, "
                              "?6, ?6)",
                              uuid(), "R-" + std::to_string(seq), seq, invoice,
                              deleted ? std::optional<std::string>(now_text()) : std::nullopt, now_text());
        // The return is inserted first because its id is needed here.
        sql("INSERT INTO return_items (return_id, invoice_item_id, qty_milli) VALUES (?1, ?2, ?3)", back, item,
            qty_milli);
    }
};

TEST_F(InvoiceLineExtras, each_line_lists_only_its_own_rows_in_the_order_they_were_written) {
    const auto wheel = add_item("Wheel", 1000);
    const auto cap = add_item("Cap", 500);
    // The first and third lines sell the same product. Rows matched by product and not by line
    // would show up on the third, which must stay empty.
    const auto sale = save(draft({line(wheel, 3000), line(cap, 2000), line(wheel, 1000)}));
    const auto invoice = sale["invoice"]["id"].get<std::int64_t>();
    const auto first = sale["items"][0]["id"].get<std::int64_t>();
    const auto second = sale["items"][1]["id"].get<std::int64_t>();
    const auto customer = add_customer("Rafiq");
    const auto car = sql("INSERT INTO vehicles (uuid, customer_id, reg_no, vehicle_key, created_at, updated_at) "
                         "VALUES (?1, ?2, 'LEA-1', 'LEA1', ?3, ?3)",
                         uuid(), customer, now_text());

    // Written to the two lines in turn, so that a line's rows are not next to each other.
    tyre(car, invoice, first, "RR");
    tyre(car, invoice, second, "F");
    tyre(car, invoice, first, "FL");
    warranty(first, "2027-01-01", "active");
    warranty(second, "2029-01-01", "active");
    warranty(first, "2028-01-01", "void");
    warranty(first, "2027-06-01", "claimed");
    returned(invoice, first, 1000, false);
    returned(invoice, second, 300, false);
    returned(invoice, first, 500, true);
    returned(invoice, first, 700, false);
    const auto b = add_batch(wheel, "B", std::nullopt, 1000);
    const auto c = add_batch(wheel, "C", std::nullopt, 1000);
    const auto unnamed = add_batch(wheel, "", std::nullopt, 1000);
    lot(first, b, add_serial(wheel, "S|1"));
    // A wheel batch on the cap's line: the line lists what its lots say, whatever product the
    // batch belongs to.
    lot(second, c, std::nullopt);
    lot(first, unnamed, std::nullopt);
    lot(first, c, add_serial(wheel, "S2"));
    // Repeats batch B on the same line, to show that a name is listed once.
    lot(first, b, std::nullopt);

    const auto items = ok("get_invoice", {{"id", invoice}})["items"];
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]["tyrePositions"], "RR FL");
    // Of the first line's three dates, 2028-01-01 is void, and the claimed 2027-06-01 is later
    // than the active 2027-01-01.
    EXPECT_EQ(items[0]["warrantyEndsOn"], "2027-06-01");  // the latest that is not void
    EXPECT_EQ(items[0]["returnedMilli"], 1700);           // the deleted return left out
    // A serial holding the list's separator reads as two, as the stored list always has.
    EXPECT_EQ(items[0]["serials"], Json::array({"S", "1", "S2"}));
    EXPECT_EQ(items[0]["batches"], Json::array({"B", "C"}));  // each once, unnamed ones left out

    EXPECT_EQ(items[1]["tyrePositions"], "F");
    EXPECT_EQ(items[1]["warrantyEndsOn"], "2029-01-01");
    EXPECT_EQ(items[1]["returnedMilli"], 300);
    EXPECT_EQ(items[1]["serials"], Json::array());
    EXPECT_EQ(items[1]["batches"], Json::array({"C"}));

    // A line with no rows still has all its fields, each with its own empty form: an empty text,
    // null, 0 or an empty list.
    EXPECT_EQ(items[2]["tyrePositions"], "");
    EXPECT_EQ(items[2]["warrantyEndsOn"], nullptr);
    EXPECT_EQ(items[2]["returnedMilli"], 0);
    EXPECT_EQ(items[2]["serials"], Json::array());
    EXPECT_EQ(items[2]["batches"], Json::array());
}

}  // namespace
}  // namespace tdm::testing
