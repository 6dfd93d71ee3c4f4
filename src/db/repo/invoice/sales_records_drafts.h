// A stored invoice turned back into a sale the counter can change: the editable draft of an
// invoice.
//
// Where the draft needs something the invoice row does not keep (a free service's id, serials,
// tyre positions, the membership used, the earlier balance collected, the job card, the coupon
// code) it is looked up in the rows that saving the invoice wrote; a look-up that finds nothing
// gives the empty value. Batches are never carried: the sale picks them again.
//
// REQUIRES (all that take a Db): connection locked.
#pragma once

#include <cstdint>
#include <vector>

#include "core/invoice_draft.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/invoice/invoices.h"

namespace tdm::repo {

// NotFound for a missing or deleted invoice.
Result<invoice::InvoiceDraft> draft_from_invoice(db::Db& db, std::int64_t invoice_id);

}  // namespace tdm::repo
