// The invoice engine's entrance for a new sale: a sale as typed at the counter (InvoiceDraft) is
// resolved, priced, checked (build.h) and saved in the caller's transaction (create_invoice) with
// everything a sale does: number, rows, stock out, services and vehicle records, rewards,
// commissions, the collected payment, the customer's balance and reminders, and the audit entry.
//
// Callers: the sale's save command and the exchange (with exchangeCreditPaisa set). The other
// entrances have their own headers: the preview (preview.h), the edit of a stored invoice, which
// reverses the old effects and then runs the save steps under the invoice's own id (corrections.h).
//
// Order in a saving command: check_draft_text (draft_text.h) before the lock; then "BEGIN
// IMMEDIATE", the write gate, create_invoice and, for the answer, the saved view loaded in the same
// transaction from the lines it wrote (view.h), "COMMIT"; then the view's QR picture is taken as
// drawn meanwhile.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/instant.h"
#include "core/invoice_draft.h"
#include "core/result.h"
#include "core/session.h"
#include "db/connection.h"
#include "db/repo/invoice/invoices.h"
#include "services/invoice/view.h"

namespace tdm::invoice {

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
// REQUIRES: connection locked, inside the caller's write transaction; `draft` passed through
// check_draft_text.
Result<CreatedInvoice> create_invoice(db::Db& db, const InvoiceDraft& draft, std::int64_t user_id, Role role,
                                      Instant now, SavedView answer = SavedView::none);

}  // namespace tdm::invoice
