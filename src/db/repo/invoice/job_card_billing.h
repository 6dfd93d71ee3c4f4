// A job card and the bill that settles it: the bill's side of the link (invoices.job_card_id);
// the card's side moves with its status (services/jobcards/status.h).
// REQUIRES (all): connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

Result<void> link_invoice_to_job_card(db::Db& db, std::int64_t invoice_id, std::int64_t job_card_id);

}  // namespace tdm::repo
