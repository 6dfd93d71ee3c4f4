// A finished card billed at the counter: its draft, the sale saved from that draft delivering
// the card, and the sale's deletion putting the card back to "ready" to be billed again.
#include <gtest/gtest.h>

#include <string>

#include "services/jobcards/jobcard_shop.h"

namespace tdm::testing {
namespace {

// Each test starts from a card made ready, takes its draft and, where a sale is needed, saves that
// draft unchanged. The card id inside the draft is what ties the invoice to the card, for delivery
// and for the way back on deletion.
class JobCardBilling : public JobCardShop {
protected:
    // The base fixture comes first, since the items and staff are added to the shop it sets up.
    // Quantities are in thousandths, so 10000 puts ten units of oil in stock, and a ready card
    // uses two.
    void SetUp() override {
        JobCardShop::SetUp();
        oil = add_item("Oil 4L", 250000);
        stock_in(oil, 10000);
        ali = add_staff("Ali");
        bashir = add_staff("Bashir");
    }
    // A ready card: two litres of oil agreed at 2,500, an oil change by Ali and a wash by nobody,
    // with Bashir in charge, in bay 2 at 81,500 km.
    std::int64_t ready_card() {
        const auto id = new_card({{"odometerKm", 81500},
                                  {"bay", 2},
                                  {"mechanicStaffId", bashir},
                                  {"notes", "Call first"},
                                  {"parts", {part(oil, 2000, 2500)}},
                                  {"labour", {labour("Oil change", 150000, ali), labour("Wash", 30000)}}});
        // A new card starts as "open" and is moved on by the command, as at the counter.
        ok("set_job_status", {{"id", id}, {"status", "ready"}});
        return id;
    }
    Json draft_of(std::int64_t id) { return ok("job_card_draft", {{"id", id}}); }
    // Saves the draft as an ordinary sale and answers the id of the invoice.
    std::int64_t sell(const Json& draft) { return save(draft)["invoice"]["id"].get<std::int64_t>(); }

