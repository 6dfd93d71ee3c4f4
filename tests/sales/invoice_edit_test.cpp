// Correcting a stored invoice in place: the order of refusals (not the delete order), identity
// and stock kept, the bill moved between customers, the GST number kept or drawn again.
#include "sales/sales_shop.h"

namespace tdm::testing {
namespace {

// Corrects saved bills by a round trip: save_sale stores a bill, draft_of reads it back as a
// draft, the test changes a few fields, and edit or refused sends the whole draft to edit_invoice.
// What the edit did is then read from its answer and from the tables: stock, balances, GST
// numbers, serials, receipts and the audit log. An edit rewrites stored payments and lines, so a
// test that edits again either reads a fresh draft or resets the fields that matter.
class InvoiceEdit : public SalesShop {
protected:
    // Returns the command's answer, whose "invoice" part can be compared field by field with that
    // of get_invoice.
    Json edit(std::int64_t id, const Json& d, const std::string& reason = "wrong quantity") {
        return ok("edit_invoice", {{"id", id}, {"draft", d}, {"reason", reason}});
    }
    // Gives the message key, such as errors.dayClosed. Refusals told apart by their code, such as
    // clock or forbidden, are read with error_code instead.
    std::string refused(std::int64_t id, const Json& d, const std::string& reason = "wrong quantity") {
        return error_key("edit_invoice", {{"id", id}, {"draft", d}, {"reason", reason}});
    }
    Json draft_of(std::int64_t id) { return ok("invoice_draft", {{"id", id}}); }
    // Both tests that save GST bills sell to a customer made here, with the tax number filled in.
    std::int64_t gst_customer(const std::string& name) {
        auto id = add_customer(name);
        exec("UPDATE customers SET ntn = '1234567-8' WHERE id = " + std::to_string(id));
        return id;
    }
};

// Several obstacles stand on one bill at the same time and are lifted one by one, so each refusal
// shows which check comes next. The order matters: an obstacle lifted too early would leave its
// place in the sequence unproved.
TEST_F(InvoiceEdit, refusals_come_in_order_and_differ_from_delete) {
    set_module("gst", true);
    auto ali = gst_customer("Ali");
    auto oil = add_product({.name = "Oil", .pricePaisa = 1000, .stockMilli = 10000});
    // Both sales are dated the 8th and the clock then moves to the 9th, so closing the 8th locks
    // the bills without closing the current day.
    move_clock_to("2026-10-08T08:00:00.000Z");
    auto sale = save_sale(draft(Json::array({line(oil, 1000, 1000)}), ali, {{"gstInvoice", true}}));
    auto other = save_sale(draft(Json::array({line(oil, 1000, 1000)}), ali, {{"gstInvoice", true}}));
    move_clock_to("2026-10-09T08:15:00.000Z");
    // Read while nothing blocks the bill yet; the same draft is reused for the refusals below.
    auto fixed = draft_of(sale);

    close_day("2026-10-08");
    auto note = insert("INSERT INTO returns (uuid, return_no, seq, invoice_id, business_date, refund_method, "
                       "created_at, updated_at) VALUES (?1, 'CN-1', 1, ?2, '2026-10-09', 'cash', ?3, ?3)",
                       uuid(), sale, now_text());
    // The bill under edit is the new invoice of the exchange, not the original one, and that is
    // enough to lock it.
    insert("INSERT INTO exchanges (uuid, original_invoice_id, return_id, new_invoice_id, settlement, business_date, "
           "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, 'none', '2026-10-09', ?5, ?5)",
           uuid(), other, note, sale, now_text());

    // The same bill meets a different first obstacle in the two commands.
    EXPECT_EQ(refused(sale, fixed), "errors.exchangeLocked");
    EXPECT_EQ(error_key("delete_invoice", {{"id", sale}, {"reason", "typed twice"}}), "errors.dayClosed");

    // A two-letter reason and notes of 501 characters are both refused while the exchange and the
    // closed day still stand, so the input is checked before the state of the bill.
    auto long_notes = fixed;
    long_notes["notes"] = std::string(501, 'n');
    EXPECT_EQ(refused(sale, fixed, "ab"), "errors.reasonRequired");
    EXPECT_EQ(refused(sale, long_notes), "errors.tooLong");
    // The clock refusal also comes ahead of the exchange, which is still there. Removing the last
    // seen time lifts it; otherwise the later checks would not be reached.
    make_clock_suspect();
    EXPECT_EQ(error_code("edit_invoice", {{"id", sale}, {"draft", fixed}, {"reason", "wrong quantity"}}), "clock");
    exec("DELETE FROM app_meta WHERE key = 'last_seen_utc'");
    EXPECT_EQ(refused(9999, fixed), "errors.notFound");
    exec("DELETE FROM exchanges");
    EXPECT_EQ(refused(sale, fixed), "errors.dayClosed");
    // A reopened day keeps its row and no longer blocks, which brings the return to the front.
    exec("UPDATE day_closes SET status = 'reopened'");
    EXPECT_EQ(refused(sale, fixed), "errors.invoiceHasReturns");
    // A return marked as deleted stops counting, so the row can stay in the table.
    exec("UPDATE returns SET deleted_at = '2026-10-09T08:00:00.000Z'");
    auto empty = fixed;
    empty["lines"] = Json::array();
    EXPECT_EQ(refused(sale, empty), "errors.noLines");

    auto plan = insert("INSERT INTO products (uuid, kind, name, created_at, updated_at) "
                       "VALUES (?1, 'membership', 'Wash club', ?2, ?2)",
                       uuid(), now_text());
    // The membership hangs on the bill under edit, while its use is recorded on the other bill.
    // One use is enough to refuse the edit, and deleting it clears the way.
    auto club = insert("INSERT INTO memberships (uuid, customer_id, plan_product_id, kind, washes_total, starts_on, "
                       "invoice_id, created_at, updated_at) VALUES (?1, ?2, ?3, 'count', 5, '2026-10-01', ?4, ?5, ?5)",
                       uuid(), ali, plan, sale, now_text());
    insert("INSERT INTO membership_usage (membership_id, invoice_id, used_on) VALUES (?1, ?2, '2026-10-09')", club,
           other);
    EXPECT_EQ(refused(sale, fixed), "errors.membershipUsed");
    exec("DELETE FROM membership_usage");

    // The number of the other bill is the last obstacle, reached only once everything before it
    // has passed.
    auto taken = fixed;
    taken["gstInvoiceNo"] = text("SELECT gst_invoice_no FROM invoices WHERE id = ?1", other).value_or("");
    EXPECT_EQ(refused(sale, taken), "errors.gstNumberTaken");
    // The edit count is still 0, so no refused attempt was counted as an edit.
    EXPECT_EQ(number("SELECT edit_count FROM invoices WHERE id = ?1", sale), 0);

    sign_in_with(Role::cashier, {});
    EXPECT_EQ(error_code("edit_invoice", {{"id", sale}, {"draft", fixed}, {"reason", "wrong quantity"}}), "forbidden");
}

// The sale takes all 2000 in stock, so the edit starts from an empty shelf and has to give the old
// quantity back before taking it again. Taking it without giving back would end at -2000 instead
// of 0.
TEST_F(InvoiceEdit, an_unchanged_edit_on_an_earlier_day_keeps_identity_and_stock) {
    auto oil = add_product({.name = "Oil", .pricePaisa = 1000, .stockMilli = 2000});
    move_clock_to("2026-10-08T08:00:00.000Z");
    auto sale = save_sale(draft(Json::array({line(oil, 2000, 1000)})));
    ASSERT_EQ(stock_of(oil), 0);
    move_clock_to("2026-10-09T08:15:00.000Z");
    auto before = ok("get_invoice", {{"id", sale}})["invoice"];

    auto after = edit(sale, draft_of(sale));
    EXPECT_EQ(stock_of(oil), 0);
    // However many log rows the edit adds, they must net out to the single sale of 2000.
    EXPECT_EQ(number("SELECT SUM(qty_milli) FROM inventory_log WHERE source_type = 'invoice' AND source_id = ?1", sale),
              -2000);
    // Stock rows follow the day of the sale, the 8th, although the edit is made on the 9th.
    EXPECT_EQ(count("SELECT COUNT(*) FROM inventory_log WHERE source_type = 'invoice' AND "
                    "business_date <> '2026-10-08'"),
              0);
    for (const char* key : {"invoiceNo", "businessDate", "uuid", "createdAt", "warehouseId", "totalPaisa"}) {
        EXPECT_EQ(after["invoice"][key], before[key]) << key;
    }
    EXPECT_EQ(after["invoice"]["editCount"], 1);
    EXPECT_EQ(edit(sale, draft_of(sale))["invoice"]["editCount"], 2);
    EXPECT_EQ(stock_of(oil), 0);

    // Two edits have been logged by now, so the newest row is the second one. Its image must equal
    // what get_invoice shows; sorted text keeps the order of keys from mattering.
    auto image = parse_json_strict(
        *text("SELECT after_json FROM audit_log WHERE action = 'update' AND entity = 'invoice' ORDER BY id DESC"));
    ASSERT_TRUE(image.value);
    EXPECT_EQ(to_sorted_text(*image.value), to_sorted_text(ok("get_invoice", {{"id", sale}})));
    EXPECT_EQ(text("SELECT reason FROM audit_log WHERE action = 'update' AND entity = 'invoice'"), "wrong quantity");
}

// Stock goes from 5000 to 3000 with the sale and to 2000 with the edit. Taking the new 3000 on top
// of the old 2000 would leave 0.
TEST_F(InvoiceEdit, a_changed_quantity_moves_only_the_difference) {
    auto oil = add_product({.name = "Oil", .pricePaisa = 1000, .stockMilli = 5000});
    auto sale = save_sale(draft(Json::array({line(oil, 2000, 1000)})));
    auto d = draft_of(sale);
    d["lines"][0]["qtyMilli"] = 3000;
    // The new total is 3000, so payments read back from the old total of 2000 are dropped and the
    // bill is settled in full afresh.
    d["payments"] = Json::array();
    d["payInFull"] = true;
    EXPECT_EQ(edit(sale, d)["invoice"]["totalPaisa"], 3000);
    EXPECT_EQ(stock_of(oil), 2000);
}

TEST_F(InvoiceEdit, moving_the_bill_moves_the_balance) {
    set_module("credit", true);
    auto a = add_customer("Asad");
    auto b = add_customer("Bilal");
    auto oil = add_product({.name = "Oil", .pricePaisa = 1000, .stockMilli = 5000});
    // Two units at 1000 are left unpaid, so the customer owes 2000, and this is the debt that has
    // to follow the bill.
    auto sale = save_sale(draft(Json::array({line(oil, 2000, 1000)}), a, {{"payInFull", false}}));
    ASSERT_EQ(balance_of(a), 2000);

    auto d = draft_of(sale);
    d["customerId"] = b;
    edit(sale, d);
    EXPECT_EQ(balance_of(a), 0);
    EXPECT_EQ(balance_of(b), 2000);

    // With no customer there is no account to carry a debt, so the bill is paid in full and
    // Bilal's balance drops to 0.
    d["customerId"] = nullptr;
    d["payInFull"] = true;
    edit(sale, d);
    EXPECT_EQ(balance_of(b), 0);

    // The edit before stored a payment, so the draft is read again and its payments are cleared;
    // only then does the whole 2000 become credit once more.
    d = draft_of(sale);
    d["customerId"] = a;
    d["payInFull"] = false;
    d["payments"] = Json::array();
    edit(sale, d);
    EXPECT_EQ(balance_of(a), 2000);
    EXPECT_EQ(balance_of(b), 0);
}

TEST_F(InvoiceEdit, gst_number_kept_or_reassigned) {
    set_module("gst", true);
    auto ali = gst_customer("Ali");
    auto oil = add_product({.name = "Oil", .pricePaisa = 1000, .stockMilli = 10000});
    auto first = save_sale(draft(Json::array({line(oil, 1000, 1000)}), ali, {{"gstInvoice", true}}));
    auto second = save_sale(draft(Json::array({line(oil, 1000, 1000)}), ali, {{"gstInvoice", true}}));
    auto gst_no = [&](std::int64_t id) { return text("SELECT gst_invoice_no FROM invoices WHERE id = ?1", id); };
    // Comparing this stored counter before and after an edit tells whether a new GST number was
    // drawn.
    auto counter = [&] { return text("SELECT value FROM app_meta WHERE key = 'seq_gst'"); };
    auto own = gst_no(first);
    ASSERT_TRUE(own);
    auto drawn = counter();

    // Legend: the typed number and GST flag of the corrected draft, the number the bill carries after.
    auto d = draft_of(first);
    EXPECT_EQ(d["gstInvoiceNo"], *own);
    // A blank number on a bill that stays a GST bill means keep the present one, and the counter
    // does not move.
    d["gstInvoiceNo"] = "";
    edit(first, d);
    EXPECT_EQ(gst_no(first), own);
    EXPECT_EQ(counter(), drawn);

    // Typing the bill's own number is no clash with itself; the number of the second bill, tried
    // next, is.
    d["gstInvoiceNo"] = *own;
    edit(first, d);
    EXPECT_EQ(gst_no(first), own);

    d["gstInvoiceNo"] = *gst_no(second);
    EXPECT_EQ(refused(first, d), "errors.gstNumberTaken");

    // Turning GST off clears the number to NULL, so turning it on again below draws a new one and
    // moves the counter: the old number does not come back.
    d["gstInvoice"] = false;
    d["gstInvoiceNo"] = "";
    edit(first, d);
    EXPECT_FALSE(gst_no(first).has_value());

    d["gstInvoice"] = true;
    edit(first, d);
    EXPECT_TRUE(gst_no(first).has_value());
    EXPECT_NE(gst_no(first), own);
    EXPECT_NE(counter(), drawn);

    // A free number typed by hand is stored just as it is written.
    d["gstInvoiceNo"] = "REG-77";
    edit(first, d);
    EXPECT_EQ(gst_no(first), "REG-77");
}

TEST_F(InvoiceEdit, the_old_lines_leave_nothing_behind) {
    set_module("serials", true);
    auto phone = add_product({.name = "Phone", .pricePaisa = 50000, .serialized = true});
    auto sn = add_serial(phone, "SN001");
    auto sale = save_sale(draft(Json::array({line(phone, 1000, 50000, {{"serials", {"SN001"}}})})));
    auto old_line = number("SELECT id FROM invoice_items WHERE invoice_id = ?1", sale);
    // Ties a warranty to the line about to be replaced; it must go with that line.
    insert("INSERT INTO warranties (uuid, serial_id, invoice_item_id, starts_on, ends_on, created_at, updated_at) "
           "VALUES (?1, ?2, ?3, '2026-10-09', '2027-10-09', ?4, ?4)",
           uuid(), sn, old_line, now_text());

    edit(sale, draft_of(sale));
    // The rewritten line may reuse the old row id: count whole tables instead.
    auto new_line = number("SELECT id FROM invoice_items WHERE invoice_id = ?1", sale);
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoice_items"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoice_item_lots"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM warranties"), 0);
    // The query yields 1 only when both conditions hold: the serial is sold and points at the line
    // that exists after the edit.
    EXPECT_EQ(number("SELECT status = 'sold' AND invoice_item_id = ?2 FROM serials WHERE id = ?1", sn, new_line), 1);
    EXPECT_EQ(stock_of(phone), 0);
}

TEST_F(InvoiceEdit, job_card_stays_and_the_collected_receipt_is_replaced) {
    auto ali = add_customer("Ali");
    auto oil = add_product({.name = "Oil", .pricePaisa = 1000, .stockMilli = 5000});
    auto sale = save_sale(draft(Json::array({line(oil, 1000, 1000)}), ali));
    auto card = insert("INSERT INTO job_cards (uuid, job_no, business_date, status, invoice_id, created_at, "
                       "updated_at) VALUES (?1, 'JC-1', '2026-10-09', 'delivered', ?2, ?3, ?3)",
                       uuid(), sale, now_text());
    // The job card and the bill point at each other, and both links are set by hand here.
    exec("UPDATE invoices SET job_card_id = " + std::to_string(card) + " WHERE id = " + std::to_string(sale));
    insert("INSERT INTO customer_payments (uuid, customer_id, business_date, kind, amount_paisa, invoice_id, "
           "created_at, updated_at) VALUES (?1, ?2, '2026-10-09', 'receipt', 500, ?3, ?4, ?4)",
           uuid(), ali, sale, now_text());
    auto d = draft_of(sale);
    EXPECT_EQ(d["jobCardId"], card);
    EXPECT_EQ(d["collectPreviousPaisa"], 500);
    // The draft drops the job card and the collected amount, with different results: the card
    // stays delivered and linked to the bill, while the receipt is marked as deleted with its own
    // reason and its row remains.
    d["jobCardId"] = nullptr;
    d["collectPreviousPaisa"] = 0;
    edit(sale, d);
    EXPECT_EQ(number("SELECT status = 'delivered' AND invoice_id = ?1 FROM job_cards", sale), 1);
    EXPECT_EQ(text("SELECT delete_reason FROM customer_payments"), "invoice edited");
}

}  // namespace
}  // namespace tdm::testing
