// Saving job cards: the order of the checks, the job numbers (none used up by a refused save),
// the computed estimate, edits of open cards and the approved estimate that goes back to pending.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "services/jobcards/jobcard_shop.h"

namespace tdm::testing {
namespace {

// Most tests save through the command and then read both the returned view and the tables.
// Refusals are judged by the message key and by the row count staying as it was.
class JobCardSave : public JobCardShop {
protected:
    // One sum over the cards, their parts, their labour and the audit log. Taken before and after
    // a refused save, it shows whether any of them gained a row.
    std::int64_t written() {
        return count("SELECT (SELECT COUNT(*) FROM job_cards) + (SELECT COUNT(*) FROM job_card_items) + "
                     "(SELECT COUNT(*) FROM job_card_labour) + (SELECT COUNT(*) FROM audit_log)");
    }
};

// A card with nothing planned is valid. Its number is made of the year, the month and a running
// number: October 2026 and 1 give JC-2610-00001.
TEST_F(JobCardSave, a_new_card_opens_with_the_next_number_and_an_empty_plan) {
    const auto view = save_card(card());
    EXPECT_EQ(view["jobNo"], "JC-2610-00001");
    EXPECT_EQ(view["status"], "open");
    EXPECT_EQ(view["estimateStatus"], "none");
    EXPECT_EQ(view["businessDate"], "2026-10-09");
    EXPECT_EQ(view["estimatePaisa"], 0);
    EXPECT_EQ(view["customer"], "Bilal Ahmed");
    EXPECT_EQ(view["regNo"], "LEA-1234");
    EXPECT_EQ(view["vehicle"], "Toyota Corolla");
    EXPECT_EQ(view["createdAt"], kStartInstant);
    EXPECT_TRUE(view["parts"].empty() && view["labour"].empty() && view["checklist"].empty());
    const auto id = view["id"].get<std::int64_t>();
    // An empty checklist is stored as an empty list, not as null.
    EXPECT_EQ(text("SELECT checklist_json FROM job_cards WHERE id = ?1", id), "[]");
    EXPECT_EQ(number("SELECT seq FROM job_cards WHERE id = ?1", id), 1);
    // The comparison yields 1 only if the signed-in user is recorded both as creator and as last
    // editor.
    EXPECT_EQ(number("SELECT created_by = ?2 AND updated_by = ?2 FROM job_cards WHERE id = ?1", id, user), 1);
    // The first save has no earlier state, so before_json is null; after_json holds just the
    // estimate and the job number.
    EXPECT_EQ(text("SELECT action || ' ' || entity || ' ' || entity_id || ' ' || after_json FROM audit_log "
                   "WHERE action = 'save' AND before_json IS NULL AND reason IS NULL"),
              R"(save job_card )" + std::to_string(id) + R"( {"estimatePaisa":0,"jobNo":"JC-2610-00001"})");
}

TEST_F(JobCardSave, numbers_run_shop_wide_and_a_refused_save_uses_none) {
    const auto oil = add_item("Oil 4L", 250000);
    EXPECT_EQ(save_card(card())["jobNo"], "JC-2610-00001");
    // Counted after the first good save, so the refusal is measured against a shop that already
    // has a card.
    const auto before = written();
    // The part note is checked after the number is taken; the refusal gives the number back.
    EXPECT_EQ(save_card_error(card({{"parts", {part(oil, 1000, 100, std::string(201, 'x'))}}})), "errors.tooLong");
    // The card row and any lines written before the fault was found must be gone again.
    EXPECT_EQ(written(), before);
    EXPECT_EQ(save_card(card())["jobNo"], "JC-2610-00002");
    // A new month changes the middle part, but the running number goes on to 3; the new year below
    // doesn't restart it either.
    move_clock_to("2026-11-02T06:00:00.000Z");
    EXPECT_EQ(save_card(card())["jobNo"], "JC-2611-00003");
    move_clock_to("2027-01-01T06:00:00.000Z");
    EXPECT_EQ(save_card(card())["jobNo"], "JC-2701-00004");
}

// Many cases carry two faults or more, and the expected key belongs to the one checked first.
// Changing the order of the checks in the service therefore shows up here, even if every single
// check still works.
TEST_F(JobCardSave, the_first_fault_in_check_order_is_the_one_reported) {
    const auto oil = add_item("Oil 4L", 250000);
    const auto wash = add_item("Wash", 50000, Item{.kind = "service"});
    const auto gone = add_item("Old filter", 900);
    // The parts name a variant, while the deletion mark sits on its product, hence the step
    // through product_of.
    sql("UPDATE products SET deleted_at = ?1 WHERE id = ?2", now_text(), product_of(gone));
    const auto ali = add_staff("Ali");
    const auto left = add_staff("Left us");
    // Deactivated, not removed: the row is still found, so the refusal must look at the active
    // state.
    deactivate_staff(left);
    const auto other = add_customer("Someone else");
    const auto their_car = add_vehicle(other, "KHI 55");
    const auto sold_car = add_vehicle(owner, "ISB 9");
    sql("UPDATE vehicles SET deleted_at = ?1 WHERE id = ?2", now_text(), sold_car);
    const auto ownerless = add_vehicle(owner, "RWP 1");
    // The vehicle is added with an owner and then loses it, which leaves a row whose customer is
    // null.
    sql("UPDATE vehicles SET customer_id = NULL WHERE id = ?1", ownerless);

    // Wrong only in being a service; its quantity and price are fine.
    const Json bad_part = part(wash, 1000, 100);
    // Nothing is left of this description after trimming, so it counts as empty.
    const Json bad_labour = labour("  ", 100);
    // States are compared exactly, so the capitals alone make this one invalid.
    const Json bad_check = check("Tyres", "OK");
    // One character above the limit of 20.
    const std::string long_fuel(21, 'F');
    // Legend: what is wrong, input changes, expected key.
    struct Case {
        const char* name;
        // Laid over a valid card, so what is not named here is in order.
        Json changes;
        const char* key;
    } cases[] = {
        {"another customer's vehicle, everything else wrong too",
         {{"vehicleId", their_car},
          {"mechanicStaffId", left},
          {"bay", 0},
          {"parts", {bad_part}},
          {"labour", {bad_labour}},
          {"checklist", {bad_check}},
          {"fuelLevel", long_fuel}},
         "errors.vehicleOwner"},
        {"a deleted vehicle", {{"vehicleId", sold_car}}, "errors.vehicleOwner"},
        {"a vehicle without owner", {{"vehicleId", ownerless}}, "errors.vehicleOwner"},
        {"an unknown vehicle", {{"vehicleId", 999}}, "errors.vehicleOwner"},
        {"inactive mechanic before bay and texts",
         {{"mechanicStaffId", left}, {"bay", 51}, {"fuelLevel", long_fuel}},
         "errors.staffGone"},
        {"unknown mechanic", {{"mechanicStaffId", 999}}, "errors.staffGone"},
        {"odometer above the limit before the parts",
         {{"odometerKm", 5'000'001}, {"labour", {labour("Work", 100, left)}}},
         "errors.jobCard"},
        {"negative odometer", {{"odometerKm", -1}}, "errors.jobCard"},
        {"bay 0", {{"bay", 0}}, "errors.jobCard"},
        {"bay 51", {{"bay", 51}}, "errors.jobCard"},
        {"a service as a part before the labour", {{"parts", {bad_part}}, {"labour", {bad_labour}}}, "errors.jobCard"},
        {"a deleted product as a part", {{"parts", {part(gone, 1000, 100)}}}, "errors.jobCard"},
        {"an unknown variant", {{"parts", {part(999, 1000, 100)}}}, "errors.jobCard"},
        {"a part quantity of 0", {{"parts", {part(oil, 0, 100)}}}, "errors.jobCard"},
        {"a negative part price", {{"parts", {part(oil, 1000, -1)}}}, "errors.jobCard"},
        {"labour mechanic inactive before its description", {{"labour", {labour("", -1, left)}}}, "errors.staffGone"},
        {"second labour line's mechanic after the first line's fault",
         {{"labour", {bad_labour, labour("Work", 100, left)}}},
         "errors.labourLine"},
        {"labour of spaces only before the checklist",
         {{"labour", {bad_labour}}, {"checklist", {bad_check}}},
         "errors.labourLine"},
        {"labour of 121 characters", {{"labour", {labour(std::string(121, 'w'), 100)}}}, "errors.labourLine"},
        {"labour of 119 characters sent with a space each side",
         {{"labour", {labour(" " + std::string(119, 'w') + " ", 100)}}},
         "errors.labourLine"},
        {"negative labour amount", {{"labour", {labour("Work", -1)}}}, "errors.labourLine"},
        {"negative labour hours", {{"labour", {labour("Work", 100, ali, -1)}}}, "errors.labourLine"},
        {"checklist state in capitals", {{"checklist", {check("Tyres", "ok"), bad_check}}}, "errors.jobCard"},
        {"checklist state with a space", {{"checklist", {check("Tyres", "ok ")}}}, "errors.jobCard"},
        {"an estimate past 64 bits before the texts",
         {{"labour", {labour("Work", 1), labour("More", std::numeric_limits<std::int64_t>::max())}},
          {"notes", std::string(501, 'n')}},
         "errors.amountTooLarge"},
        {"fuel level of 21", {{"fuelLevel", long_fuel}, {"complaints", std::string(1001, 'c')}}, "errors.tooLong"},
        {"complaints of 1,001",
         {{"complaints", std::string(1001, 'c')}, {"notes", std::string(501, 'n')}},
         "errors.tooLong"},
        {"notes of 501", {{"notes", std::string(501, 'n')}}, "errors.tooLong"},
        {"a part note of 201", {{"parts", {part(oil, 1000, 100, std::string(201, 'p'))}}}, "errors.tooLong"},
    };
    const auto before = written();
    // Labour is measured as sent: 119 letters and two spaces are 121 and refused. The overflow
    // case adds 1 to the largest 64-bit number and must be caught before the long note is looked
    // at.
    for (const auto& c : cases) EXPECT_EQ(save_card_error(card(c.changes)), c.key) << c.name;
    EXPECT_EQ(written(), before);
    // The last case fails after a number was taken, yet the counter has no row at all: the refusal
    // undid even its first use.
    EXPECT_EQ(text("SELECT value FROM app_meta WHERE key = 'seq_job_card'"), std::nullopt);
}

// The counterpart of the refusals above: each limit is met exactly and must pass.
TEST_F(JobCardSave, limits_are_inclusive_and_texts_are_stored_trimmed) {
    const auto oil = add_item("Oil 4L", 250000);
    const auto ali = add_staff("Ali");
    // Sent with a space on each side, 202 characters in all. It passes because a part note is
    // measured after trimming.
    const std::string note_200(200, 'p');
    // With its two spaces this is exactly 120, the most that a labour description may have as
    // sent.
    const std::string labour_118(118, 'w');
    const auto view =
        save_card(card({{"odometerKm", 5'000'000},
                        {"bay", 50},
                        {"fuelLevel", " 3/4 "},
                        {"complaints", "  Noise at the front\n"},
                        {"notes", " Call first "},
                        {"promisedAt", " 2026-10-09T18:00"},
                        {"checklist", {check("Tyres", "ok"), check(" Lights ", "attention"), check("", "na")}},
                        {"parts", {part(oil, 1000, 0, " " + note_200 + " "), part(oil, 500, 100)}},
                        {"labour", {labour(std::string(120, 'x'), 0, ali, 0), labour(" " + labour_118 + " ", 100)}}}));
    EXPECT_EQ(view["odometerKm"], 5'000'000);
    EXPECT_EQ(view["bay"], 50);
    EXPECT_EQ(view["fuelLevel"], "3/4");
    EXPECT_EQ(view["complaints"], "Noise at the front");
    EXPECT_EQ(view["notes"], "Call first");
    EXPECT_EQ(view["promisedAt"], " 2026-10-09T18:00");   // kept exactly as sent
    EXPECT_EQ(view["checklist"][1]["name"], " Lights ");  // names are copied unchanged
    EXPECT_EQ(view["parts"][0]["notes"], note_200);
    EXPECT_EQ(view["labour"][1]["description"], labour_118);
    EXPECT_EQ(view["labour"][0]["mechanic"], "Ali");
    // The first part is free, the second is 500 thousandths at 100, which is 50, and the labour
    // adds 0 and 100.
    EXPECT_EQ(view["estimatePaisa"], 150);

    // The lower ends: an odometer of 0 is a real reading and not a missing one, while bays start
    // at 1.
    const auto low = save_card(card({{"odometerKm", 0}, {"bay", 1}}));
    EXPECT_EQ(low["odometerKm"], 0);
    EXPECT_EQ(low["bay"], 1);
}

TEST_F(JobCardSave, the_estimate_is_parts_rounded_plus_labour_and_the_view_agrees) {
    const auto filter = add_item("Oil filter", 900);
    const auto oil = add_item("Oil 4L", 250000);
    const auto ali = add_staff("Ali");
    // The same filter stands on two lines, which are kept and priced separately. The large labour
    // hours have no part in the amount.
    const auto view =
        save_card(card({{"parts", {part(filter, 1500, 333), part(oil, 333, 1), part(filter, 1000, 250)}},
                        {"labour", {labour("Oil change", 150000, ali, 999'999'000), labour("Wash", 30000)}}}));
    // 1,500 thousandths at 333 make 499.5, and the half is rounded up to 500.
    EXPECT_EQ(view["parts"][0]["totalPaisa"], 500);
    // 333 thousandths at 1 make 0.333, which rounds to nothing.
    EXPECT_EQ(view["parts"][1]["totalPaisa"], 0);
    // 500, 0 and 250 from the third line.
    EXPECT_EQ(view["partsPaisa"], 750);
    EXPECT_EQ(view["labourPaisa"], 180000);
    EXPECT_EQ(view["estimatePaisa"], 180750);
    // The stored estimate is what the board reads, so it must equal the sum shown in the view.
    EXPECT_EQ(number("SELECT estimate_paisa FROM job_cards WHERE id = ?1", view["id"].get<std::int64_t>()), 180750);
    // Saving books no stock and touches no invoice.
    EXPECT_EQ(count("SELECT COUNT(*) FROM inventory_log"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices"), 0);
}

// Parts and labour are replaced as a whole by what the edit sends, while the number, the dates,
// the creator and the status are left alone.
TEST_F(JobCardSave, an_edit_rewrites_an_open_card_and_keeps_its_identity_and_state) {
    const auto oil = add_item("Oil 4L", 250000);
    const auto filter = add_item("Oil filter", 900);
    const auto first = save_card(
        card({{"parts", {part(oil, 1000, 100), part(filter, 1000, 200)}}, {"labour", {labour("Oil change", 500)}}}));
    const auto id = first["id"].get<std::int64_t>();
    // Moved on from "open", so that an edit that reset the status would be noticed.
    ok("set_job_status", {{"id", id}, {"status", "ready"}});
    // Joins everything an edit must leave untouched into one text, read before and after.
    const auto identity = [&] {
        return text("SELECT job_no || seq || uuid || business_date || created_at || created_by FROM job_cards "
                    "WHERE id = ?1",
                    id);
    };
    const auto kept = identity();
    // Another user and a later time: without them, a rewritten creator or creation time would look
    // the same as a kept one.
    const auto editor = sign_in_as(Role::cashier);
    advance_ms(60'000);

    const auto edited =
        save_card(card({{"parts", {part(filter, 2000, 200), part(oil, 1000, 100)}}, {"notes", "v2"}}), id);
    EXPECT_EQ(edited["status"], "ready");
    EXPECT_EQ(edited["jobNo"], first["jobNo"]);
    EXPECT_EQ(identity(), kept);
    EXPECT_EQ(number("SELECT updated_by FROM job_cards WHERE id = ?1", id), editor);
    // The edit sent no labour, so the old line is gone; leaving a list out means emptying it.
    EXPECT_EQ(edited["labour"].size(), 0u);
    ASSERT_EQ(edited["parts"].size(), 2u);
    EXPECT_EQ(edited["parts"][0]["variantId"], filter);  // the new input order
    // 2,000 thousandths at 200 are 400, plus 100 for the oil.
    EXPECT_EQ(edited["estimatePaisa"], 500);
    // One entry for the first save and one for the edit; the status change is not logged as a
    // save.
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'save' AND entity = 'job_card'"), 2);

    // An edit with an empty plan removes the parts but keeps the card itself.
    save_card(card(), id);
    EXPECT_EQ(number("SELECT COUNT(*) FROM job_card_items WHERE job_card_id = ?1", id), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM job_cards"), 1);
}

TEST_F(JobCardSave, closed_and_unknown_cards_cannot_be_edited) {
    const auto cancelled = new_card();
    ok("cancel_job_card", {{"id", cancelled}, {"reason", "customer left"}});
    const auto delivered = new_card();
    // Set in the table because no sale is wanted here: the status alone has to close the card.
    sql("UPDATE job_cards SET status = 'delivered' WHERE id = ?1", delivered);
    const auto deleted = new_card();
    sql("UPDATE job_cards SET deleted_at = ?1 WHERE id = ?2", now_text(), deleted);

    EXPECT_EQ(save_card_error(card(), cancelled), "errors.jobCardClosed");
    EXPECT_EQ(save_card_error(card(), delivered), "errors.jobCardClosed");
    // A deleted card is answered like one that never existed, not as closed.
    EXPECT_EQ(error_code("save_job_card", save_args(card(), deleted)), "not_found");
    EXPECT_EQ(error_code("save_job_card", save_args(card(), 999)), "not_found");
    // The input's own faults come first.
    EXPECT_EQ(save_card_error(card({{"bay", 99}}), 999), "errors.jobCard");
}

// What counts is the total, not the lines behind it: an approval stands as long as the customer
// would pay the same.
TEST_F(JobCardSave, an_approved_estimate_goes_back_to_pending_only_when_its_amount_changes) {
    const auto oil = add_item("Oil 4L", 250000);
    const auto filter = add_item("Oil filter", 900);
    // 300 and 200, a total of 500.
    const Json plan = {{"parts", {part(oil, 1000, 300), part(filter, 1000, 200)}}};
    // The prices change places, so both lines differ but the total is still 500.
    const Json swapped = {{"parts", {part(oil, 1000, 200), part(filter, 1000, 300)}}};
    // Twice the oil makes 600 and 200, a total of 800.
    const Json dearer = {{"parts", {part(oil, 2000, 300), part(filter, 1000, 200)}}};
    // Legend: estimate state before, the edit, expected state after.
    struct Case {
        const char* before;
        // A reference to one of the three plans above, which outlive the table.
        const Json& edit;
        const char* after;
    } cases[] = {
        {"approved", plan, "approved"},   {"approved", swapped, "approved"}, {"approved", dearer, "pending"},
        {"rejected", dearer, "rejected"}, {"pending", dearer, "pending"},    {nullptr, dearer, "none"},
    };
    for (const auto& c : cases) {
        // A fresh card for each case, so that no estimate state carries over from the one before.
        const auto id = new_card(plan);
        // Null leaves the card at "none", the state it was created with.
        if (c.before) ok("set_job_estimate", {{"id", id}, {"status", c.before}});
        // Rejected, pending and none survive a dearer plan; approved is the one state that gives
        // way.
        EXPECT_EQ(save_card(card(c.edit), id)["estimateStatus"], c.after)
            << (c.before ? c.before : "none") << " then " << c.edit.dump();
    }
}

TEST_F(JobCardSave, saving_needs_the_module_and_a_sound_clock) {
    set_module("job_cards", false);
    EXPECT_EQ(error_code("save_job_card", save_args(card(), std::nullopt)), "module_off");
    // Switched on again, since the module check would otherwise answer first and hide the clock.
    set_module("job_cards", true);
    // The last time seen is put months ahead of the test clock, as if the computer's clock had
    // been turned back.
    exec("INSERT OR REPLACE INTO app_meta (key, value) VALUES ('last_seen_utc', '2027-06-01T00:00:00.000Z')");
    EXPECT_EQ(error_code("save_job_card", save_args(card(), std::nullopt)), "clock");
    // Neither refusal left a card behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM job_cards"), 0);
}

}  // namespace
}  // namespace tdm::testing
