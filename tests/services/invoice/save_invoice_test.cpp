// Saving a sale through the command road: numbers, rows, stock, GST numbers, payments, the
// receipt code, and what a refused save leaves behind (nothing).
#include <gtest/gtest.h>

#include "db/repo/settings.h"
#include "services/invoice/invoice_shop.h"
#include "services/invoice/receipt.h"
#include "services/invoice/save.h"
#include "services/invoice/view.h"

namespace tdm::testing {
namespace {

// Builds a small shop in a database, saves sales through the fixture's helpers, and checks both
// the answer and the rows left in the tables. A test adds its items, people and settings before it
// drafts a sale, because the draft refers to them by id. save expects success and returns the
// sale's view; save_error and preview_error return the error key of a refusal. Quantities are in
// thousandths of a unit and money in paisa. Where a test needs a service or a table directly, it
// locks the connection itself.
class SaveInvoice : public InvoiceShop {};

// Two cans at 250000 come to 500000. The 600000 handed over pays that and gives 100000 back, so
// paidPaisa is the bill's amount and not the cash tendered.
TEST_F(SaveInvoice, a_cash_sale_is_numbered_stored_stocked_out_and_audited) {
    const auto oil = add_item("Oil 4L", 250000, {.cost = 200000});
    stock_in(oil, 10000);
    const auto view = save(draft({line(oil, 2000)}, {{"cashTenderedPaisa", 600000}}));
    const auto& inv = view["invoice"];
    // The 2610 is the year and month of the business date, followed by a five-digit counter.
    EXPECT_EQ(inv["invoiceNo"], "INV-2610-00001");
    EXPECT_EQ(inv["businessDate"], "2026-10-09");
    EXPECT_EQ(inv["totalPaisa"], 500000);
    EXPECT_EQ(inv["paidPaisa"], 500000);
    EXPECT_EQ(inv["changePaisa"], 100000);
    EXPECT_EQ(view["items"][0]["costPaisa"], 200000);
    EXPECT_EQ(view["payments"][0]["code"], "cash");
    EXPECT_EQ(view["grossPaisa"], 500000);
    EXPECT_EQ(stock_of(oil), 8000);
    EXPECT_EQ(count("SELECT COUNT(*) FROM inventory_log WHERE kind = 'sale' AND source_type = 'invoice'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoice_item_lots WHERE qty_milli = 2000"), 1);
    // The audit text is compared as one string, so key order and spacing matter: keys are
    // alphabetical, and a sale with no customer stores null rather than dropping the key.
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'create' AND entity = 'invoice' AND "
                    "after_json = '{\"creditPaisa\":0,\"customerId\":null,\"invoiceNo\":\"INV-2610-00001\","
                    "\"lines\":1,\"paidPaisa\":500000,\"totalPaisa\":500000}'"),
              1);

    // The QR text is the stored row signed with the shop's secret.
    std::string secret;
    {
        auto conn = state->lock_db();
        secret = *repo::read_app_meta(*conn, "receipt_secret").value();
    }
    const auto checked = invoice::check_receipt_text(secret, view["qrCode"].get<std::string>());
    ASSERT_TRUE(checked);
    EXPECT_EQ(checked->invoiceNo, "INV-2610-00001");
    EXPECT_EQ(checked->totalText, "500000");
    EXPECT_EQ(view["qrSvg"], invoice::qr_svg(view["qrCode"].get<std::string>()));
    // The answer is the stored sale as it reads back (the save reads it inside its own write).
    EXPECT_EQ(view, ok("get_invoice", {{"id", inv["id"]}}));
}

