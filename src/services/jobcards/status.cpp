/*
 * Splits a status change into a judgement and a write: allowed tests the move against the card's
 * stored state, and write_of turns it into the values to store. change_job_status joins the two
 * and answers false for a refused move. Its callers treat that differently: move_job_card makes it
 * an error, which cancel_job_card passes on, while unbill_job_cards goes on to the next card.
 */
#include "services/jobcards/status.h"

#include "db/contracts.h"
#include "db/repo/jobcards/jobcards.h"
#include "services/audit.h"
#include "services/jobcards/view.h"

namespace tdm::jobcards {

namespace {

bool is_workshop_status(const std::string& status) {
    return status == "open" || status == "in_progress" || status == "ready";
}

bool allowed(const repo::JobStatusState& card, const JobStatusChange& change) {
    switch (change.move) {
        case JobMove::workshop: return !card.deleted && !is_closed(card.status) && is_workshop_status(change.status);
        // Only the invoice link counts here, so cancelling a cancelled card again is allowed.
        case JobMove::cancel: return !card.invoiceId;
        case JobMove::deliver:
            // Delivering again to the same invoice passes: a card billed to invoice 12 accepts 12
            // and refuses 13.
            return !card.deleted && card.status != "cancelled" &&
                   (!card.invoiceId || *card.invoiceId == change.invoiceId);
        // A card with no invoice never equals an id, so it cannot be unbilled.
        case JobMove::unbill: return card.invoiceId == change.invoiceId;
    }
    return false;
}

repo::JobStatusWrite write_of(const JobStatusChange& change) {
    repo::JobStatusWrite write;
    write.at = change.at;
    write.userId = change.userId;
    switch (change.move) {
        case JobMove::workshop: write.status = change.status; break;
        case JobMove::cancel:
            write.status = "cancelled";
            write.noteAdded = change.reason;
            break;
        case JobMove::deliver:
            write.status = "delivered";
            write.link = repo::InvoiceLink::set;
            write.invoiceId = change.invoiceId;
            break;
        case JobMove::unbill:
            write.status = "ready";
            write.link = repo::InvoiceLink::clear;
            break;
    }
    return write;
}

}  // namespace

bool is_closed(const std::string& status) { return status == "delivered" || status == "cancelled"; }

Result<bool> change_job_status(db::Db& db, const JobStatusChange& change) {
    TDM_REQUIRES_WRITE_TX(db);
    // State is read and written in one write transaction, so no other connection can change the
    // card between the test and the write.
    const auto card = TRY(repo::job_status_state(db, change.jobCardId));
    if (!card || !allowed(*card, change)) return false;
    TRY(repo::write_job_status(db, change.jobCardId, write_of(change)));
    return true;
}

Result<void> move_job_card(db::Db& db, const JobStatusChange& change) {
    TDM_REQUIRES_LOCK(db);
    if (!TRY(change_job_status(db, change))) return AppError::validation("errors.jobCardClosed");
    return {};
}

Result<void> cancel_job_card(db::Db& db, std::int64_t id, const std::string& why, const std::string& at,
                             std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    // Loaded before the move so the audit entry can hold the earlier status. It also makes a
    // missing card NotFound, where the move alone would answer "errors.jobCardClosed".
    const auto card = TRY(load_job_card(db, id));
    JobStatusChange change;
    change.jobCardId = id;
    change.move = JobMove::cancel;
    change.reason = why;
    change.at = at;
    change.userId = user_id;
    TRY(move_job_card(db, change));
    return audit::write_audit(db, at, user_id, {"cancel", "job_card", id, Json(card.status), std::nullopt, why});
}

Result<void> unbill_job_cards(db::Db& db, std::int64_t invoice_id, const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    for (const std::int64_t card : TRY(repo::job_cards_of_invoice(db, invoice_id))) {
        JobStatusChange change;
        change.jobCardId = card;
        change.move = JobMove::unbill;
        change.invoiceId = invoice_id;
        change.at = at;
        // The answer is dropped on purpose of the loop: a refused move skips that card, while a
        // database error stops the rest.
        TRY(change_job_status(db, change));
    }
    return {};
}

}  // namespace tdm::jobcards
