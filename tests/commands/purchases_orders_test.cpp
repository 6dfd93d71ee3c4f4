// Saving purchase orders: the line checks in their order, merging of repeated lines, per-line
// rounding, the discount and charges bounds, numbering, the edit lock, the bill picture and the
// warehouse; and the order list's filters and paging.
#include <gtest/gtest.h>

#include "commands/purchases_shop.h"
#include "util/base64.h"

namespace tdm::testing {
namespace {

// Saves orders through the command layer and reads back the returned view and the tables, so both
// the answer and the stored rows are checked. The fixture's three products differ in their units,
// which is what the quantity and conversion checks turn on. A save is either a draft or a placed
// order, chosen by the flag passed to save_args, and an id turns it into an edit. Refused saves
// are expected to leave no order, number or audit row. PurchaseOrderList builds on the same
// fixture to query the orders that these commands create.
class PurchaseOrders : public PurchasesShop {
protected:
    void SetUp() override {
        PurchasesShop::SetUp();
        supplier = add_supplier("Ace Traders");
        pcs = add_product({.name = "Filter", .unit = "pcs"});
        litres = add_product({.name = "Oil", .unit = "l"});
        // An empty unit name gives a product without a unit of its own, which can then have no
        // conversion to another.
        unitless = add_product({.name = "Loose", .unit = ""});
        // A carton holds 12 pieces, written in thousandths as 12000. Only this product gets the
        // conversion, so the same carton is refused for the others.
        add_pack_unit(pcs, "carton", 12000);
    }
    // Saves as a placed order, not a draft, and returns the key of the refusal.
    std::string save_error(const Json& lines) {
        return error_key("save_purchase_order", save_args(order(supplier, lines), true));
    }
    std::int64_t orders() { return count("SELECT COUNT(*) FROM purchase_orders"); }

