// The invoice engine: a sale as typed at the counter (InvoiceDraft) is resolved, priced, checked
// (build_invoice) and saved in the caller's transaction (create_invoice) with everything a sale
// does: number, rows, stock out, services and vehicle records, rewards, commissions, the
// collected payment, the customer's balance and reminders, and the audit entry.
//
// Callers: the sale commands (preview, save), the edit of a stored invoice (which reverses the
// old effects, then runs the save steps one by one under the invoice's own id), the exchange
// (create_invoice with exchangeCreditPaisa set) and credit notes (arithmetic, payment types).
//
// Order in a saving command: check_draft_text before the lock; then "BEGIN IMMEDIATE", the write
// gate, create_invoice, "COMMIT"; then the view is loaded (db/repo/invoice/invoices.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/instant.h"
#include "core/invoice_draft.h"
#include "core/result.h"
#include "core/session.h"
#include "db/connection.h"
#include "services/invoice/bill_effects.h"
#include "services/invoice/build.h"
#include "services/invoice/coupon.h"
#include "services/invoice/lines.h"
#include "services/invoice/lookups.h"
#include "services/invoice/math.h"
#include "services/invoice/payments.h"
#include "services/invoice/rewards.h"
#include "services/invoice/save.h"
#include "services/invoice/stock.h"
#include "services/invoice/view.h"
#include "services/invoice/written_lines.h"

namespace tdm::invoice {

// A copy of the draft with walkinName (80), walkinPhone (40), gstInvoiceNo (30), additionalText
// (100) and notes (500) trimmed and length-checked in characters ("errors.tooLong", first too long
// wins), the walk-in phone normalised by the shop's phone rules, and payments emptied when
// payInFull. Touches nothing stored.
Result<InvoiceDraft> check_draft_text(const InvoiceDraft& draft, bool pk);
// check_draft_text for a sale typed at the counter, which carries no exchange credit (only an
// exchange sets it): "errors.exchange" when it does.
Result<InvoiceDraft> check_counter_draft(const InvoiceDraft& draft, bool pk);

// Whether the caller answers with the saved view: create_invoice then starts drawing the receipt's
// QR picture as soon as the bill's number and total are known, and hands back the lines it wrote
// as the view shows them (written_lines.h).
enum class SavedView { none, answer };

struct CreatedInvoice {
    std::int64_t invoiceId = 0;
    std::int64_t exchangeLeftPaisa = 0;            // the part of an exchange credit the bill did not use
    std::optional<ReceiptQrBeingDrawn> receiptQr;  // with SavedView::answer
    std::vector<repo::StoredItem> writtenItems;    // with SavedView::answer
};

// Stores a new invoice inside the caller's open write transaction (after the write gate): business
// date, closed-day check, build (saving), number, GST number, row, children, stock, services,
// rewards, commissions, vehicle visit, collected payment, customer visit and balance, audit.
// REQUIRES: `draft` passed through check_draft_text.
Result<CreatedInvoice> create_invoice(db::Db& db, const InvoiceDraft& draft, std::int64_t user_id, Role role,
                                      Instant now, const std::string& now_text, SavedView answer = SavedView::none);

}  // namespace tdm::invoice
