/*
 * Turns a draft into a stored sale in one pass: fix the business day, build the bill, draw its
 * number, write the row and its children, record the effects, then audit. The build's result feeds
 * nearly all later steps and does not change after it. The row's id and the item ids tie the
 * effects to the bill, so both are written before any of them. A failing step returns at once and
 * leaves the rollback to the caller's transaction.
 */
#include "services/invoice/create.h"

#include "db/contracts.h"
#include "db/repo/settings.h"
#include "services/access/clock_guard.h"
#include "services/audit.h"
#include "services/business_day.h"
#include "services/invoice/bill_effects.h"
#include "services/invoice/build.h"
#include "services/invoice/receipt.h"
#include "services/invoice/rewards.h"
#include "services/invoice/save.h"
#include "services/invoice/stock.h"
#include "services/invoice/written_lines.h"
#include "services/numbering.h"

namespace tdm::invoice {

// The steps run parallel to rewrite_invoice in corrections.cpp, partly through variants for new
// bills, so a step added to one has to be considered for the other.
Result<CreatedInvoice> create_invoice(db::Db& db, const InvoiceDraft& draft, std::int64_t user_id, Role role,
                                      Instant now, SavedView answer) {
    TDM_REQUIRES_WRITE_TX(db);
    // The timestamp and the business day come from the same instant, so they cannot disagree.
    const std::string now_text = instant_text(now);
    const std::string day = TRY(business_date(db, now));
    TRY(access::ensure_day_open(db, day));
    const BuiltInvoice built = TRY(build_invoice(db, draft, day, user_id, role, {.saving = true}));
    const repo::InvoiceSettings& settings = built.settings;

    // Drawn after the build, so a draft that the build refuses does not reach the number sequence.
    const std::int64_t seq = TRY(numbering::next_sequence(db, numbering::Document::invoice));
    const std::string invoice_no =
        numbering::format_document_number(settings.invoiceNumberFormat, settings.invoicePrefix, day, seq);
    CreatedInvoice created;
    // The picture depends on the secret and these three figures, which no later step changes, so
    // it need not wait for the rows.
    if (answer == SavedView::answer) {
        created.receiptQr.emplace(TRY(load_receipt_secret(db)),
                                  ReceiptQrBeingDrawn::Figures{invoice_no, day, built.totals.totalPaisa});
    }
    // There is no invoice id yet, so nullopt stands where an edit passes the stored one.
    const auto gst_no = TRY(assign_gst_invoice_no(db, draft, settings, day, std::nullopt));
    const std::int64_t warehouse = built.warehouseId;
    const InvoiceRow row = new_invoice_row(draft, built, day, built.expectedVisitDate, warehouse, gst_no);
    const std::int64_t id = TRY(insert_invoice_row(db, invoice_no, seq, row, now_text, user_id));

    const auto item_ids = TRY(write_new_invoice_children(db, id, built.lines, built.totals.lines, built.payments,
                                                         invoice_staff_roles(draft), now_text));
    TRY(stock_out_invoice(db, id, warehouse, built.lines, item_ids, draft.lines, settings.sellZeroStock, user_id,
                          now_text, day));
    TRY(link_invoice_services(db, id, draft, built.lines, item_ids, day, now_text));
    TRY(record_reward_rows(db, id, draft, built, item_ids, day, now_text, user_id));
    TRY(record_staff_commissions(db, id, item_ids, built.lines, built.totals.lines, draft, user_id, day, now_text));
    TRY(record_new_vehicle_visit(db, id, draft, built, day, now_text, user_id));
    TRY(record_new_collected_payment(db, id, draft, day, now_text, user_id));
    // Follows the bill and its collected payment, so that the customer's fresh balance can take in
    // both.
    TRY(mark_first_visit(db, draft.customerId, day, now_text));

    // A sale without a customer records an explicit null, so the entry has the same keys for any
    // sale; "lines" holds their number, not their content.
    Json after = Json::object();
    after["creditPaisa"] = built.paymentTotals.creditPaisa;
    after["customerId"] = draft.customerId ? Json(*draft.customerId) : Json(nullptr);
    after["invoiceNo"] = invoice_no;
    after["lines"] = draft.lines.size();
    after["paidPaisa"] = built.paymentTotals.paidPaisa;
    after["totalPaisa"] = built.totals.totalPaisa;
    TRY(audit::write_audit(db, now_text, user_id, {"create", "invoice", id, std::nullopt, after, std::nullopt}));
    if (answer == SavedView::answer) created.writtenItems = TRY(written_invoice_items(db, id, draft, built, item_ids));
    created.invoiceId = id;
    created.exchangeLeftPaisa = built.exchangeLeftPaisa;
    return created;
}

}  // namespace tdm::invoice
