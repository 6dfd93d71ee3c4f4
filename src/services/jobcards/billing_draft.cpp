/*
 * Loads the card's view first, so a missing card answers NotFound before its status is looked at,
 * and refuses a closed card here because draft_from_job_card asserts on one.
 */
#include "services/jobcards/billing_draft.h"

#include "db/contracts.h"
#include "db/repo/settings.h"
#include "services/jobcards/draft.h"
#include "services/jobcards/status.h"
#include "services/jobcards/view.h"

namespace tdm::jobcards {

Result<invoice::InvoiceDraft> billing_draft(db::Db& db, std::int64_t id) {
    TDM_REQUIRES_LOCK(db);
    const auto card = TRY(load_job_card(db, id));
    if (is_closed(card.status)) return AppError::validation("errors.jobCardClosed");
    const auto settings = TRY(repo::load_invoice_settings(db));
    return draft_from_job_card(card, settings);
}

}  // namespace tdm::jobcards
