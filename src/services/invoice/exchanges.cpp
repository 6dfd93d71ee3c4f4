/*
 * Swaps goods of a stored invoice for a new bill. exchange writes the credit note first, reads its
 * stored total, hands that to the new bill as credit, and only then can work out the difference
 * and how it is settled. exchange_value prices the returning goods without writing anything, using
 * the same line_refund as the credit note. Both start from a view that must not be of a deleted
 * invoice.
 */
#include "services/invoice/exchanges.h"

#include <algorithm>

#include "core/money.h"
#include "db/contracts.h"
#include "db/repo/settings.h"
#include "services/audit.h"
#include "services/business_day.h"
#include "services/customers/customer_balance.h"
#include "services/invoice/create.h"
#include "services/invoice/credit_notes.h"
#include "services/invoice/draft_text.h"
#include "services/invoice/math.h"
#include "services/invoice/view.h"

namespace tdm::invoice {

namespace {

// A live invoice's view, or NotFound.
Result<repo::InvoiceView> load_live_view(db::Db& db, std::int64_t id) {
    auto view = TRY(load_invoice_view(db, id));
    if (view.invoice.deletedAt) return AppError::not_found();
    return view;
}

// Credit left over is settled as the customer chose; otherwise the new bill decides.
Result<std::string> settle(const ExchangeRequest& request, const repo::InvoiceView& original, std::int64_t left,
                           std::int64_t new_total, std::int64_t credit) {
    // The requested settlement counts only when credit is left over. Otherwise a credit of 5,000
    // against a new total of 7,000 gives "collected", and against 5,000 gives "none".
    if (left > 0) {
        if (request.settlement == "store_credit" && !original.invoice.customerId) {
            return AppError::validation("errors.refundNeedsCustomer");
        }
        return request.settlement;
    }
    return std::string(new_total > credit ? "collected" : "none");
}

Json audit_after(const repo::ExchangeRow& row) {
    Json after = Json::object();
    after["differencePaisa"] = row.differencePaisa;
    after["newInvoiceId"] = row.newInvoiceId;
    after["returnId"] = row.returnId;
    after["settlement"] = row.settlement;
    return after;
}

}  // namespace

Result<std::int64_t> exchange_value(db::Db& db, std::int64_t invoice_id, const std::vector<repo::ReturnLine>& lines) {
    TDM_REQUIRES_LOCK(db);
    auto view = TRY(load_live_view(db, invoice_id));
    auto back = lines_to_return(view.items, lines);
    auto values = net_line_values(view);

    std::int64_t total = 0;
    for (const auto& line : back) {
        auto item = std::find_if(view.items.begin(), view.items.end(),
                                 [&](const repo::StoredItem& i) { return i.id == line.invoiceItemId; });
        if (item == view.items.end() || !is_returnable_kind(item->kind) || line.qtyMilli <= 0 ||
            line.qtyMilli > item->qtyMilli - item->returnedMilli) {
            return AppError::validation("errors.returnQuantity");
        }
        auto value =
            std::find_if(values.begin(), values.end(), [&](const NetLineValue& v) { return v.itemId == item->id; });
        // A line without a net value adds nothing, just as the credit note refunds zero for it.
        if (value == values.end()) continue;
        const auto refund = TRY(line_refund(db, *item, value->netPaisa, value->taxPaisa, line.qtyMilli));
        total = TRY(money::checked_add(total, refund.refundPaisa));
    }
    return total;
}

Result<repo::ExchangeRow> exchange(db::Db& db, const UserPublic& user, const ExchangeRequest& request, Instant now,
                                   const std::string& now_text) {
    TDM_REQUIRES_WRITE_TX(db);
    auto original = TRY(load_live_view(db, request.invoiceId));
    if (request.draft.customerId != original.invoice.customerId) {
        return AppError::validation("errors.exchangeCustomer");
    }
    auto lines = lines_to_return(original.items, request.lines);
    if (lines.empty()) return AppError::validation("errors.nothingToReturn");

    // create_return_tx goes by its method argument, here "exchange", and not by the refundMethod
    // set in this input, so the note stores no payment type.
    ReturnInput back{request.invoiceId, lines, repo::RefundMethod::cash, std::nullopt, request.reason};
    std::int64_t return_id = TRY(create_return_tx(db, user, back, "exchange", request.reason, now, now_text));
    std::int64_t credit = TRY(repo::return_total(db, return_id));

    bool pk = TRY(repo::shop_is_pk(db));
    // check_counter_draft would not do for a draft with exchange credit, which it refuses. The
    // credit is set after the check and replaces whatever the request carried.
    auto draft = TRY(check_draft_text(request.draft, pk));
    draft.exchangeCreditPaisa = credit;
    auto created = TRY(create_invoice(db, draft, user.id, user.role, now));
    std::int64_t new_total = TRY(repo::exchange_bill_total(db, created.invoiceId)).value_or(0);

    repo::ExchangeRow row;
    row.originalInvoiceId = original.invoice.id;
    row.returnId = return_id;
    row.newInvoiceId = created.invoiceId;
    // Positive when the new bill costs more than the returned goods are worth: 7,000 against 5,000
    // gives 2,000, and 3,000 against 5,000 gives -2,000.
    row.differencePaisa = new_total - credit;
    row.settlement = TRY(settle(request, original, created.exchangeLeftPaisa, new_total, credit));
    row.businessDate = TRY(business_date(db, now));
    row.id = TRY(repo::insert_exchange(db, row, now_text, user.id));
    // The credit note has already refreshed this balance, but before the new bill existed, so it
    // is recomputed once both are stored.
    if (original.invoice.customerId) {
        TRY(balance::update_customer_balance(db, *original.invoice.customerId, now_text));
    }
    TRY(audit::write_audit(db, now_text, user.id,
                           {"exchange", "invoice", row.originalInvoiceId, std::nullopt, audit_after(row),
                            request.reason}));
    return row;
}

}  // namespace tdm::invoice
