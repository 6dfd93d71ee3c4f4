// The job board: which cards stand on it, in which order, with which columns, and how the one
// search text matches job numbers, customer names and whole registration numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/jobcards/jobcard_shop.h"

namespace tdm::testing {
namespace {

using Numbers = std::vector<std::string>;

// Cards are made through the commands and then, where a test needs a state or a date that the
// clock would not give, altered straight in the table. The tests compare lists of job numbers, so
// both the choice of cards and their order are checked at once.
class JobBoard : public JobCardShop {
protected:
    Numbers board(const std::string& q) {
        Numbers numbers;
        // The numbers are kept in the order of the reply; sorting them here would hide a wrong
        // board order.
        for (const auto& row : ok("job_board", {{"q", q}})) numbers.push_back(row["jobNo"].get<std::string>());
        return numbers;
    }
    // A card of `customer`'s vehicle; answers its job number.
    std::string card_of(std::int64_t customer, std::int64_t vehicle, const Json& changes = Json::object()) {
        Json input = card(changes);
        // Set after the changes are merged, so a customer or vehicle in `changes` gives way to the
        // arguments. The two must belong together, or the save is refused.
        input["customerId"] = customer;
        input["vehicleId"] = vehicle;
        return save_card(input)["jobNo"].get<std::string>();
    }
    // The commands take ids, while the tests hold on to job numbers.
    std::int64_t id_of(const std::string& job_no) {
        return number("SELECT id FROM job_cards WHERE job_no = ?1", job_no);
    }
    // Bypasses the commands and their checks: a card stamped "delivered" has no invoice. Both
    // dates are set because a closed card can stay on the board through either of them.
    void stamp(const std::string& job_no, const std::string& status, const std::string& updated_at,
               const std::string& business_date) {
        sql("UPDATE job_cards SET status = ?2, updated_at = ?3, business_date = ?4 WHERE job_no = ?1", job_no, status,
            updated_at, business_date);
    }
};

TEST_F(JobBoard, a_row_carries_the_card_its_vehicle_customer_and_mechanic) {
    const auto ali = add_staff("Ali");
    const auto filter = add_item("Oil filter", 900);
    // A vehicle given nothing but its plate, for the empty vehicle text expected below.
    const auto bare = add_vehicle(owner, "ISB 77");
    const auto first = save_card(card({{"mechanicStaffId", ali},
                                       {"bay", 3},
                                       {"promisedAt", "2026-10-09T18:00"},
                                       {"parts", {part(filter, 2000, 450)}}}));
    const auto other = save_card(card({{"vehicleId", bare}}));
    // Gives the second row an estimate state that differs from the "none" of a new card.
    ok("set_job_estimate", {{"id", other["id"]}, {"status", "pending"}});

    const auto rows = ok("job_board", {{"q", ""}});
    ASSERT_EQ(rows.size(), 2u);
    // The dump covers the complete row, so a column too many or too few fails as well. The
    // estimate is 2,000 thousandths at 450, that is 900.
    EXPECT_EQ(rows[0].dump(), Json({{"id", first["id"]},
                                    {"jobNo", "JC-2610-00001"},
                                    {"status", "open"},
                                    {"estimateStatus", "none"},
                                    {"regNo", "LEA-1234"},
                                    {"vehicle", "Toyota Corolla"},
                                    {"customer", "Bilal Ahmed"},
                                    {"mechanic", "Ali"},
                                    {"bay", 3},
                                    {"promisedAt", "2026-10-09T18:00"},
                                    {"estimatePaisa", 900},
                                    {"businessDate", "2026-10-09"},
                                    {"invoiceNo", nullptr}})
                                  .dump());
    EXPECT_EQ(rows[1]["vehicle"], "");
    // A missing mechanic is null, whereas a vehicle without make and model is an empty string.
    EXPECT_EQ(rows[1]["mechanic"], nullptr);
    EXPECT_EQ(rows[1]["estimateStatus"], "pending");
}

// The business day is 2026-10-09. Of the eight cards, three must be missing: the one whose change
// and business date both lie on the 8th, the deleted one and the one without a customer.
TEST_F(JobBoard, open_work_stays_and_closed_cards_show_only_on_the_day) {
    const auto open = card_of(owner, car);
    const auto working = card_of(owner, car);
    ok("set_job_status", {{"id", id_of(working)}, {"status", "in_progress"}});
    const auto ready = card_of(owner, car);
    // Five weeks old in both dates, yet it stays, because a ready card is still open work.
    stamp(ready, "ready", "2026-09-01T10:00:00.000Z", "2026-09-01");
    const auto cancelled_today = card_of(owner, car);
    ok("cancel_job_card", {{"id", id_of(cancelled_today)}, {"reason", "customer left"}});
    const auto delivered_yesterday = card_of(owner, car);
    stamp(delivered_yesterday, "delivered", "2026-10-08T10:00:00.000Z", "2026-10-08");
    const auto opened_today = card_of(owner, car);
    // Last changed on the 8th but with the business date of the 9th: the second date alone keeps
    // it on the board.
    stamp(opened_today, "delivered", "2026-10-08T10:00:00.000Z", "2026-10-09");
    const auto deleted = card_of(owner, car);
    sql("UPDATE job_cards SET deleted_at = ?1 WHERE job_no = ?2", now_text(), deleted);
    const auto no_customer = card_of(owner, car);
    // Done in the table, after the card was saved with its owner.
    sql("UPDATE job_cards SET customer_id = NULL WHERE job_no = ?1", no_customer);

    EXPECT_EQ(board(""), (Numbers{open, working, ready, cancelled_today, opened_today}));
    // A search of blanks counts as no search and does not look for the blanks.
    EXPECT_EQ(board(" \t "), board(""));
}

TEST_F(JobBoard, the_last_change_counts_by_its_utc_date_against_the_local_business_day) {
    // 20:30 UTC on the 9th is 01:30 on the 10th in the shop's time zone (UTC+5).
    const auto late_old_day = card_of(owner, car);
    stamp(late_old_day, "delivered", "2026-10-09T20:30:00.000Z", "2026-10-09");
    const auto late_new_day = card_of(owner, car);
    stamp(late_new_day, "delivered", "2026-10-09T20:30:00.000Z", "2026-10-10");
    // Now 11:00 on the 10th in the shop. Both cards were changed at 01:30 that same local day, but
    // the UTC date of the change is the 9th, so only the business date of the 10th can bring a
    // card onto the board.
    move_clock_to("2026-10-10T06:00:00.000Z");
    EXPECT_EQ(board(""), (Numbers{late_new_day}));
}

// The cards are made out of order on purpose. Two share the promise of 09:00 on the 10th, and
// their ids decide between them.
TEST_F(JobBoard, promised_cards_come_first_earliest_first_then_the_rest_by_id) {
    const auto later = card_of(owner, car, {{"promisedAt", "2026-10-10T09:00"}});
    const auto none_first = card_of(owner, car);
    const auto earliest = card_of(owner, car, {{"promisedAt", "2026-10-09T17:00"}});
    const auto none_second = card_of(owner, car);
    const auto later_too = card_of(owner, car, {{"promisedAt", "2026-10-10T09:00"}});
    EXPECT_EQ(board(""), (Numbers{earliest, later, later_too, none_first, none_second}));
}

TEST_F(JobBoard, search_matches_job_number_customer_name_or_the_whole_plate) {
    const auto bilal = card_of(owner, car);
    const auto sana = add_customer("Sana_1 Traders");
    const auto sana_car = add_vehicle(sana, "KHI-2020");
    const auto sana_job = card_of(sana, sana_car);
    // Differs from "Sana_1" just where the underscore stands, so a search for "a_1" would find
    // this one too if the underscore were taken as the SQL wildcard for any character.
    const auto lookalike = add_customer("SanaX1 Traders");
    const auto lookalike_job = card_of(lookalike, add_vehicle(lookalike, "ABC-1"));
    const auto percent = add_customer("Full 100% Motors");
    const auto percent_job = card_of(percent, add_vehicle(percent, "MN-5"));
    // The partner of "Full 100% Motors": with the percent sign as a wildcard, "100%" would match
    // "1000" as well.
    const auto plain = add_customer("Full 1000 Motors");
    const auto plain_job = card_of(plain, add_vehicle(plain, "MN-6"));
    // The owner gets a phone number so that the search for it has something it could wrongly find.
    sql("UPDATE customers SET phone = '03001234567', phone_key = '03001234567' WHERE id = ?1", owner);

    // Legend: search text, expected job numbers.
    struct Case {
        std::string q;
        Numbers expected;
    } cases[] = {
        {"jc-2610-00002", {sana_job}},
        {"  JC-2610-0000", {bilal, sana_job, lookalike_job, percent_job, plain_job}},
        {"bilal", {bilal}},
        {"lea 1234", {bilal}},
        {"Lea-1234 ", {bilal}},
        {"LEA1234", {bilal}},
        {"khi/2020", {sana_job}},
        {"LEA-12", {}},
        {"a_1", {sana_job}},
        {"100%", {percent_job}},
        {"03001234567", {}},
        {"nobody", {}},
    };
    // Names match on any part and job numbers on a beginning, in either case of letters. A plate
    // must be complete, though its spaces and signs don't count: "khi/2020" finds KHI-2020, while
    // "LEA-12" finds nothing.
    for (const auto& c : cases) EXPECT_EQ(board(c.q), c.expected) << "q = \"" << c.q << "\"";
}

// The card exists before the module goes off, so the refusal comes from the module and not from an
// empty board.
TEST_F(JobBoard, the_board_needs_the_module) {
    card_of(owner, car);
    set_module("job_cards", false);
    EXPECT_EQ(error_code("job_board", {{"q", ""}}), "module_off");
}

}  // namespace
}  // namespace tdm::testing
