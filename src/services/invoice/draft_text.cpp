/*
 * Cleans a copy of a sale's draft before it is saved: a table pairs text fields with their limits,
 * one loop applies it, and the counter variant adds a check on top.
 */
#include "services/invoice/draft_text.h"

#include "core/phone.h"
#include "core/text_checks.h"

namespace tdm::invoice {
namespace {

// The member pointer lets one loop read the field from the given draft and write the result to the
// copy.
struct TextLimit {
    std::string InvoiceDraft::*field;
    std::size_t maxChars;
};
// Checked in this order: the first text too long wins.
constexpr TextLimit kTextLimits[] = {
    {&InvoiceDraft::walkinName, text_limits::kWalkinName},
    {&InvoiceDraft::walkinPhone, text_limits::kWalkinPhone},
    {&InvoiceDraft::gstInvoiceNo, text_limits::kGstInvoiceNo},
    {&InvoiceDraft::additionalText, text_limits::kInvoiceAdditionalText},
    {&InvoiceDraft::notes, text_limits::kInvoiceNotes},
};

}  // namespace

Result<InvoiceDraft> check_draft_text(const InvoiceDraft& draft, bool pk) {
    InvoiceDraft out = draft;
    for (const auto& limit : kTextLimits) out.*limit.field = TRY(require_max_len(draft.*limit.field, limit.maxChars));
    // Runs after the loop, so the length limit applies to the phone as typed, not as normalised.
    out.walkinPhone = phone::normalize_phone(out.walkinPhone, pk).phone;
    if (out.payInFull) out.payments.clear();
    return out;
}

Result<InvoiceDraft> check_counter_draft(const InvoiceDraft& draft, bool pk) {
    auto checked = TRY(check_draft_text(draft, pk));
    if (checked.exchangeCreditPaisa != 0) return AppError::validation("errors.exchange");
    return checked;
}

}  // namespace tdm::invoice
