// Where a job card's status may go. Every change of a card's status comes through
// change_job_status, which holds the allowed moves:
//   workshop (open, in_progress, ready): a live card that is not closed;
//   cancelled: a card not billed to an invoice (cancelling again adds the reason again);
//   delivered with an invoice: a live card not cancelled and billed to no other invoice;
//   back to ready without its invoice: the cards billed to an invoice being deleted.
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::jobcards {

// Delivered and cancelled cards are closed: no more work, edits or billing.
bool is_closed(const std::string& status);

enum class JobMove {
    workshop,  // to `status`: open, in_progress or ready
    cancel,    // to cancelled, the reason appended to the notes
    deliver,   // to delivered, billed to `invoiceId`
    unbill,    // back to ready, no longer billed to `invoiceId`
};

struct JobStatusChange {
    std::int64_t jobCardId = 0;
    JobMove move = JobMove::workshop;
    std::string status;          // JobMove::workshop
    std::int64_t invoiceId = 0;  // JobMove::deliver and JobMove::unbill
    std::string reason;          // JobMove::cancel
    std::string at;
    std::optional<std::int64_t> userId;  // none leaves updated_by as it is
};

// Makes the move when it is allowed; false when it is not (or no such card), nothing written.
// REQUIRES: inside the caller's write transaction.
Result<bool> change_job_status(db::Db& db, const JobStatusChange& change);

// The same move asked for by hand: "errors.jobCardClosed" when it is not allowed.
Result<void> move_job_card(db::Db& db, const JobStatusChange& change);

// Cancels the card by hand (move_job_card) with one "cancel" audit entry holding its status
// before; NotFound as load_job_card answers it.
// REQUIRES: inside the caller's write transaction.
Result<void> cancel_job_card(db::Db& db, std::int64_t id, const std::string& why, const std::string& at,
                             std::int64_t user_id);

// The invoice is being deleted: every card it billed goes back to ready, unbilled, each through
// change_job_status.
Result<void> unbill_job_cards(db::Db& db, std::int64_t invoice_id, const std::string& at);

}  // namespace tdm::jobcards