// The save answers with lines made from what it wrote; each kind of sale must answer exactly as
// the stored invoice reads back.
TEST_F(SaveInvoice, every_kind_of_sale_answers_as_it_reads_back) {
    for (const char* module : {"services", "serials", "batches_expiry", "tyre_specs", "vehicles", "credit"}) {
        set_module(module, true);
    }
    const auto oil = add_item("Oil 4L", 250000, {.cost = 200000});
    exec("UPDATE products SET name_2 = 'Tel', rack_location = 'A-3', reminder_days = 90, reminder_km = 5000 "
         "WHERE id = " +
         std::to_string(product_of(oil)));
    stock_in(oil, 100000);
    const auto bottle = add_item("Water 500ml", 5000, {.discounted = 4500});
    stock_in(bottle, 100000);
    const auto carton = unit_id("carton");
    // A factor of 12000 thousandths makes one carton 12 pieces; the sale of two cartons further
    // down therefore needs 24 pieces of the 100 in stock.
    sql("INSERT INTO unit_conversions (uuid, product_id, from_unit_id, to_unit_id, factor_milli, sellable, "
        "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, 12000, 1, ?5, ?5)",
        uuid(), product_of(bottle), carton, unit_id("pcs"), now_text());
    const auto rice = add_item("Rice", 30000, {.unit = "kg"});
    stock_in(rice, 100000);
    const auto alignment = add_item("Alignment", 5000, {.kind = "service"});
    const auto phone = add_item("Phone", 5000000, {.serialized = true, .warrantyMonths = 12});
    add_serial(phone, "IMEI-111");
    // The pipe is part of the serial. A read that joined serials with pipes and split them again
    // would no longer match the answer made from the written lines.
    add_serial(phone, "IMEI|222");
    const auto syrup = add_item("Syrup", 1000, {.batches = true});
    // Batch A holds 1000, less than the 2000 sold below, so that sale has to draw on B as well.
    add_batch(syrup, "A", "2026-12-01", 1000);
    add_batch(syrup, "B", "2027-06-01", 3000);
    const auto battery = add_item("Battery", 900000, {.warrantyMonths = 18});
    stock_in(battery, 5000);
    const auto tyre = add_item("Tyre 185/65R15", 1500000);
    stock_in(tyre, 10000);
    sql("INSERT INTO tyre_specs (product_id, width, profile, rim) VALUES (?1, 185, 65, 15)", product_of(tyre));
    const auto used = add_item("Old battery", 40000, {.category = add_category("Used", std::nullopt, 1, true)});
    const auto customer = add_customer("Rafiq", "individual", 10000000);
    const auto car = sql("INSERT INTO vehicles (uuid, customer_id, reg_no, vehicle_key, created_at, updated_at) "
                         "VALUES (?1, ?2, 'LEA-1', 'LEA1', ?3, ?3)",
                         uuid(), customer, now_text());
    const auto mechanic = add_staff("Asif");
    const auto free_check = sql("INSERT INTO free_services (uuid, name, created_at, updated_at) "
                                "VALUES (?1, 'Air check', ?2, ?2)",
                                uuid(), now_text());
    const Json labour{{"kind", "service"},
                      {"qtyMilli", 1500},
                      {"unitPricePaisa", 150000},
                      {"lineDiscountPaisa", 0},
                      {"description", "Engine tune"},
                      {"staffId", mechanic}};
    const Json free{{"kind", "free_service"},
                    {"freeServiceId", free_check},
                    {"qtyMilli", 1000},
                    {"unitPricePaisa", 0},
                    {"lineDiscountPaisa", 0}};
    const Json visit{{"customerId", customer}, {"vehicleId", car}, {"odometerKm", 45000}, {"intervalKm", 5000}};
    // Takes the first object by value, so visit stays unchanged; a key present in both gets its
    // value from the second.
    auto with = [](Json changes, const Json& more) {
        for (const auto& [key, value] : more.items()) changes[key] = value;
        return changes;
    };

    // All drafts are built first and then saved in order against the same database. What one sale
    // uses is gone for the next, so the stock set up above must cover the whole list. In the split
    // payment, cash 100000 plus card 150000 meets the 250000 bill exactly.
    const std::vector<std::pair<std::string, Json>> sales{
        {"plain lines", draft({line(oil, 2000), line(bottle, 3000), line(oil, 1000)})},
        {"labour, a service product and a free service",
         draft({labour, line(alignment, 1000, {{"kind", "service"}}), free})},
        {"serials with a warranty",
         draft({line(phone, 2000, {{"serials", {"imei 111", "IMEI|222"}}}), line(oil, 1000)})},
        {"batches by expiry", draft({line(oil, 1000), line(syrup, 2000)})},
        {"tyre positions on a visit",
         draft({line(tyre, 2000, {{"tyrePositions", {"FL", "FR"}}}), line(oil, 1000)}, visit)},
        {"a warranty product", draft({line(battery, 1000), line(bottle, 1000)})},
        {"a fractional unit and a sale unit", draft({line(rice, 1250), line(bottle, 2000, {{"saleUnitId", carton}})})},
        {"a buy-back", draft({line(oil, 1000), line(used, -1000, {{"kind", "buyback"}})})},
        {"line and bill discounts", draft({line(oil, 1000, {{"lineDiscountPaisa", 5000}}), line(bottle, 2000)},
                                          {{"invoiceDiscountKind", "percent"}, {"invoiceDiscountValue", 500}})},
        {"split payment",
         draft({line(oil, 1000)},
               {{"payInFull", false},
                {"payments", Json::array({pay(payment_type("cash"), 100000), pay(payment_type("card"), 150000)})}})},
        {"on account",
         draft({line(oil, 1000), labour},
               with(visit, {{"payInFull", false}, {"payments", Json::array({pay(payment_type("cash"), 50000)})}}))},
    };
    for (const auto& [what, sale] : sales) {
        SCOPED_TRACE(what);
        const auto view = save(sale);
        const auto stored = ok("get_invoice", {{"id", view["invoice"]["id"]}});
        ASSERT_EQ(view["items"].size(), stored["items"].size());
        for (std::size_t i = 0; i < stored["items"].size(); ++i) {
            // Going field by field names the line and field that differ. Only the stored fields
            // are walked, so an extra field in the answer is left for the whole comparison after
            // the loop.
            for (const auto& [field, value] : stored["items"][i].items()) {
                EXPECT_EQ(view["items"][i][field], value) << "line " << i + 1 << " " << field;
            }
        }
        EXPECT_EQ(view, stored);
    }
}