    std::int64_t supplier = 0, pcs = 0, litres = 0, unitless = 0;
};

// Lines are judged one after another, and each line goes through its checks in a fixed order. Some
// cases carry two faults on purpose, to pin down which of them is reported.
TEST_F(PurchaseOrders, each_line_is_checked_in_order_and_the_first_fault_is_reported) {
    const std::int64_t carton = unit_id("carton");
    const std::string long_batch(41, 'B');
    struct Case {
        const char* what;
        Json lines;
        const char* key;
    };
    // Quantities are in thousandths of the unit chosen on the line, so 2500 in cartons is two and
    // a half cartons and is refused, although it would make 30 whole pieces. A discounted price
    // may not pass the new retail price: 1001 against 1000 fails. Lines without a batch number
    // count as the same batch, so two of them at prices 10 and 11 clash instead of merging.
    const std::vector<Case> cases = {
        {"no lines", Json::array(), "errors.noLines"},
        {"unknown variant", {po_line(999999, 1000, 10)}, "errors.productGone"},
        {"zero quantity before a negative price", {po_line(pcs, 0, -1)}, "errors.quantity"},
        {"negative purchase price", {po_line(pcs, 1000, -1)}, "errors.priceNegative"},
        {"negative new retail price", {po_line(pcs, 1000, 10, {{"retailPricePaisa", -1}})}, "errors.priceNegative"},
        {"discounted above retail",
         {po_line(pcs, 1000, 10, {{"retailPricePaisa", 1000}, {"discountedPricePaisa", 1001}})},
         "errors.discountedPrice"},
        {"unit with no conversion", {po_line(litres, 1000, 10, {{"unitId", carton}})}, "errors.purchaseUnit"},
        {"unit for a product without its own unit",
         {po_line(unitless, 1000, 10, {{"unitId", carton}})},
         "errors.purchaseUnit"},
        {"unit id that names no unit", {po_line(pcs, 1000, 10, {{"unitId", 999999}})}, "errors.purchaseUnit"},
        {"half a whole carton", {po_line(pcs, 2500, 10, {{"unitId", carton}})}, "errors.wholeUnits"},
        {"a fraction of a piece", {po_line(pcs, 1500, 10)}, "errors.wholeUnits"},
        {"a fraction of a product without unit", {po_line(unitless, 1500, 10)}, "errors.wholeUnits"},
        {"batch number too long", {po_line(pcs, 1000, 10, {{"batchNo", long_batch}})}, "errors.tooLong"},
        {"no such day", {po_line(pcs, 1000, 10, {{"expiryDate", "2026-02-30"}})}, "errors.dateFormat"},
        {"day first", {po_line(pcs, 1000, 10, {{"mfgDate", "30-01-2026"}})}, "errors.dateFormat"},
        {"same batch at another price", {po_line(pcs, 1000, 10), po_line(pcs, 1000, 11)}, "errors.duplicateLine"},
        {"same batch in another unit",
         {po_line(pcs, 12000, 10), po_line(pcs, 1000, 10, {{"unitId", carton}})},
         "errors.duplicateLine"},
        {"the first line's fault wins", {po_line(pcs, 1000, -1), po_line(999999, 1000, 10)}, "errors.priceNegative"},
    };
    for (const auto& c : cases) EXPECT_EQ(save_error(c.lines), c.key) << c.what;
    EXPECT_EQ(orders(), 0);
    // Not even the counter row may exist after these refusals, so the first order that succeeds
    // still starts the numbering.
    EXPECT_EQ(text("SELECT value FROM app_meta WHERE key = 'seq_po'"), std::nullopt);
}

TEST_F(PurchaseOrders, fractions_pass_where_units_allow_them) {
    // The two piece lines need different batch numbers. With the same batch but different units
    // they would be refused as duplicates. Litres may be split, so 1500 passes, and naming the
    // product's own unit gives the same factor, 1000, as naming none.
    const Json lines = {po_line(litres, 1500, 10),
                        po_line(pcs, 2000, 10, {{"unitId", unit_id("carton")}, {"batchNo", "C"}}),
                        po_line(pcs, 3000, 10, {{"unitId", unit_id("pcs")}, {"batchNo", "P"}})};
    auto view = save_order(supplier, lines);
    EXPECT_EQ(view["items"][0]["factorMilli"], 1000);
    EXPECT_EQ(view["items"][1]["factorMilli"], 12000);
    EXPECT_EQ(view["items"][2]["factorMilli"], 1000);
}

// Lines merge when variant and trimmed batch number agree at the same price and unit. Quantities
// add up, 1000 + 2000 = 3000, while the other details come from the first line, so the retail
// price stays 900 and not 700. Batch numbers are case-sensitive, which keeps "b1" apart from "B1".
TEST_F(PurchaseOrders, repeated_lines_merge_and_amounts_round_per_line) {
    auto other = add_product({.name = "Belt", .unit = "pcs"});
    // One variant and batch twice, the batch typed with spaces once: one item of 3 units.
    auto merged = save_order(supplier, {po_line(pcs, 1000, 333,
                                                {{"batchNo", " B1 "},
                                                 {"retailPricePaisa", 900},
                                                 {"updatePrices", true},
                                                 {"expiryDate", "2027-1-5"},
                                                 {"serials", {"S1"}}}),
                                        po_line(pcs, 2000, 333, {{"batchNo", "B1"}, {"retailPricePaisa", 700}}),
                                        po_line(pcs, 1000, 333, {{"batchNo", "b1"}})});
    // The test stops here on a wrong count, because the checks below index both items.
    ASSERT_EQ(merged["items"].size(), 2u);
    const auto& first = merged["items"][0];
    EXPECT_EQ(first["qtyOrderedMilli"], 3000);
    EXPECT_EQ(first["batchNo"], "B1");
    EXPECT_EQ(first["retailPricePaisa"], 900);
    EXPECT_EQ(first["updatePrices"], true);
    // The date was typed as 2027-1-5 and is stored with its zeros filled in.
    EXPECT_EQ(first["expiryDate"], "2027-01-05");
    EXPECT_EQ(merged["items"][1]["batchNo"], "b1");
    // Line numbers are given after merging, so the third typed line becomes number 2.
    EXPECT_EQ(merged["items"][1]["lineNo"], 2);

    // 1.5 units at 333 paisa is 499.5: each line rounds to 500 on its own; merged lines round once.
    auto two = save_order(supplier, {po_line(litres, 1500, 333), po_line(other, 1000, 0)});
    EXPECT_EQ(two["subtotalPaisa"], 500);
    EXPECT_EQ(two["items"][0]["lineTotalPaisa"], 500);
    auto litres2 = add_product({.name = "Coolant", .unit = "l"});
    // Two different products stay two lines, and each 499.5 rounds up alone: 500 + 500 = 1000.
    auto separate = save_order(supplier, {po_line(litres, 1500, 333), po_line(litres2, 1500, 333)});
    EXPECT_EQ(separate["subtotalPaisa"], 1000);
    // The same product twice becomes one line of 3 units, 3 x 333 = 999, with nothing to round.
    // Rounding before merging would give 1000.
    auto joined = save_order(supplier, {po_line(litres, 1500, 333), po_line(litres, 1500, 333)});
    EXPECT_EQ(joined["subtotalPaisa"], 999);
}

TEST_F(PurchaseOrders, discount_and_charges_stay_within_bounds) {
    const Json lines = {po_line(pcs, 2000, 500)};  // subtotal 1000
    struct Case {
        std::int64_t discount;
        std::int64_t charges;
        const char* key;  // empty: accepted
        std::int64_t total;
    };
    // The discount may use up the subtotal and the charges together: 1000 + 300 allows 1300, which
    // leaves a total of 0, and 1301 is refused. Neither amount may be negative. The last case
    // gives 1000 - 100 + 250 = 1150. The total is only read for accepted cases.
    const std::vector<Case> cases = {
        {1300, 300, "", 0},
        {1301, 300, "errors.purchaseCharges", 0},
        {-1, 0, "errors.purchaseCharges", 0},
        {0, -1, "errors.purchaseCharges", 0},
        {100, 250, "", 1150},
    };
    for (const auto& c : cases) {
        auto args =
            save_args(order(supplier, lines, {{"discountPaisa", c.discount}, {"otherChargesPaisa", c.charges}}), false);
        if (std::string(c.key).empty()) {
            EXPECT_EQ(ok("save_purchase_order", args)["totalPaisa"], c.total) << c.discount;
        } else {
            EXPECT_EQ(error_key("save_purchase_order", args), c.key) << c.discount;
        }
    }
}

TEST_F(PurchaseOrders, drafts_take_numbers_that_a_failed_save_gives_back) {
    // Setting the counter to 41 makes the next number predictable: the stored value is the last
    // one used, so the draft gets 42.
    exec("INSERT INTO app_meta (key, value) VALUES ('seq_po', '41')");
    auto draft = ok("save_purchase_order", save_args(order(supplier, {po_line(pcs, 1000, 10)}), false));
    EXPECT_EQ(draft["poNo"], "PO-2610-00042");
    EXPECT_EQ(draft["status"], "draft");
    EXPECT_EQ(draft["orderDate"], "2026-10-09");

    // A refused picture comes after the number was taken: the number is given back.
    auto bad = order(supplier, {po_line(pcs, 1000, 10)}, {{"billImage", {{"kind", "set"}, {"dataUrl", "x"}}}});
    EXPECT_EQ(error_key("save_purchase_order", save_args(bad, true)), "errors.imageInvalid");
    // A placed order must name its supplier. This second refusal must not use up a number either,
    // so the next order gets 43.
    EXPECT_EQ(error_key("save_purchase_order", save_args(order(std::nullopt, {po_line(pcs, 1000, 10)}), true)),
              "errors.supplierRequired");
    auto next = save_order(supplier, {po_line(pcs, 1000, 10)});
    EXPECT_EQ(next["poNo"], "PO-2610-00043");

    // Editing an ordered order as a draft keeps its number and date, and rewrites its items.
    const std::int64_t id = next["id"];
    // Kept to show that an edit replaces the item rows: the new row has another uuid, and the
    // count below proves that the old one is gone.
    const auto old_uuid = text("SELECT uuid FROM purchase_order_items WHERE po_id = ?1", id);
    auto edited = ok("save_purchase_order",
                     save_args(order(supplier, {po_line(pcs, 5000, 20)}, {{"notes", "  call first  "}}), false, id));
    EXPECT_EQ(edited["poNo"], "PO-2610-00043");
    EXPECT_EQ(edited["status"], "draft");
    EXPECT_EQ(edited["notes"], "call first");
    EXPECT_NE(text("SELECT uuid FROM purchase_order_items WHERE po_id = ?1", id), old_uuid);
    EXPECT_EQ(edited["items"][0]["qtyOrderedMilli"], 5000);
    EXPECT_EQ(count("SELECT COUNT(*) FROM purchase_order_items WHERE po_id = " + std::to_string(id)), 1);
    // Three saves succeeded: the draft, the placed order and its edit. The two refused ones must
    // leave no audit entry.
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE entity = 'purchase_order' AND action = 'save'"), 3);
}

// One unit of two received is enough to lock an order. Received and cancelled orders still exist
// and report the lock, while a deleted one is answered like an id that never existed.
TEST_F(PurchaseOrders, orders_lock_once_goods_arrive_or_they_close) {
    auto received = save_order(supplier, {po_line(pcs, 2000, 10)});
    ok("receive_purchase_order", receive_args(received["id"], {receive_line(item_id(received, 0), 1000)}));
    auto cancelled = save_order(supplier, {po_line(pcs, 1000, 10)});
    ok("cancel_purchase_order", {{"id", cancelled["id"]}, {"reason", "not needed"}});
    auto deleted = save_order(supplier, {po_line(pcs, 1000, 10)});
    ok("delete_purchase", {{"id", deleted["id"]}, {"reason", "typed twice"}});

    // The input is valid in itself, so each refusal below comes from the state of the order being
    // edited.
    const Json input = order(supplier, {po_line(pcs, 1000, 10)});
    EXPECT_EQ(error_key("save_purchase_order", save_args(input, true, received["id"])), "errors.poLocked");
    EXPECT_EQ(error_key("save_purchase_order", save_args(input, true, cancelled["id"])), "errors.poLocked");
    EXPECT_EQ(error_code("save_purchase_order", save_args(input, true, deleted["id"])), "not_found");
    EXPECT_EQ(error_code("save_purchase_order", save_args(input, true, 999999)), "not_found");
}

TEST_F(PurchaseOrders, the_bill_picture_gets_the_checks_of_every_stored_picture) {
    // Twelve bytes are enough to be accepted, so no complete image is needed here.
    std::vector<unsigned char> png = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0};
    const std::string url = "data:image/png;base64," + base64::encode(png);
    auto view =
        ok("save_purchase_order",
           save_args(order(supplier, {po_line(pcs, 1000, 10)}, {{"billImage", {{"kind", "set"}, {"dataUrl", url}}}}),
                     true));
    EXPECT_EQ(view["billImageDataUrl"], url);
    EXPECT_EQ(text("SELECT bill_image_mime FROM purchase_orders WHERE id = ?1", view["id"].get<std::int64_t>()),
              "image/png");

