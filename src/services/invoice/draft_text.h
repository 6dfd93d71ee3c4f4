// The typed texts of a sale, checked before the connection is locked: what every saving path of
// the invoice engine (a new sale, an exchange, an edit) requires of its draft.
#pragma once

#include "core/invoice_draft.h"
#include "core/result.h"

namespace tdm::invoice {

// A copy of the draft with walkinName (80), walkinPhone (40), gstInvoiceNo (30), additionalText
// (100) and notes (500) trimmed and length-checked in characters ("errors.tooLong", first too long
// wins), the walk-in phone normalised by the shop's phone rules, and payments emptied when
// payInFull. Touches nothing stored.
Result<InvoiceDraft> check_draft_text(const InvoiceDraft& draft, bool pk);
// check_draft_text for a sale typed at the counter, which carries no exchange credit (only an
// exchange sets it): "errors.exchange" when it does.
Result<InvoiceDraft> check_counter_draft(const InvoiceDraft& draft, bool pk);

}  // namespace tdm::invoice
