// Undoing what a saved invoice did to the rest of the shop, for deleting it and for correcting
// it in place. Deleting and editing share these steps; one switch per operation picks the form:
//
//   effect of the invoice           delete                          edit (before the rewrite)
//   stock out / bought back / used  opposite "sale_reversal" moves  same
//   serials sold on it              back in stock, unlinked         same
//   its lots (invoice_item_lots)    kept                            removed
//   coupon redemption               reversed                        same
//   loyalty entries                 removed, balances recomputed    same
//   warranties of its lines         void                            removed
//   tyres it fitted                 removed; replaced ones refitted same
//   membership washes used on it    reversed, unlinked, recounted   same
//   memberships sold on it          removed (refused when another   same
//                                   bill used one)
//   job card billed with it         back to "ready", unlinked       left delivered and linked
//
// Commissions and the receipts collected with the bill are reversed by delete_invoice itself
// (an edit rewrites them through the invoice engine).
//
// Invariants:
//  1. Stock is undone by booking the opposite of what the invoice's movements still net to,
//     under the invoice's own source, so after any number of edits the net of its movements is
//     exactly what its latest content took.
//  2. Nothing here opens, commits or rolls back a transaction: a refusal leaves the caller to
//     abandon its whole transaction.
// REQUIRES (all): connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::invoice {

// "errors.exchangeLocked" when the invoice is the new bill of an exchange.
Result<void> require_not_exchange_bill(db::Db& db, std::int64_t invoice_id);
// "errors.invoiceHasReturns" when a live credit note exists for the invoice.
Result<void> require_no_live_returns(db::Db& db, std::int64_t invoice_id);

// Everything but stock, in the delete form (`deleting`) or the edit form. Refuses with
// "errors.exchangeLocked" or "errors.membershipUsed".
Result<void> reverse_invoice_effects(db::Db& db, std::int64_t invoice_id, bool deleting, const std::string& now_text);
// Stock and serials; `drop_lots` removes the lines' lot rows afterwards (the edit form).
Result<void> reverse_invoice_stock(db::Db& db, std::int64_t invoice_id, bool drop_lots, std::int64_t user_id,
                                   const std::string& now_text, const std::string& business_date);

// The delete form's own steps: commissions marked reversed; receipts collected with the bill
// marked deleted ("invoice deleted"); the row marked deleted (NotFound when missing or deleted).
Result<void> reverse_commissions(db::Db& db, std::int64_t invoice_id, const std::string& now_text);
Result<void> delete_collected_receipts(db::Db& db, std::int64_t invoice_id, const std::string& now_text,
                                       std::int64_t user_id);
Result<void> mark_invoice_deleted(db::Db& db, std::int64_t invoice_id, const std::string& now_text,
                                  std::int64_t user_id, const std::string& reason);

}  // namespace tdm::invoice