// A drawing is started from figures given ahead of the load. If its number, date or total differs
// from the stored row, the view must carry the code made from that row instead.
TEST_F(SaveInvoice, a_receipt_code_drawn_ahead_for_other_figures_is_not_used) {
    const auto oil = add_item("Oil 4L", 250000);
    const auto id = save(draft({line(oil, 1000)}))["invoice"]["id"].get<std::int64_t>();
    auto conn = state->lock_db();
    const auto secret = *repo::read_app_meta(*conn, "receipt_secret").value();
    const auto stored = invoice::load_invoice_view(*conn, id).value();
    // Each figure the code signs, changed in turn.
    const std::vector<invoice::ReceiptQrBeingDrawn::Figures> others{{"INV-2610-00009", "2026-10-09", 250000},
                                                                    {"INV-2610-00001", "2026-10-10", 250000},
                                                                    {"INV-2610-00001", "2026-10-09", 250001}};
    for (const auto& figures : others) {
        // Each round needs a new drawing, since it is moved into the load.
        invoice::ReceiptQrBeingDrawn drawn(secret, figures);
        auto pictured = invoice::load_saved_invoice_view(*conn, id, std::move(drawn), stored.items);
        ASSERT_TRUE(pictured);
        const auto view = std::move(*pictured).finish();
        EXPECT_EQ(view.qrCode, stored.qrCode) << figures.invoiceNo << " " << figures.businessDate;
        EXPECT_EQ(view.qrSvg, stored.qrSvg);
    }
}

