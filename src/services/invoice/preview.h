// The counter's preview of a bill being typed: the draft priced and checked as a save would
// (saving off, so nothing is written), with the customer's balance after it and the points the
// customer could spend.
// REQUIRES: connection locked.
#pragma once

#include <cstdint>
#include <optional>

#include "core/instant.h"
#include "core/invoice_draft.h"
#include "core/result.h"
#include "core/session.h"
#include "db/connection.h"
#include "services/invoice/build.h"

namespace tdm::invoice {

struct BillPreview {
    BuiltInvoice built;
    // The balance before, plus the credit and the store-credit payments of this bill, less the
    // earlier balance collected with it.
    std::int64_t balanceAfterPaisa = 0;
    std::optional<std::int64_t> loyaltyPointsAvailable;  // with a customer and the loyalty module on
};

// On the business date of `now`, or with `editing_id` as an edit of that invoice on its own date.
Result<BillPreview> preview_bill(db::Db& db, const InvoiceDraft& draft, std::optional<std::int64_t> editing_id,
                                 const UserPublic& user, Instant now);

}  // namespace tdm::invoice
