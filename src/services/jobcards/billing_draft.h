// The invoice draft a job card becomes at the counter, refused for a closed card.
// REQUIRES: connection locked.
#pragma once

#include <cstdint>

#include "core/invoice_draft.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::jobcards {

// NotFound for no live card; "errors.jobCardClosed" for a delivered or cancelled one.
Result<invoice::InvoiceDraft> billing_draft(db::Db& db, std::int64_t id);

}  // namespace tdm::jobcards
