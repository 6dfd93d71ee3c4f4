// Credit notes: goods and services of a stored invoice taken back and paid for, with everything
// the sale did undone in proportion (stock into the lots it came from, serials, commissions,
// earned points, warranties, the coupon once nothing is left open) and the customer's balance
// recomputed. create_return writes one credit note; an exchange writes its credit-note half with
// the method "exchange".
//
// Invariants:
//  1. A line never comes back beyond what is still open on it (sold minus live credit notes).
//  2. The refunds of a line never add up to more than its net value: each partial return is the
//     pro-rata share, rounded half away from zero, and the return that closes the line refunds
//     exactly what is left of it (likewise its tax).
//  3. Nothing is written unless every line passes; the caller abandons its transaction on any
//     error, which also gives the credit note's number back.
// REQUIRES (all that take a Db): connection locked. All but line_refund, which an exchange's value
// also reads, run in the caller's write transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/instant.h"
#include "core/record.h"
#include "core/result.h"
#include "core/session.h"
#include "db/connection.h"
#include "db/repo/invoice/invoices.h"
#include "db/repo/invoice/returns.h"

namespace tdm::invoice {

struct ReturnInput {
    std::int64_t invoiceId = 0;
    std::vector<repo::ReturnLine> lines;  // empty: everything not returned yet
    repo::RefundMethod refundMethod = repo::RefundMethod::cash;
    std::optional<std::int64_t> paymentTypeId;  // cash refunds only; the cash type when none
    std::string reason;
};
TDM_DOCS(ReturnInput, "", {"lines", "Empty = return everything not returned yet (full refund)."},
         {"paymentTypeId", "For cash refunds: which payment type pays it (default cash)."})
TDM_RECORD(ReturnInput, invoiceId, lines, refundMethod, paymentTypeId, reason)

// The lines that come back: the requested ones unchanged, or, when none is requested, the whole
// open quantity of every product, service and package line, restocked.
std::vector<repo::ReturnLine> lines_to_return(const std::vector<repo::StoredItem>& items,
                                              const std::vector<repo::ReturnLine>& requested);

bool is_returnable_kind(repo::LineKind kind);

// What `qty_milli` of a line is worth back (and its tax part): the pro-rata share of the line's
// net value, or, when the quantity closes the line, what is left of it after the live credit
// notes already written.
struct LineRefund {
    std::int64_t refundPaisa = 0;
    std::int64_t taxPaisa = 0;
};
Result<LineRefund> line_refund(db::Db& db, const repo::StoredItem& item, std::int64_t net_paisa, std::int64_t tax_paisa,
                               std::int64_t qty_milli);

// Writes one credit note for `input` (its invoice, lines and payment type; `method` is "cash",
// "account", "store_credit" or "exchange") and answers its id. `reason` is already trimmed.
// REQUIRES: inside the caller's write transaction.
Result<std::int64_t> create_return_tx(db::Db& db, const UserPublic& user, const ReturnInput& input,
                                      std::string_view method, const std::string& reason, Instant now,
                                      const std::string& now_text);

}  // namespace tdm::invoice
