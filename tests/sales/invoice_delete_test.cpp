// Deleting an invoice: the order of refusals, and every effect of the sale undone in one go.
#include "sales/sales_shop.h"

namespace tdm::testing {
namespace {

// Fixture for deleting invoices. del expects success and refused returns the error key, both with
// a valid default reason, so a test passes its own only when the reason matters. The membership
// helpers write rows directly, standing in for sales and washes that these tests do not perform.
class InvoiceDelete : public SalesShop {
protected:
    Json del(std::int64_t id, const std::string& reason = "typed twice") {
        return ok("delete_invoice", {{"id", id}, {"reason", reason}});
    }
    std::string refused(std::int64_t id, const std::string& reason = "typed twice") {
        return error_key("delete_invoice", {{"id", id}, {"reason", reason}});
    }
    std::int64_t item_of(std::int64_t invoice) {
        return number("SELECT id FROM invoice_items WHERE invoice_id = ?1 ORDER BY line_no LIMIT 1", invoice);
    }
    // Each call creates its own plan product and a membership of 5 washes. sold_on is the invoice
    // that sold it; left empty, the membership belongs to no bill, and deleting an invoice can
    // only give back washes used on it.
    std::int64_t add_membership(std::int64_t customer, std::optional<std::int64_t> sold_on) {
        auto plan = insert("INSERT INTO products (uuid, kind, name, created_at, updated_at) "
                           "VALUES (?1, 'membership', 'Wash club', ?2, ?2)",
                           uuid(), now_text());
        return insert("INSERT INTO memberships (uuid, customer_id, plan_product_id, kind, washes_total, starts_on, "
                      "invoice_id, created_at, updated_at) VALUES (?1, ?2, ?3, 'count', 5, '2026-10-01', ?4, ?5, ?5)",
                      uuid(), customer, plan, sold_on, now_text());
    }
    // The usage row and the washes_used counter are changed together, because the deletion is
    // later checked against both. Without an invoice the wash counts as used outside any bill.
    void use_membership(std::int64_t membership, std::optional<std::int64_t> invoice) {
        insert("INSERT INTO membership_usage (membership_id, invoice_id, used_on) VALUES (?1, ?2, '2026-10-09')",
               membership, invoice);
        exec("UPDATE memberships SET washes_used = washes_used + 1 WHERE id = " + std::to_string(membership));
    }
};

// Legend: each step removes the obstacle the step before it met; the first obstacle left wins.
TEST_F(InvoiceDelete, refusals_come_in_order) {
    auto ali = add_customer("Ali");
    auto oil = add_product({.name = "Oil", .pricePaisa = 1000, .stockMilli = 10000});
    // The sales are made on 8 October and the clock then moves on to the 9th, so that the sale's
    // own day can be closed while the current day stays open.
    move_clock_to("2026-10-08T08:00:00.000Z");
    auto sale = save_sale(draft(Json::array({line(oil, 1000, 1000)}), ali));
    auto other = save_sale(draft(Json::array({line(oil, 1000, 1000)}), ali));
    move_clock_to("2026-10-09T08:15:00.000Z");

    close_day("2026-10-08");
    auto note = insert("INSERT INTO returns (uuid, return_no, seq, invoice_id, business_date, refund_method, "
                       "created_at, updated_at) VALUES (?1, 'CN-1', 1, ?2, '2026-10-09', 'cash', ?3, ?3)",
                       uuid(), sale, now_text());
    // The sale under test is the new bill of this exchange, not the original, since it is the new
    // bill that gets locked.
    insert("INSERT INTO exchanges (uuid, original_invoice_id, return_id, new_invoice_id, settlement, business_date, "
           "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, 'none', '2026-10-09', ?5, ?5)",
           uuid(), other, note, sale, now_text());
    // The membership was sold on this bill but a wash was used on another one. That use is what
    // blocks the deletion; a use on the selling bill itself would not.
    auto club = add_membership(ali, sale);
    use_membership(club, other);

    // The reason is trimmed before it is measured, so the spaces do not help the two letters over
    // the minimum.
    EXPECT_EQ(refused(sale, " ab "), "errors.reasonRequired");
    make_clock_suspect();
    EXPECT_EQ(error_code("delete_invoice", {{"id", sale}, {"reason", "typed twice"}}), "clock");
    // Ends the clock refusal, so that the checks on the invoice itself are reached.
    exec("DELETE FROM app_meta WHERE key = 'last_seen_utc'");
    EXPECT_EQ(refused(9999), "errors.notFound");
    EXPECT_EQ(refused(sale), "errors.dayClosed");
    exec("UPDATE day_closes SET status = 'reopened'");
    EXPECT_EQ(refused(sale), "errors.invoiceHasReturns");
    // A return marked as deleted no longer holds the invoice. The exchange row stays and becomes
    // the next obstacle.
    exec("UPDATE returns SET deleted_at = '2026-10-09T08:00:00.000Z'");
    EXPECT_EQ(refused(sale), "errors.exchangeLocked");
    exec("DELETE FROM exchanges");
    EXPECT_EQ(refused(sale), "errors.membershipUsed");
    // None of the refused attempts has put stock back.
    EXPECT_EQ(count("SELECT COUNT(*) FROM inventory_log WHERE kind = 'sale_reversal'"), 0);
    // The usage row is kept, but once marked as reversed it no longer counts as a use.
    exec("UPDATE membership_usage SET reversed_at = '2026-10-09T08:00:00.000Z'");

    // Only the permission is left to refuse now. The role of manager is not enough without
    // can_delete_invoice.
    sign_in_with(Role::manager, {});
    EXPECT_EQ(error_code("delete_invoice", {{"id", sale}, {"reason", "typed twice"}}), "forbidden");
    sign_in_with(Role::manager, {"can_delete_invoice"});
    // The outer spaces of the reason are dropped both on the invoice and in the audit entry.
    del(sale, "  typed twice  ");
    EXPECT_EQ(text("SELECT delete_reason FROM invoices WHERE id = ?1", sale), "typed twice");
    EXPECT_EQ(text("SELECT reason FROM audit_log WHERE action = 'delete' AND entity = 'invoice'"), "typed twice");
    // A deleted invoice counts as not found, so a second deletion cannot undo the sale twice.
    EXPECT_EQ(refused(sale), "errors.notFound");
}

// One sale is given a trace in every table that a deletion has to put right, and a single table of
// queries then checks them all. When a sale gains a new effect, it needs a row here and an
// expected answer below.
TEST_F(InvoiceDelete, every_effect_of_the_sale_is_undone) {
    set_module("serials", true);
    set_module("credit", true);
    auto ali = add_customer("Ali");
    auto car = add_vehicle(ali, "LEA-1234", "LEA1234");
    auto oil = add_product({.name = "Oil", .pricePaisa = 1000, .stockMilli = 5000});
    auto phone = add_product({.name = "Phone", .pricePaisa = 50000, .serialized = true});
    auto sn = add_serial(phone, "SN001");
    auto sale =
        save_sale(draft(Json::array({line(oil, 2000, 1000), line(phone, 1000, 50000, {{"serials", {"SN001"}}})}), ali,
                        {{"payInFull", false}}));
    // Nothing was paid, so Ali owes the full bill: 2 x 1000 for the oil plus 50000 for the phone.
    EXPECT_EQ(balance_of(ali), 52000);
    auto oil_line = item_of(sale);

    // Effects that other parts of the sale write, put in place directly.
    auto coupon = insert("INSERT INTO coupons (uuid, code, code_key, discount_kind, discount_value, created_at, "
                         "updated_at) VALUES (?1, 'EID', 'EID', 'amount', 100, ?2, ?2)",
                         uuid(), now_text());
    insert("INSERT INTO coupon_redemptions (coupon_id, invoice_id, customer_id, discount_paisa, created_at) "
           "VALUES (?1, ?2, ?3, 100, ?4)",
           coupon, sale, ali, now_text());
    auto account = insert("INSERT INTO loyalty_accounts (uuid, customer_id, created_at, updated_at) "
                          "VALUES (?1, ?2, ?3, ?3)",
                          uuid(), ali, now_text());
    // This adjustment has no invoice, so it must outlive the deletion. The points add up to 50 + 7
    // - 20 = 37 before; without the two rows of the sale, 50 remain.
    insert("INSERT INTO loyalty_transactions (account_id, kind, points, at) VALUES (?1, 'adjust', 50, ?2)", account,
           now_text());
    insert("INSERT INTO loyalty_transactions (account_id, invoice_id, kind, points, at) VALUES (?1, ?2, 'earn', 7, ?3)",
           account, sale, now_text());
    insert("INSERT INTO loyalty_transactions (account_id, invoice_id, kind, points, at) "
           "VALUES (?1, ?2, 'redeem', -20, ?3)",
           account, sale, now_text());
    exec("UPDATE loyalty_accounts SET points_balance = 37");
    insert("INSERT INTO warranties (uuid, invoice_item_id, starts_on, ends_on, created_at, updated_at) "
           "VALUES (?1, ?2, '2026-10-09', '2027-10-09', ?3, ?3)",
           uuid(), oil_line, now_text());
    // The sale took this tyre off and the next insert puts a new one on in the same position. The
    // deletion must remove the new row and clear the removal on the old one, so that the vehicle
    // has its former tyre again.
    auto old_tyre = insert("INSERT INTO vehicle_tyres_fitted (uuid, vehicle_id, position, fitted_on, removed_on, "
                           "removed_by_invoice_id, created_at) VALUES (?1, ?2, 'FL', '2026-01-01', '2026-10-09', ?3, "
                           "?4)",
                           uuid(), car, sale, now_text());
    insert("INSERT INTO vehicle_tyres_fitted (uuid, vehicle_id, invoice_id, invoice_item_id, position, fitted_on, "
           "created_at) VALUES (?1, ?2, ?3, ?4, 'FL', '2026-10-09', ?5)",
           uuid(), car, sale, oil_line, now_text());
    // Two memberships with different fates: this one was only used on the sale and gets its wash
    // back, while the next one was sold by it and disappears.
    auto used = add_membership(ali, std::nullopt);
    use_membership(used, sale);
    auto sold = add_membership(ali, sale);
    use_membership(sold, sale);  // used only on the bill that sold it: no refusal
    auto card = insert("INSERT INTO job_cards (uuid, job_no, business_date, status, invoice_id, created_at, "
                       "updated_at) VALUES (?1, 'JC-1', '2026-10-09', 'delivered', ?2, ?3, ?3)",
                       uuid(), sale, now_text());
    auto staff = add_staff("Kamran");
    insert("INSERT INTO staff_commissions (uuid, invoice_id, invoice_item_id, staff_id, business_date, basis, "
           "amount_paisa, created_at) VALUES (?1, ?2, ?3, ?4, '2026-10-09', 'fixed', 100, ?5)",
           uuid(), sale, oil_line, staff, now_text());
    // The receipt is tied to the invoice, so it has to be withdrawn along with it for Ali's
    // balance to end at 0.
    insert("INSERT INTO customer_payments (uuid, customer_id, business_date, kind, amount_paisa, invoice_id, "
           "created_at, updated_at) VALUES (?1, ?2, '2026-10-09', 'receipt', 5000, ?3, ?4, ?4)",
           uuid(), ali, sale, now_text());
    // Counted before the deletion, because the lot records of the sale must be left as they are.
    auto lots = count("SELECT COUNT(*) FROM invoice_item_lots");

    del(sale);

    // Legend: what is asked of the database, what it must answer after the deletion.
    const std::vector<std::pair<std::string, std::int64_t>> table = {
        {"SELECT qty_milli FROM stock_levels WHERE variant_id = " + std::to_string(oil), 5000},
        {"SELECT COUNT(*) FROM inventory_log WHERE kind = 'sale_reversal' AND source_type = 'invoice'", 2},
        {"SELECT COUNT(*) FROM invoice_item_lots", lots},
        {"SELECT status = 'in_stock' AND invoice_item_id IS NULL FROM serials WHERE id = " + std::to_string(sn), 1},
        {"SELECT reversed_at IS NOT NULL FROM coupon_redemptions", 1},
        {"SELECT COUNT(*) FROM loyalty_transactions", 1},
        {"SELECT points_balance FROM loyalty_accounts", 50},
        {"SELECT status = 'void' FROM warranties", 1},
        {"SELECT COUNT(*) FROM vehicle_tyres_fitted", 1},
        {"SELECT removed_on IS NULL AND removed_by_invoice_id IS NULL FROM vehicle_tyres_fitted WHERE id = " +
             std::to_string(old_tyre),
         1},
        {"SELECT washes_used FROM memberships WHERE id = " + std::to_string(used), 0},
        {"SELECT reversed_at IS NOT NULL AND invoice_item_id IS NULL FROM membership_usage WHERE membership_id = " +
             std::to_string(used),
         1},
        {"SELECT COUNT(*) FROM memberships WHERE id = " + std::to_string(sold), 0},
        {"SELECT status = 'ready' AND invoice_id IS NULL FROM job_cards WHERE id = " + std::to_string(card), 1},
        {"SELECT reversed_at IS NOT NULL FROM staff_commissions", 1},
        {"SELECT delete_reason = 'invoice deleted' FROM customer_payments", 1},
        {"SELECT balance_paisa FROM customers WHERE id = " + std::to_string(ali), 0},
        {"SELECT COUNT(*) FROM invoice_items WHERE invoice_id = " + std::to_string(sale), 2},
    };
    for (const auto& [sql, expected] : table) EXPECT_EQ(number(sql), expected) << sql;

    // The audit entry holds the invoice as it was before the deletion.
    auto before = parse_json_strict(*text("SELECT before_json FROM audit_log WHERE action = 'delete'")).value;
    ASSERT_TRUE(before);
    EXPECT_EQ((*before)["invoice"]["id"], sale);
}

// The reversal depends on the net movement recorded under the invoice. The sale took 2000 and the
// correction returned 2000, so nothing is left to undo; reversing the sale again would raise the
// stock to 7000.
TEST_F(InvoiceDelete, movements_already_net_to_zero_get_no_reversal) {
    auto oil = add_product({.name = "Oil", .pricePaisa = 1000, .stockMilli = 5000});
    auto sale = save_sale(draft(Json::array({line(oil, 2000, 1000)})));
    // Stock put back under the invoice's own source by another correction.
    stock::StockMovement m;
    m.variant_id = oil;
    m.warehouse_id = warehouse();
    m.kind = stock::MovementKind::sale_reversal;
    m.qty_milli = 2000;
    // Source type and id must name the sale, or the movement would not count towards the invoice's
    // net.
    m.source_type = stock::SourceType::invoice;
    m.source_id = sale;
    m.user_id = admin;
    m.at = now_text();
    m.business_date = "2026-10-09";
    {
        auto conn = state->lock_db();
        auto tx = db::WriteTx::begin(*conn);
        ASSERT_TRUE(tx);
        ASSERT_TRUE(stock::apply_stock_movement(*conn, m, true));
        ASSERT_TRUE(tx->commit());
    }
    // Taken after the correction, so that a new row could only come from the deletion.
    auto log = count("SELECT COUNT(*) FROM inventory_log");
    del(sale);
    EXPECT_EQ(count("SELECT COUNT(*) FROM inventory_log"), log);
    EXPECT_EQ(stock_of(oil), 5000);
}

// The marker text and a balance that no bill or payment accounts for would both be lost if the
// deletion wrote to a customer or recalculated the balance.
TEST_F(InvoiceDelete, walkin_sale_touches_no_customer) {
    auto ali = add_customer("Ali");
    exec("UPDATE customers SET balance_paisa = 777, updated_at = 'untouched'");
    auto oil = add_product({.name = "Oil", .pricePaisa = 1000, .stockMilli = 5000});
    auto sale = save_sale(draft(Json::array({line(oil, 1000, 1000)})));
    del(sale);
    EXPECT_EQ(text("SELECT updated_at FROM customers WHERE id = ?1", ali), "untouched");
    EXPECT_EQ(balance_of(ali), 777);
}

// The wash was used without any bill, which blocks the deletion just as a use on another bill
// does. Coupon, invoice, stock and audit log must then look as if nothing had been tried; the
// stock stays at 5000 - 1000 = 4000.
TEST_F(InvoiceDelete, a_failure_leaves_nothing_behind) {
    auto ali = add_customer("Ali");
    auto oil = add_product({.name = "Oil", .pricePaisa = 1000, .stockMilli = 5000});
    auto sale = save_sale(draft(Json::array({line(oil, 1000, 1000)}), ali));
    auto coupon = insert("INSERT INTO coupons (uuid, code, code_key, discount_kind, discount_value, created_at, "
                         "updated_at) VALUES (?1, 'EID', 'EID', 'amount', 100, ?2, ?2)",
                         uuid(), now_text());
    insert("INSERT INTO coupon_redemptions (coupon_id, invoice_id, discount_paisa, created_at) VALUES (?1, ?2, 1, ?3)",
           coupon, sale, now_text());
    auto club = add_membership(ali, sale);
    use_membership(club, std::nullopt);

    EXPECT_EQ(refused(sale), "errors.membershipUsed");
    EXPECT_EQ(number("SELECT reversed_at IS NULL FROM coupon_redemptions"), 1);
    EXPECT_EQ(number("SELECT deleted_at IS NULL FROM invoices WHERE id = ?1", sale), 1);
    EXPECT_EQ(stock_of(oil), 4000);
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'delete'"), 0);
}

}  // namespace
}  // namespace tdm::testing
