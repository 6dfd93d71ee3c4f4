// The view of one job card, built on the caller's locked connection (inside its transaction
// when it writes, so a writer answers what it is about to commit). Reads only.
#pragma once

#include <cstdint>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/jobcards/jobcards.h"

namespace tdm::jobcards {

// NotFound for a card that is missing, deleted, or without its customer or vehicle row.
// REQUIRES: connection locked.
Result<repo::JobCardView> load_job_card(db::Db& db, std::int64_t id);

}  // namespace tdm::jobcards
