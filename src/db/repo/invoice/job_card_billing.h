// A job card and the bill that settles it: delivering the card to the bill links both ways
// (job_cards.invoice_id and invoices.job_card_id); deleting the bill sends the card back to
// "ready", unlinked.
//
// Invariant: a card is delivered to at most one bill, and never when deleted or cancelled.
// REQUIRES (all): the caller holds the connection lock, inside its write transaction.
#pragma once

#include <cstdint>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// Marks the card delivered with the bill; false when the card is deleted, cancelled or already
// billed by another invoice (nothing changed then).
Result<bool> deliver_job_card(db::Db& db, std::int64_t job_card_id, std::int64_t invoice_id,
                              const std::string& now_text);
Result<void> link_invoice_to_job_card(db::Db& db, std::int64_t invoice_id, std::int64_t job_card_id);
// The card the bill settled, back to "ready" and unlinked from it.
Result<void> job_card_back_to_ready(db::Db& db, std::int64_t invoice_id, const std::string& now_text);

}  // namespace tdm::repo
