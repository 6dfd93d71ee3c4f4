// Job cards: save_job_card, get_job_card, set_job_status, set_job_estimate, cancel_job_card,
// job_board, job_card_draft, set_labour_commission, labour_commission.
//
// Every command that changes a card answers its view loaded inside the same transaction. A card
// becomes "delivered" only when the sale made from its draft is saved, and goes back to "ready"
// when that sale is deleted (both in the invoice engine).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/invoice_draft.h"
#include "core/result.h"
#include "db/repo/jobcards/jobcards.h"
#include "services/app_state.h"
#include "services/jobcards/save.h"

namespace tdm::commands::jobcards_commands {

// `id` none creates the card; an id rewrites it (refused once delivered or cancelled).
Result<repo::JobCardView> save_job_card(AppState& state, const Caller& caller, std::optional<std::int64_t> id,
                                        jobcards::JobCardInput input);
// Any signed-in user, any card, no module check.
Result<repo::JobCardView> get_job_card(AppState& state, std::int64_t id);
// Among "open", "in_progress" and "ready", either way; "errors.jobCardClosed" for a delivered,
// cancelled or unknown card. Writes no audit entry.
Result<repo::JobCardView> set_job_status(AppState& state, const Caller& caller, std::int64_t id, std::string status);
// The customer's answer: "pending", "approved" or "rejected", whatever the card's status.
Result<repo::JobCardView> set_job_estimate(AppState& state, const Caller& caller, std::int64_t id, std::string status);
// Any card without an invoice, again if already cancelled; the reason is appended to the notes.
Result<repo::JobCardView> cancel_job_card(AppState& state, const Caller& caller, std::int64_t id, std::string reason);
// The cards still in the workshop and those opened or changed today, searched by job number,
// customer name or the whole registration number; every match at once.
Result<std::vector<repo::JobRow>> job_board(AppState& state, const Caller& caller, std::string q);
// The sale a card becomes at the counter; reads only.
Result<invoice::InvoiceDraft> job_card_draft(AppState& state, std::int64_t id);

// The shop-wide labour commission rate in basis points (0 to 10,000); answers the stored rate.
// Passes no write gate: the rate can be changed while the clock awaits confirmation.
Result<std::int64_t> set_labour_commission(AppState& state, const Caller& caller, std::int64_t bp);
Result<std::int64_t> labour_commission(AppState& state);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::jobcards_commands
