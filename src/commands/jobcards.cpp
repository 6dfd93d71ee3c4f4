// Job cards: save_job_card, get_job_card, set_job_status, set_job_estimate, cancel_job_card,
// job_board, job_card_draft, set_labour_commission, labour_commission.
#include "commands/jobcards.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "commands/command.h"
#include "commands/stale_families.h"
#include "commands/write.h"
#include "core/plate.h"
#include "core/text_checks.h"
#include "db/repo/settings.h"
#include "services/business_day.h"
#include "services/jobcards/billing_draft.h"
#include "services/jobcards/card_settings.h"
#include "services/jobcards/status.h"
#include "services/jobcards/view.h"
#include "services/modules.h"
#include "util/text.h"

namespace tdm::commands::jobcards_commands {

namespace {

// Compared byte for byte: no trimming, no case folding.
constexpr std::array<std::string_view, 3> kWorkshopStatuses = {"open", "in_progress", "ready"};
// "pending" is accepted as well, so the command can also be asked to set an estimate back to
// unanswered.
constexpr std::array<std::string_view, 3> kEstimateAnswers = {"pending", "approved", "rejected"};

// The parameter type fixes the length at three, so adding a fourth word to either list means
// changing this signature too.
bool one_of(const std::array<std::string_view, 3>& words, const std::string& text) {
    for (auto word : words) {
        if (text == word) return true;
    }
    return false;
}

}  // namespace

Result<repo::JobCardView> save_job_card(AppState& state, const Caller& caller, std::optional<std::int64_t> id,
                                        jobcards::JobCardInput input) {
    return run_write(state, caller, Module::job_cards, [&](WriteScope& w) -> Result<repo::JobCardView> {
        // Built inside the body because the write's own time, w.now and w.at, exists only once the
        // scope does. The same stamp serves a new card and an edited one; id alone tells them
        // apart.
        const jobcards::SaveStamp stamp{w.now, w.at, caller.user.id};
        return jobcards::save_job_card(w.db, id, input, stamp);
    });
}

Result<repo::JobCardView> get_job_card(AppState& state, std::int64_t id) {
    auto conn = state.lock_db();
    return jobcards::load_job_card(*conn, id);
}

Result<repo::JobCardView> set_job_status(AppState& state, const Caller& caller, std::int64_t id, std::string status) {
    // Cancelling is not reachable from here: "cancelled" is not in the list, so a card can only be
    // cancelled through cancel_job_card, which demands a reason. "Ready" is refused too, because
    // of its capital letter.
    if (!one_of(kWorkshopStatuses, status)) return AppError::validation("errors.jobCard");
    return run_write(state, caller, Module::job_cards, [&](WriteScope& w) -> Result<repo::JobCardView> {
        jobcards::JobStatusChange change;
        change.jobCardId = id;
        change.status = status;
        change.at = w.at;
        change.userId = caller.user.id;
        TRY(jobcards::move_job_card(w.db, change));
        // The change object carries no view back, so the card is loaded again through w.db; being
        // in the same transaction, this sees the new status. If loading fails, the command fails
        // as well.
        return jobcards::load_job_card(w.db, id);
    });
}

Result<repo::JobCardView> set_job_estimate(AppState& state, const Caller& caller, std::int64_t id, std::string status) {
    // Tested before the write starts, so an unknown word never reaches answer_estimate.
    if (!one_of(kEstimateAnswers, status)) return AppError::validation("errors.jobCard");
    return run_write(state, caller, Module::job_cards, [&](WriteScope& w) -> Result<repo::JobCardView> {
        TRY(jobcards::answer_estimate(w.db, id, status, w.at, caller.user.id));
        // An unknown card fails here, and its audit entry goes with the transaction.
        return jobcards::load_job_card(w.db, id);
    });
}

Result<repo::JobCardView> cancel_job_card(AppState& state, const Caller& caller, std::int64_t id, std::string reason) {
    // Checked outside the transaction; the reason passed on is the cleaned one.
    const std::string why = TRY(require_reason(reason));
    return run_write(state, caller, Module::job_cards, [&](WriteScope& w) -> Result<repo::JobCardView> {
        TRY(jobcards::cancel_job_card(w.db, id, why, w.at, caller.user.id));
        return jobcards::load_job_card(w.db, id);
    });
}

Result<std::vector<repo::JobRow>> job_board(AppState& state, const Caller& caller, std::string q) {
    TRY(require_search_text(q));
    auto conn = state.lock_db();
    // A read does not go through run_write, which takes the module as an argument in the commands
    // above, so the board asks for it itself, under the lock it then reads with.
    TRY(modules::require_module(*conn, Module::job_cards));
    // The shop's business date, not simply the calendar day of the clock. With no WriteScope here,
    // the instant comes from the caller.
    const std::string today = TRY(business_date(*conn, caller.now));
    const std::string t = text::trim(q);
    // One search is passed in two forms: the trimmed text escaped for a pattern match, and a
    // normalised registration key, so a plate can be found even when typed in a different style
    // from the stored one. Both start from t, so " abc " and "abc" search alike.
    return repo::job_board_rows(*conn, today, escape_like(t), plate::normalize_reg_no(t).vehicle_key);
}

Result<invoice::InvoiceDraft> job_card_draft(AppState& state, std::int64_t id) {
    auto conn = state.lock_db();
    // Only prepares a draft from the card: the connection is locked for reading and no transaction
    // is opened, so nothing is billed until the draft is saved by another command.
    return jobcards::billing_draft(*conn, id);
}

Result<std::int64_t> set_labour_commission(AppState& state, const Caller& caller, std::int64_t bp) {
    // WriteGate::none stands where the other writes in this family name Module::job_cards, so this
    // setting is saved without that module being asked for.
    return run_write(state, caller, WriteGate::none, [&](WriteScope& w) -> Result<std::int64_t> {
        TRY(jobcards::set_labour_commission(w.db, bp, w.at, caller.user.id));
        // Echoes the argument instead of reading the setting back; it is reached only if the save
        // was accepted, so a refused value is not answered as if stored.
        return bp;
    });
}

Result<std::int64_t> labour_commission(AppState& state) {
    auto conn = state.lock_db();
    // The key is spelled out here, so it must stay the same as the one set_labour_commission in
    // the service writes.
    return repo::read_setting_int(*conn, "labour_commission_bp");
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    // The names in braces follow the parameters after state and caller, in order; a renamed or
    // reordered parameter has to be changed here too. set_job_status also marks the sale families
    // stale, unlike the other card writes, and only the commission setting needs an admin.
    return {
        bind_command<&save_job_card>("save_job_card", kSession, {"id", "input"}).writing(stale::job()),
        bind_command<&set_job_status>("set_job_status", kSession, {"id", "status"})
            .writing(stale::join({stale::sale(), stale::job()})),
        bind_command<&set_job_estimate>("set_job_estimate", kSession, {"id", "status"}).writing(stale::job()),
        bind_command<&cancel_job_card>("cancel_job_card", kSession, {"id", "reason"}).writing(stale::job()),
        bind_command<&get_job_card>("get_job_card", kSession, {"id"}).reads(),
        bind_command<&job_board>("job_board", kSession, {"q"}).reads(),
        bind_command<&job_card_draft>("job_card_draft", kSession, {"id"}).reads(),
        bind_command<&set_labour_commission>("set_labour_commission", kAdmin, {"bp"}).writing({"labourCommission"}),
        bind_command<&labour_commission>("labour_commission", kSession).reads(),
    };
}

}  // namespace tdm::commands::jobcards_commands
