// Exchanges: goods taken back from a stored invoice as a credit note (method "exchange") and a
// new bill for the same customer paid first by that credit, in the caller's one transaction; the
// exchanges row records how the difference was settled.
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/instant.h"
#include "core/invoice_draft.h"
#include "core/result.h"
#include "core/session.h"
#include "db/connection.h"
#include "db/repo/invoice/returns.h"

namespace tdm::invoice {

// What the goods coming back are worth, line by line as the credit note will refund them.
// "errors.returnQuantity" for a line of no returnable item or beyond what is still open on it;
// NotFound for a deleted invoice.
Result<std::int64_t> exchange_value(db::Db& db, std::int64_t invoice_id, const std::vector<repo::ReturnLine>& lines);

struct ExchangeRequest {
    std::int64_t invoiceId = 0;
    std::vector<repo::ReturnLine> lines;  // empty: everything not returned yet
    std::string reason;                   // trimmed
    InvoiceDraft draft;                   // the new bill, not yet through check_draft_text
    std::string settlement;               // credit left over: "refunded" or "store_credit"
};
// Writes the credit note, the new bill and the exchanges row, refreshes the customer's balance,
// writes one "exchange" audit entry on the original invoice and answers the row with its id.
// Refusals: NotFound for a deleted invoice, "errors.exchangeCustomer" when the new bill is for
// another customer, "errors.nothingToReturn", those of the credit note and of the new bill,
// "errors.refundNeedsCustomer" for store credit left to no customer.
// REQUIRES: inside the caller's write transaction.
Result<repo::ExchangeRow> exchange(db::Db& db, const UserPublic& user, const ExchangeRequest& request, Instant now,
                                   const std::string& now_text);

}  // namespace tdm::invoice
