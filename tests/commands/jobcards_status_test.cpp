// The workshop states of a card, the customer's answer to the estimate and cancellation: which
// moves are allowed, which are refused, and what each leaves behind.
#include <gtest/gtest.h>

#include <string>

#include "services/jobcards/jobcard_shop.h"

namespace tdm::testing {
namespace {

// Drives set_job_status, set_job_estimate and cancel_job_card, then reads job_cards and audit_log
// with SQL, so that both the answer and the stored rows are checked. card_in writes a status
// straight into the row, which lets a test start from delivered or cancelled without the commands
// that lead there. audits counts the whole audit_log table, so two readings are comparable only
// when nothing but the commands under test runs between them.
class JobCardStatus : public JobCardShop {
protected:
    std::int64_t audits() { return count("SELECT COUNT(*) FROM audit_log"); }
    std::int64_t card_in(const std::string& status) {
        const auto id = new_card();
        sql("UPDATE job_cards SET status = ?2 WHERE id = ?1", id, status);
        return id;
    }
};

TEST_F(JobCardStatus, workshop_states_move_freely_until_the_card_is_closed) {
    // Legend: status before, status asked for, expected key ("" = moved).
    struct Case {
        const char* from;
        const char* to;
        const char* key;
    } cases[] = {
        {"open", "in_progress", ""},
        {"in_progress", "open", ""},
        {"ready", "ready", ""},
        {"ready", "in_progress", ""},
        {"delivered", "ready", "errors.jobCardClosed"},
        {"cancelled", "open", "errors.jobCardClosed"},
        {"open", "Ready", "errors.jobCard"},
        {"open", " ready", "errors.jobCard"},
        {"open", "delivered", "errors.jobCard"},
        {"open", "cancelled", "errors.jobCard"},
        {"open", "", "errors.jobCard"},
    };
    for (const auto& c : cases) {
        const auto id = card_in(c.from);
        // Counted after card_in, so that an entry written while making the card is not charged to
        // the move.
        const auto audits_before = audits();
        const Json args{{"id", id}, {"status", c.to}};
        if (std::string(c.key).empty()) {
            EXPECT_EQ(ok("set_job_status", args)["status"], c.to) << c.from << " -> " << c.to;
        } else {
            // A closed card answers errors.jobCardClosed, a word that is not accepted
            // errors.jobCard. Words must match exactly, so "Ready" and " ready" fail, and
            // delivered and cancelled cannot be set here although a card can hold them.
            EXPECT_EQ(error_key("set_job_status", args), c.key) << c.from << " -> " << c.to;
            EXPECT_EQ(status_of(id), c.from);
        }
        EXPECT_EQ(audits(), audits_before) << "a status move writes no audit entry";
    }
}

TEST_F(JobCardStatus, a_move_to_the_same_state_stamps_the_card_and_unknown_cards_count_as_closed) {
    const auto id = new_card();
    const auto mover = sign_in_as(Role::cashier);
    // Without this step the clock could still read the time the card was made, and the updated_at
    // check would pass even if the move wrote nothing.
    advance_ms(5'000);
    ok("set_job_status", {{"id", id}, {"status", "open"}});
    EXPECT_EQ(text("SELECT updated_at FROM job_cards WHERE id = ?1", id), now_text());
    EXPECT_EQ(number("SELECT updated_by FROM job_cards WHERE id = ?1", id), mover);

    const auto deleted = new_card();
    sql("UPDATE job_cards SET deleted_at = ?1 WHERE id = ?2", now_text(), deleted);
    // Both an unknown id and a soft-deleted card answer errors.jobCardClosed here, while
    // set_job_estimate and cancel_job_card answer not_found for id 999.
    EXPECT_EQ(error_key("set_job_status", {{"id", 999}, {"status", "ready"}}), "errors.jobCardClosed");
    EXPECT_EQ(error_key("set_job_status", {{"id", deleted}, {"status", "ready"}}), "errors.jobCardClosed");
}

TEST_F(JobCardStatus, the_estimate_answer_is_recorded_on_any_card_with_its_audit_entry) {
    for (const char* status : {"open", "delivered", "cancelled"}) {
        const auto id = card_in(status);
        EXPECT_EQ(ok("set_job_estimate", {{"id", id}, {"status", "approved"}})["estimateStatus"], "approved") << status;
        // The answer has its own column, estimate_status, and leaves the workshop status alone.
        EXPECT_EQ(status_of(id), status);
    }
    const auto id = new_card();
    ok("set_job_estimate", {{"id", id}, {"status", "approved"}});
    // Giving the same answer again is not skipped: it writes a second audit entry, hence the count
    // of 2 below.
    ok("set_job_estimate", {{"id", id}, {"status", "approved"}});
    EXPECT_EQ(number("SELECT COUNT(*) FROM audit_log WHERE action = 'estimate' AND entity = 'job_card' "
                     "AND entity_id = ?1 AND before_json IS NULL AND after_json = '{\"estimate\":\"approved\"}'",
                     std::to_string(id)),
              2);
    EXPECT_EQ(ok("set_job_estimate", {{"id", id}, {"status", "rejected"}})["estimateStatus"], "rejected");
}

TEST_F(JobCardStatus, refused_estimate_answers_leave_no_trace) {
    const auto id = new_card();
    const auto audits_before = audits();
    // "none" is what a new card holds, yet it is refused as an answer. Case and trailing spaces
    // count too.
    for (const char* word : {"none", "Approved", "approved ", ""}) {
        EXPECT_EQ(error_key("set_job_estimate", {{"id", id}, {"status", word}}), "errors.jobCard") << word;
    }
    // The word is valid here, so the refusal comes from the unknown card.
    EXPECT_EQ(error_code("set_job_estimate", {{"id", 999}, {"status", "approved"}}), "not_found");
    EXPECT_EQ(audits(), audits_before);
    EXPECT_EQ(text("SELECT estimate_status FROM job_cards WHERE id = ?1", id), "none");
}

TEST_F(JobCardStatus, cancelling_appends_the_reason_and_may_be_repeated) {
    const auto quiet = new_card();
    // The reason is trimmed, and with no earlier notes it becomes the whole text without a leading
    // space.
    auto view = ok("cancel_job_card", {{"id", quiet}, {"reason", "  customer left  "}});
    EXPECT_EQ(view["status"], "cancelled");
    EXPECT_EQ(view["notes"], "customer left");

    const auto noted = new_card({{"notes", "Call first"}});
    // Moving the card to ready first gives the first cancellation a before state other than open.
    ok("set_job_status", {{"id", noted}, {"status", "ready"}});
    ok("cancel_job_card", {{"id", noted}, {"reason", "no parts"}});
    view = ok("cancel_job_card", {{"id", noted}, {"reason", "asked again"}});
    EXPECT_EQ(view["notes"], "Call first no parts asked again");
    EXPECT_EQ(number("SELECT COUNT(*) FROM audit_log WHERE action = 'cancel' AND entity_id = ?1 AND after_json IS NULL",
                     std::to_string(noted)),
              2);
    // before_json holds the status as a JSON string, quotes included. The inner query sorts by id
    // so the two entries are joined in the order written, the second one showing "cancelled" as
    // its before state.
    EXPECT_EQ(text("SELECT group_concat(before_json || ':' || reason, ' ') FROM "
                   "(SELECT before_json, reason FROM audit_log WHERE action = 'cancel' AND entity_id = ?1 ORDER BY id)",
                   std::to_string(noted)),
              R"("ready":no parts "cancelled":asked again)");
}

TEST_F(JobCardStatus, a_cancellation_needs_a_reason_and_a_live_card) {
    const auto id = new_card();
    const auto audits_before = audits();
    // Legend: reason, card, expected code.
    struct Case {
        // Length is judged after trimming: " ab " leaves 2 characters and is refused. At the upper
        // end 201 fails, while 200 passes further down.
        std::string reason;
        std::int64_t card;
        const char* code;
    } cases[] = {
        {" ab ", id, "validation"},
        {std::string(201, 'r'), id, "validation"},
        {"customer left", 999, "not_found"},
    };
    for (const auto& c : cases) {
        const Json args{{"id", c.card}, {"reason", c.reason}};
        EXPECT_EQ(error_code("cancel_job_card", args), c.code) << c.reason;
    }
    EXPECT_EQ(error_key("cancel_job_card", {{"id", id}, {"reason", "no"}}), "errors.reasonRequired");
    EXPECT_EQ(ok("cancel_job_card", {{"id", id}, {"reason", std::string(200, 'r')}})["status"], "cancelled");
    // The one new entry belongs to the accepted cancellation; the refused ones before it add none.
    EXPECT_EQ(audits(), audits_before + 1);
}

TEST_F(JobCardStatus, the_writers_need_the_module) {
    const auto id = new_card();
    // Switched off only once the card exists, so the refusals below cannot come from a missing
    // card.
    set_module("job_cards", false);
    EXPECT_EQ(error_code("set_job_status", {{"id", id}, {"status", "ready"}}), "module_off");
    EXPECT_EQ(error_code("set_job_estimate", {{"id", id}, {"status", "approved"}}), "module_off");
    EXPECT_EQ(error_code("cancel_job_card", {{"id", id}, {"reason", "customer left"}}), "module_off");
    EXPECT_EQ(status_of(id), "open");
    // Reading one card asks for no module.
    EXPECT_EQ(ok("get_job_card", {{"id", id}})["status"], "open");
}

}  // namespace
}  // namespace tdm::testing