TEST_F(SaveInvoice, a_refused_save_leaves_no_row_counter_or_movement_and_no_gap) {
    set_setting("sell_zero_stock", "0");
    const auto oil = add_item("Oil", 1000);
    stock_in(oil, 3000);
    save(draft({line(oil, 1000)}));
    // Covers rows, the number counter and the stock, so a write left behind by a half-done sale
    // shows as a difference.
    auto snapshot = [&] {
        return std::vector<std::int64_t>{count("SELECT COUNT(*) FROM invoices"),
                                         count("SELECT COUNT(*) FROM invoice_items"),
                                         count("SELECT COUNT(*) FROM invoice_payments"),
                                         count("SELECT COUNT(*) FROM inventory_log"),
                                         count("SELECT COUNT(*) FROM audit_log"),
                                         count("SELECT CAST(value AS INTEGER) FROM app_meta WHERE key = 'seq_invoice'"),
                                         stock_of(oil)};
    };
    const auto before = snapshot();
    // After the first sale 2000 are left. The first line would fit and the second would not, so
    // nothing done for the first may remain either.
    EXPECT_EQ(save_error(draft({line(oil, 1000), line(oil, 5000)})), "errors.outOfStock");
    EXPECT_EQ(snapshot(), before);
    // Taking 00002 here shows that the refused sale used up no number.
    const auto next = save(draft({line(oil, 1000)}));
    EXPECT_EQ(next["invoice"]["invoiceNo"], "INV-2610-00002");
}

TEST_F(SaveInvoice, gst_numbers_come_from_their_own_series_unless_typed) {
    set_module("gst", true);
    const auto item = add_item("Tyre", 10000);
    const auto customer = add_customer("Acme", "company", std::nullopt, "1234567-8");
    auto gst = [&](const std::string& typed) {
        return draft({line(item, 1000)}, {{"customerId", customer}, {"gstInvoice", true}, {"gstInvoiceNo", typed}});
    };
    EXPECT_EQ(save(gst(""))["invoice"]["gstInvoiceNo"], "INV-GST-00001");
    EXPECT_EQ(save(gst("  REG-7 "))["invoice"]["gstInvoiceNo"], "REG-7");
    // Two GST invoices exist but the counter stands at 1: a typed number does not advance it.
    EXPECT_EQ(count("SELECT CAST(value AS INTEGER) FROM app_meta WHERE key = 'seq_gst'"), 1);
    EXPECT_EQ(save_error(gst("REG-7")), "errors.gstNumberTaken");
    // A blank format falls back to the INV-GST pattern, and the counter carries on to 2.
    set_setting("gst_invoice_number_format", "'   '");
    EXPECT_EQ(save(gst(""))["invoice"]["gstInvoiceNo"], "INV-GST-00002");
    // MM and DD are filled from the business date and NN with the counter in two digits. Changing
    // the format does not restart the counter, so 3 follows 2.
    set_setting("gst_invoice_number_format", "'S-MM/DD-NN'");
    EXPECT_EQ(save(gst(""))["invoice"]["gstInvoiceNo"], "S-10/09-03");
    // An invoice marked deleted no longer holds its number, so REG-7 can be used again.
    exec("UPDATE invoices SET deleted_at = '2026-10-09T09:00:00.000Z' WHERE gst_invoice_no = 'REG-7'");
    EXPECT_EQ(save(gst("REG-7"))["invoice"]["gstInvoiceNo"], "REG-7");
}

TEST_F(SaveInvoice, a_serial_is_sold_once_and_each_serial_gets_a_warranty) {
    set_module("serials", true);
    const auto phone = add_item("Phone", 5000000, {.serialized = true, .warrantyMonths = 12});
    add_serial(phone, "IMEI-111");
    add_serial(phone, "IMEI-222");
    // Typed serials match regardless of case, outer blanks or a space in place of the dash. The
    // answer shows the spelling held in stock, not the typed one.
    const auto view = save(draft({line(phone, 2000, {{"serials", {"imei 111", " IMEI-222 "}}})}));
    EXPECT_EQ(view["items"][0]["serials"], Json::array({"IMEI-111", "IMEI-222"}));
    EXPECT_EQ(view["items"][0]["warrantyEndsOn"], "2027-10-09");
    // One line sold two phones, yet each serial has its own warranty row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM warranties WHERE serial_id IS NOT NULL"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM serials WHERE status = 'sold'"), 2);
    EXPECT_EQ(save_error(draft({line(phone, 1000, {{"serials", Json::array({"IMEI-111"})}})})),
              "errors.serialNotInStock");

    add_serial(phone, "IMEI-333");
    // Naming one serial on two lines of the same sale is refused too, although it is in stock when
    // the save starts.
    EXPECT_EQ(save_error(draft({line(phone, 1000, {{"serials", Json::array({"IMEI-333"})}}),
                                line(phone, 1000, {{"serials", Json::array({"IMEI-333"})}})})),
              "errors.serialNotInStock");
    EXPECT_EQ(count("SELECT COUNT(*) FROM serials WHERE status = 'in_stock'"), 1);
}

