// The sale a finished job card becomes at the counter: an invoice draft on the service layout
// for the card's customer and vehicle, its parts then its labour as lines, its mechanics as the
// service men, paid in full in cash. Pure: reads nothing and writes nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "core/invoice_draft.h"
#include "db/repo/jobcards/jobcards.h"
#include "db/repo/settings.h"

namespace tdm::jobcards {

// At most two distinct staff ids in the order first met: the labour lines' mechanics, then the
// card's mechanic.
std::vector<std::int64_t> service_men(const repo::JobCardView& card);

// Parts carry the card's price only while prices are "editable" (the catalogue price is charged
// otherwise); labour carries its amount always and its mechanic, or the card's. The bay becomes
// the dock station when the shop has that many. REQUIRES: the card is neither delivered nor
// cancelled (the caller refuses those).
invoice::InvoiceDraft draft_from_job_card(const repo::JobCardView& card, const repo::InvoiceSettings& settings);

}  // namespace tdm::jobcards