    // Keeping leaves the picture; removing clears it.
    const std::int64_t id = view["id"];
    // The input says nothing about a picture, and the stored one must survive the edit.
    EXPECT_EQ(ok("save_purchase_order",
                 save_args(order(supplier, {po_line(pcs, 1000, 10)}), true, id))["billImageDataUrl"],
              url);
    EXPECT_TRUE(ok("save_purchase_order",
                   save_args(order(supplier, {po_line(pcs, 1000, 10)}, {{"billImage", {{"kind", "remove"}}}}), true,
                             id))["billImageDataUrl"]
                    .is_null());

    // Growing the same buffer keeps its leading bytes, so the data is still recognised as PNG and
    // only its size is at fault. 524,289 bytes is one more than 512 KiB.
    png.resize(524'289, 0);
    auto big = order(supplier, {po_line(pcs, 1000, 10)},
                     {{"billImage", {{"kind", "set"}, {"dataUrl", "data:image/png;base64," + base64::encode(png)}}}});
    EXPECT_EQ(error_key("save_purchase_order", save_args(big, true)), "errors.imageTooLarge");
    // Receiving stock directly stores a picture too and has to apply the same limit.
    EXPECT_EQ(error_key("stock_in", {{"input", big}, {"pay", pay(0)}}), "errors.imageTooLarge");
    // The earlier saves all edited one order, so a count of 1 shows that neither oversized picture
    // left an order behind.
    EXPECT_EQ(orders(), 1);
}

TEST_F(PurchaseOrders, goods_go_to_an_active_warehouse_and_others_need_the_module) {
    auto branch = add_warehouse("Branch");
    auto closed = add_warehouse("Old store", false);
    // Takes Json so that a test can pass null as well as an id; null falls back to the main
    // warehouse.
    auto to = [&](const Json& warehouse) {
        return save_args(order(supplier, {po_line(pcs, 1000, 10)}, {{"warehouseId", warehouse}}), true);
    };
    EXPECT_EQ(ok("save_purchase_order", to(nullptr))["warehouseId"], warehouse());
    EXPECT_EQ(ok("save_purchase_order", to(warehouse()))["warehouseName"], "Main");
    EXPECT_EQ(error_code("save_purchase_order", to(branch)), "module_off");
    // The module is still off here, yet the inactive warehouse is what gets reported, so that
    // check has to come before the module check.
    EXPECT_EQ(error_key("save_purchase_order", to(closed)), "errors.warehouse");
    set_module("warehouses", true);
    EXPECT_EQ(ok("save_purchase_order", to(branch))["warehouseId"], branch);
}

TEST_F(PurchaseOrders, saving_needs_the_module_the_permission_and_a_live_supplier) {
    auto gone = add_supplier("Gone Ltd");
    exec("UPDATE suppliers SET deleted_at = '2026-10-01T00:00:00.000Z' WHERE id = " + std::to_string(gone));
    EXPECT_EQ(error_key("save_purchase_order", save_args(order(gone, {po_line(pcs, 1000, 10)}), true)),
              "errors.supplierGone");
    // An inactive supplier that is not deleted is fine; so is a closed business day.
    exec("UPDATE suppliers SET is_active = 0 WHERE id = " + std::to_string(supplier));
    // Only money and stock are tied to an open day; an order placed on a closed one must still
    // save.
    close_day("2026-10-09");
    save_order(supplier, {po_line(pcs, 1000, 10)});

    set_module("purchase_orders", false);
    EXPECT_EQ(error_code("save_purchase_order", save_args(order(supplier, {po_line(pcs, 1000, 10)}), true)),
              "module_off");
    // The module is still off from the step above, but both reads are expected to answer
    // "forbidden", so a missing permission must not be hidden behind the module's state.
    sign_in_with(Role::cashier, {});
    EXPECT_EQ(error_code("get_purchase_order", {{"id", 1}}), "forbidden");
    EXPECT_EQ(error_code("list_purchase_orders", {{"filter", {{"q", ""}, {"includeDeleted", false}}}}), "forbidden");
}

// Inherits the suppliers, products and helpers of PurchaseOrders, but not its tests, since each
// TEST_F belongs to the fixture it names.
class PurchaseOrderList : public PurchaseOrders {
protected:
    // The defaults are an empty search without deleted orders; each key in changes is added to the
    // filter or replaces its default.
    Json list(const Json& changes = Json::object()) {
        Json filter{{"q", ""}, {"includeDeleted", false}};
        for (const auto& [key, value] : changes.items()) filter[key] = value;
        return ok("list_purchase_orders", {{"filter", filter}});
    }
    // Keeps the order of the rows, so comparing the result checks sorting as well as filtering.
    std::vector<std::string> numbers(const Json& page) {
        std::vector<std::string> out;
        for (const auto& row : page["rows"]) out.push_back(row["poNo"]);
        return out;
    }
};

TEST_F(PurchaseOrderList, filters_search_and_dates_narrow_the_list) {
    // The name holds both wildcard characters of SQL LIKE, to show that a search takes them
    // literally.
    auto other = add_supplier("Zen_50% Parts");
    auto a = save_order(supplier, {po_line(pcs, 2000, 100), po_line(litres, 1000, 50)});  // 00001
    ok("save_purchase_order", save_args(order(other, {po_line(pcs, 1000, 10)}, {{"supplierInvoiceNo", "INV-a_b"}}),
                                        false));  // 00002
    // The invoice number "aXb" is a decoy: an underscore treated as a wildcard would make the
    // search for "a_b" find this order too.
    auto c = ok("stock_in", {{"input", order(std::nullopt, {po_line(pcs, 1000, 10)}, {{"supplierInvoiceNo", "aXb"}})},
                             {"pay", pay(0)}});  // 00003
    // The receipt gives the first order a received date of 2026-10-09. Its order date then moves
    // back to September, so the date filters show which of the two dates is used.
    ok("receive_purchase_order", receive_args(a["id"], {receive_line(item_id(a, 0), 1000)}));
    exec("UPDATE purchase_orders SET order_date = '2026-09-30' WHERE id = " +
         std::to_string(a["id"].get<std::int64_t>()));
    exec("UPDATE purchase_orders SET received_date = NULL, order_date = '2026-09-15' WHERE po_no = 'PO-2610-00002'");

    struct Case {
        Json changes;
        std::vector<std::string> expected;
    };
    // Rows come in descending number order, not by date: 00002 is dated in September but stands
    // before 00001. A blank search or an empty date sets no limit. "0%" must find only the name
    // containing exactly that, where a wildcard would match every order. Status values match by
    // exact case, dates are trimmed, and a range that ends before it starts gives an empty page,
    // not an error.
    const std::vector<Case> cases = {
        {Json::object(), {"PO-2610-00003", "PO-2610-00002", "PO-2610-00001"}},
        {{{"q", "   "}}, {"PO-2610-00003", "PO-2610-00002", "PO-2610-00001"}},
        {{{"q", "zen"}}, {"PO-2610-00002"}},
        {{{"q", "50%"}}, {"PO-2610-00002"}},
        {{{"q", "0%"}}, {"PO-2610-00002"}},
        {{{"q", "a_b"}}, {"PO-2610-00002"}},
        {{{"q", "2610-00003"}}, {"PO-2610-00003"}},
        {{{"supplierId", supplier}}, {"PO-2610-00001"}},
        {{{"status", "partial"}}, {"PO-2610-00001"}},
        {{{"status", "Partial"}}, {}},
        // The received date counts before the order date.
        {{{"dateFrom", "2026-10-01"}}, {"PO-2610-00003", "PO-2610-00001"}},
        {{{"dateFrom", "2026-09-01"}, {"dateTo", " 2026-09-30 "}}, {"PO-2610-00002"}},
        {{{"dateFrom", "2026-10-10"}, {"dateTo", "2026-10-01"}}, {}},
        {{{"dateTo", ""}}, {"PO-2610-00003", "PO-2610-00002", "PO-2610-00001"}},
    };
    for (const auto& c : cases) {
        auto page = list(c.changes);
        EXPECT_EQ(numbers(page), c.expected) << c.changes.dump();
        // The total comes from its own field and must follow the filter too, not the number of all
        // orders.
        EXPECT_EQ(page["total"], c.expected.size()) << c.changes.dump();
    }
    EXPECT_EQ(error_key("list_purchase_orders",
                        {{"filter", {{"q", ""}, {"includeDeleted", false}, {"dateFrom", "2026-02-30"}}}}),
              "errors.dateFormat");

    // Index 0 is the direct stock receipt, 1 the draft and 2 the partly received order.
    auto rows = list()["rows"];
    EXPECT_TRUE(rows[0]["supplierName"].is_null());
    EXPECT_EQ(rows[0]["payablePaisa"], rows[0]["totalPaisa"]);
    EXPECT_EQ(rows[0]["paidPaisa"], rows[0]["totalPaisa"]);  // no supplier: paid in full
    EXPECT_EQ(rows[1]["payablePaisa"], 0);                   // a draft owes nothing
    // Two lines were ordered at 2 x 100 + 1 x 50 = 250, but one unit at 100 has arrived, so 100 is
    // payable.
    EXPECT_EQ(rows[2]["items"], 2);
    EXPECT_EQ(rows[2]["payablePaisa"], 100);  // only what was received

    ok("delete_purchase", {{"id", c["id"]}, {"reason", "wrong shop"}});
    EXPECT_EQ(list()["total"], 2);
    // The deleted order returns to its old place at the top. Nothing is payable on it any more,
    // while its paid amount stays as it was.
    auto with_deleted = list({{"includeDeleted", true}})["rows"];
    EXPECT_EQ(with_deleted[0]["deleted"], true);
    EXPECT_EQ(with_deleted[0]["payablePaisa"], 0);
    EXPECT_EQ(with_deleted[0]["paidPaisa"], with_deleted[0]["totalPaisa"]);
}

TEST_F(PurchaseOrderList, pages_are_bounded) {
    for (int i = 0; i < 3; ++i) save_order(supplier, {po_line(pcs, 1000, 10)});
    struct Case {
        Json limit;
        Json offset;
        std::size_t rows;
    };
    // Out-of-range values are pulled into range, not refused: a limit of 0 or -5 becomes 1, and an
    // offset of -4 becomes 0. Without a limit all three rows fit on the page. Limit 2 with offset
    // 2 leaves just the third row.
    const std::vector<Case> cases = {{nullptr, nullptr, 3},
                                     {0, nullptr, 1},
                                     {-5, nullptr, 1},
                                     {2, 2, 1},
                                     {1000, -4, 3}};
    for (const auto& c : cases) {
        auto page = list({{"limit", c.limit}, {"offset", c.offset}});
        EXPECT_EQ(page["rows"].size(), c.rows) << c.limit << " " << c.offset;
        // The total counts all matching orders, whatever part of them the page shows.
        EXPECT_EQ(page["total"], 3);
    }
    // In the order 3, 2, 1, skipping one row leaves number 2 as the next.
    EXPECT_EQ(numbers(list({{"limit", 1}, {"offset", 1}})), std::vector<std::string>{"PO-2610-00002"});
}

}  // namespace
}  // namespace tdm::testing