TEST_F(SaveInvoice, batches_go_out_earliest_expiry_first_and_never_expired) {
    set_module("batches_expiry", true);
    const auto syrup = add_item("Syrup", 1000, {.batches = true});
    add_batch(syrup, "OLD", "2026-10-08", 4000);  // expired yesterday
    // B is added before A, so the expected order must come from the expiry dates and not from the
    // order of entry.
    const auto b = add_batch(syrup, "B", "2027-06-01", 1000);
    const auto a = add_batch(syrup, "A", "2026-12-01", 3000);
    // The 5000 sold take 3000 from A and 1000 from B. The last 1000 go out without a batch, since
    // the 4000 in OLD have expired and must stay.
    const auto view = save(draft({line(syrup, 5000)}));
    EXPECT_EQ(view["items"][0]["batches"], Json::array({"A", "B"}));
    std::vector<std::pair<std::int64_t, std::int64_t>> lots;
    {
        auto conn = state->lock_db();
        // A lot without a batch holds null, read here as 0; ordering by id follows the order in
        // which the lots were written.
        auto stmt = conn->prepare("SELECT COALESCE(batch_id, 0), qty_milli FROM invoice_item_lots ORDER BY id").value();
        while (stmt.step().value()) lots.emplace_back(stmt.get_int(0), stmt.get_int(1));
    }
    EXPECT_EQ(lots, (std::vector<std::pair<std::int64_t, std::int64_t>>{{a, 3000}, {b, 1000}, {0, 1000}}));
}

TEST_F(SaveInvoice, commission_is_shared_equally_with_leftover_paisa_to_the_first) {
    set_module("commission", true);
    const auto item = add_item("Filter", 5000, {.commissionKind = "fixed", .commissionValue = 101});
    const auto first = add_staff("Asif");
    const auto second = add_staff("Bilal");
    // 101 does not divide by two: each man gets 50 and the odd paisa goes to the first one listed,
    // so the shares still add up to 101.
    save(draft({line(item, 1000)}, {{"serviceMen", {first, second}}}));
    EXPECT_EQ(number("SELECT amount_paisa FROM staff_commissions WHERE staff_id = ?1", first), 51);
    EXPECT_EQ(number("SELECT amount_paisa FROM staff_commissions WHERE staff_id = ?1", second), 50);
    EXPECT_EQ(count("SELECT COUNT(*) FROM staff_commissions WHERE basis = 'fixed'"), 2);
}

TEST_F(SaveInvoice, credit_sale_moves_the_balance_and_collects_the_earlier_one) {
    set_module("credit", true);
    const auto item = add_item("Battery", 10000);
    const auto customer = add_customer("Rafiq", "individual", 50000);
    const auto card = payment_type("card");
    // The bill is 10000 and the card pays 4000, so 6000 goes on the customer's balance.
    save(draft({line(item, 1000)},
               {{"customerId", customer}, {"payInFull", false}, {"payments", Json::array({pay(card, 4000)})}}));
    EXPECT_EQ(number("SELECT balance_paisa FROM customers WHERE id = ?1", customer), 6000);
    // This sale is paid in full and also takes the 6000 still owed, bringing the balance to 0. The
    // invoice keeps the balance that stood before it as previousBalancePaisa.
    const auto view = save(draft({line(item, 1000)}, {{"customerId", customer}, {"collectPreviousPaisa", 6000}}));
    EXPECT_EQ(view["invoice"]["previousBalancePaisa"], 6000);
    EXPECT_EQ(view["collectedPreviousPaisa"], 6000);
    EXPECT_EQ(number("SELECT balance_paisa FROM customers WHERE id = ?1", customer), 0);
    EXPECT_EQ(view["customer"]["name"], "Rafiq");
    EXPECT_EQ(number("SELECT first_visit_date IS NOT NULL FROM customers WHERE id = ?1", customer), 1);
}

