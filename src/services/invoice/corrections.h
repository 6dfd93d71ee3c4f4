// Corrections of a stored invoice: an edit that replaces its content under its own number, date
// and warehouse, and a deletion that undoes every effect and marks it deleted. Both work on the
// invoice's own business date, refuse a deleted invoice (NotFound), a closed day and an invoice
// with live credit notes; an edit also refuses the new bill of an exchange.
// REQUIRES (all): connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <string>

#include "core/invoice_draft.h"
#include "core/result.h"
#include "core/session.h"
#include "db/connection.h"
#include "db/repo/invoice/invoices.h"

namespace tdm::invoice {

struct InvoiceEdit {
    repo::InvoiceView before;
    repo::InvoiceView after;
};
// Reverses the old effects, then writes the corrected content through the same steps that save a
// new sale, with one "update" audit entry carrying `reason`. REQUIRES: `draft` passed through
// check_draft_text.
Result<InvoiceEdit> edit_invoice(db::Db& db, std::int64_t id, const InvoiceDraft& draft, const UserPublic& user,
                                 const std::string& reason, const std::string& now_text);

// Undoes every effect of the invoice (stock, commissions, collected receipts, the customer's
// balance and reminders), marks it deleted with `reason` and one "delete" audit entry, and answers
// it as it was.
Result<repo::InvoiceView> delete_invoice(db::Db& db, std::int64_t id, std::int64_t user_id, const std::string& reason,
                                         const std::string& now_text);

}  // namespace tdm::invoice