    std::int64_t oil = 0;
    std::int64_t ali = 0;
    std::int64_t bashir = 0;
};

TEST_F(JobCardBilling, the_draft_carries_parts_labour_mechanics_and_the_vehicle) {
    // Gives the shop four stations, so that the card's bay 2 is one of them.
    exec("UPDATE shop_settings SET dock_stations = 4 WHERE id = 1");
    const auto job = ready_card();
    const auto job_no = text("SELECT job_no FROM job_cards WHERE id = ?1", job);
    const auto draft = draft_of(job);
    EXPECT_EQ(draft["layout"], "service");
    EXPECT_EQ(draft["customerId"], owner);
    EXPECT_EQ(draft["vehicleId"], car);
    EXPECT_EQ(draft["odometerKm"], 81500);
    // Ali comes from his labour line and Bashir from the card itself; each is named once.
    EXPECT_EQ(draft["serviceMen"], Json({ali, bashir}));
    EXPECT_EQ(draft["dockStation"], 2);
    // The sale's note is the job number; the card's own "Call first" stays on the card.
    EXPECT_EQ(draft["notes"], job_no);
    EXPECT_EQ(draft["jobCardId"], job);
    EXPECT_EQ(draft["payInFull"], true);
    ASSERT_EQ(draft["lines"].size(), 3u);
    EXPECT_EQ(draft["lines"][0]["kind"], "product");
    EXPECT_EQ(draft["lines"][0]["variantId"], oil);
    EXPECT_EQ(draft["lines"][0]["qtyMilli"], 2000);
    // With the price mode the shop starts with, the agreed price is not handed over and the line
    // carries 0. The editable mode below brings the 2,500 through.
    EXPECT_EQ(draft["lines"][0]["unitPricePaisa"], 0);
    EXPECT_EQ(draft["lines"][1]["kind"], "service");
    EXPECT_EQ(draft["lines"][1]["description"], "Oil change");
    EXPECT_EQ(draft["lines"][1]["staffId"], ali);
    // The wash names nobody, so it falls to the mechanic in charge of the card.
    EXPECT_EQ(draft["lines"][2]["staffId"], bashir);
    EXPECT_EQ(draft["lines"][2]["unitPricePaisa"], 30000);
    // Drafting writes nothing and gives the same draft again.
    EXPECT_EQ(draft_of(job), draft);
    EXPECT_EQ(status_of(job), "ready");

    // The same card is drafted again under another setting: the price is decided when the draft is
    // made, not stored with the card.
    exec("UPDATE shop_settings SET price_edit_mode = 'editable' WHERE id = 1");
    EXPECT_EQ(draft_of(job)["lines"][0]["unitPricePaisa"], 2500);
}

TEST_F(JobCardBilling, only_cards_still_in_the_workshop_are_drafted) {
    for (const char* status : {"open", "in_progress", "ready"}) {
        const auto id = new_card();
        // Written to the table directly, so that one loop can cover the three states without going
        // through their commands.
        sql("UPDATE job_cards SET status = ?2 WHERE id = ?1", id, status);
        EXPECT_EQ(draft_of(id)["jobCardId"], id) << status;
    }
    const auto cancelled = new_card();
    ok("cancel_job_card", {{"id", cancelled}, {"reason", "customer left"}});
    EXPECT_EQ(error_key("job_card_draft", {{"id", cancelled}}), "errors.jobCardClosed");
    // An unknown card is told apart from a closed one, which has its own message key.
    EXPECT_EQ(error_code("job_card_draft", {{"id", 999}}), "not_found");
    // Drafting asks for no module: billing stays possible for cards already open.
    const auto open = new_card();
    set_module("job_cards", false);
    EXPECT_EQ(draft_of(open)["layout"], "service");
}

TEST_F(JobCardBilling, the_sale_of_the_draft_delivers_the_card_and_closes_it) {
    // 1000 basis points are 10 %: 150,000 of labour gives Ali 15,000, and 30,000 gives Bashir
    // 3,000.
    exec("UPDATE shop_settings SET labour_commission_bp = 1000 WHERE id = 1");
    const auto job = ready_card();
    const auto draft = draft_of(job);
    const auto sale = sell(draft);
    const auto invoice_no = text("SELECT invoice_no FROM invoices WHERE id = ?1", sale);

    const auto view = ok("get_job_card", {{"id", job}});
    EXPECT_EQ(view["status"], "delivered");
    EXPECT_EQ(view["invoiceId"], sale);
    // The text helper answers an optional, empty when no row is found, hence the dereference.
    EXPECT_EQ(view["invoiceNo"], *invoice_no);
    EXPECT_EQ(number("SELECT job_card_id FROM invoices WHERE id = ?1", sale), job);
    // The inner query sorts by staff id, so that the joined text does not depend on the order in
    // which the rows were stored.
    EXPECT_EQ(text("SELECT group_concat(staff_id, ',') FROM (SELECT staff_id FROM invoice_staff "
                   "WHERE invoice_id = ?1 AND role = 'service_man' ORDER BY staff_id)",
                   sale),
              std::to_string(ali) + "," + std::to_string(bashir));
    // The labour commission goes to each line's mechanic, the card's for the line naming nobody.
    EXPECT_EQ(text("SELECT group_concat(staff_id || ':' || amount_paisa, ' ') FROM (SELECT staff_id, amount_paisa "
                   "FROM staff_commissions WHERE basis = 'labour' AND job_card_id = ?1 ORDER BY id)",
                   job),
              std::to_string(ali) + ":15000 " + std::to_string(bashir) + ":3000");
    // The delivered card is still on the board because it belongs to today, and now shows its
    // invoice.
    EXPECT_EQ(ok("job_board", {{"q", ""}})[0]["invoiceNo"], *invoice_no);

    // A billed card is closed to every other road.
    EXPECT_EQ(error_key("set_job_status", {{"id", job}, {"status", "ready"}}), "errors.jobCardClosed");
    EXPECT_EQ(error_key("cancel_job_card", {{"id", job}, {"reason", "changed mind"}}), "errors.jobCardClosed");
    EXPECT_EQ(error_key("job_card_draft", {{"id", job}}), "errors.jobCardClosed");
    EXPECT_EQ(save_card_error(card(), job), "errors.jobCardClosed");
    // The draft taken before the sale is refused the second time, so one card cannot be billed
    // twice from an old screen.
    EXPECT_EQ(save_error(draft), "errors.jobCardClosed");
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices"), 1);
}

TEST_F(JobCardBilling, deleting_the_sale_puts_the_card_back_to_ready_to_bill_again) {
    const auto job = ready_card();
    const auto first = sell(draft_of(job));
    // Deletion goes through the command, which has to undo the link on the card along with the
    // sale.
    ok("delete_invoice", {{"id", first}, {"reason", "typed twice"}});
    auto view = ok("get_job_card", {{"id", job}});
    EXPECT_EQ(view["status"], "ready");
    // Both fields must be cleared: a card that still pointed to the deleted sale would count as
    // billed.
    EXPECT_EQ(view["invoiceId"], nullptr);
    EXPECT_EQ(view["invoiceNo"], nullptr);

    // A fresh draft is possible only because the status went back to "ready"; a delivered card is
    // refused.
    const auto second = sell(draft_of(job));
    EXPECT_EQ(ok("get_job_card", {{"id", job}})["invoiceId"], second);
    ok("delete_invoice", {{"id", second}, {"reason", "customer refused"}});
    // Without an invoice the card may be cancelled again.
    view = ok("cancel_job_card", {{"id", job}, {"reason", "customer refused"}});
    EXPECT_EQ(view["status"], "cancelled");
    // The reason for cancelling is appended to the card's note after a space and does not replace
    // it.
    EXPECT_EQ(view["notes"], "Call first customer refused");
}

}  // namespace
}  // namespace tdm::testing