TEST_F(SaveInvoice, a_job_card_is_delivered_once) {
    const auto item = add_item("Labour kit", 1000);
    const auto card = sql("INSERT INTO job_cards (uuid, job_no, business_date, status, created_at, updated_at) "
                          "VALUES (?1, 'JC-1', '2026-10-09', 'ready', ?2, ?2)",
                          uuid(), now_text());
    // Saving with a job card links the invoice to the card and moves it from ready to delivered,
    // which closes it for the second save below.
    const auto view = save(draft({line(item, 1000)}, {{"jobCardId", card}}));
    EXPECT_EQ(number("SELECT invoice_id FROM job_cards WHERE id = ?1", card),
              view["invoice"]["id"].get<std::int64_t>());
    EXPECT_EQ(number("SELECT status = 'delivered' FROM job_cards WHERE id = ?1", card), 1);
    EXPECT_EQ(save_error(draft({line(item, 1000)}, {{"jobCardId", card}})), "errors.jobCardClosed");
}

TEST_F(SaveInvoice, a_visit_updates_the_vehicle_and_logs_one_reading) {
    set_module("vehicles", true);
    const auto item = add_item("Oil", 10000, {.oilGrade = "5W-30"});
    const auto customer = add_customer("Rafiq");
    const auto car = sql("INSERT INTO vehicles (uuid, customer_id, reg_no, vehicle_key, last_odometer_km, created_at, "
                         "updated_at) VALUES (?1, ?2, 'LEA-1', 'LEA1', 50000, ?3, ?3)",
                         uuid(), customer, now_text());
    const Json visit =
        draft({line(item, 1000)},
              {{"customerId", customer}, {"vehicleId", car}, {"odometerKm", 45210}, {"intervalKm", 5000}});
    const auto p = preview(visit);
    // Line warnings first, then the bill's.
    EXPECT_EQ(p["warnings"],
              Json::array({{{"line", 1}, {"key", "pos.lowStockWarning"}}, {{"line", 0}, {"key", "pos.odometerBack"}}}));
    EXPECT_EQ(p["nextDueKm"], 50210);
    // A hundred days after 2026-10-09 is 2027-01-17, and two days less gives this date.
    EXPECT_EQ(p["expectedVisitDate"], "2027-01-15");  // 5,000 km at 50 km a day, two days early
    save(visit);
    EXPECT_EQ(number("SELECT last_odometer_km FROM vehicles WHERE id = ?1", car), 45210);
    EXPECT_EQ(number("SELECT next_due_km FROM vehicles WHERE id = ?1", car), 50210);
    EXPECT_EQ(number("SELECT last_oil_variant_id FROM vehicles WHERE id = ?1", car), item);
    EXPECT_EQ(count("SELECT COUNT(*) FROM vehicle_mileage_log WHERE odometer_km = 45210"), 1);
    const auto stranger = add_customer("Other");
    EXPECT_EQ(preview_error(draft({line(item, 1000)}, {{"customerId", stranger}, {"vehicleId", car}})),
              "errors.vehicleOwner");
    EXPECT_EQ(preview_error(
                  draft({line(item, 1000)}, {{"customerId", customer}, {"vehicleId", car}, {"intervalKm", 15001}})),
              "errors.mileage");
}

TEST_F(SaveInvoice, lines_and_totals_of_two_lengths_are_a_fault_never_a_shorter_invoice) {
    auto conn = state->lock_db();
    auto tx = db::WriteTx::begin(*conn);
    // Two lines with one total. Writing only as many as the shorter list holds would lose a line
    // from the invoice, so the mismatch has to end as an internal error.
    std::vector<invoice::BuiltLine> lines(2);
    std::vector<invoice::LineTotals> totals(1);
    auto written = invoice::write_new_invoice_children(*conn, 1, lines, totals, {}, {}, "2026-10-09T08:15:00.000Z");
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.error().is_internal());
    // Read on the same connection before the transaction ends, so a row inserted ahead of the
    // fault would be seen.
    EXPECT_EQ(*conn->query_int("SELECT count(*) FROM invoice_items"), 0);
}

}  // namespace
}  // namespace tdm::testing
