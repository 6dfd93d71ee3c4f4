// Exchanges: exchange_value, exchange.
#include "commands/exchanges.h"

#include <algorithm>

#include "commands/write.h"
#include "core/money.h"
#include "core/text_checks.h"
#include "db/repo/invoice/returns.h"
#include "db/repo/settings.h"
#include "services/business_day.h"
#include "services/invoice/credit_notes.h"
#include "services/customer_balance.h"
#include "services/invoice/invoice.h"
#include "services/invoice/view.h"
#include "services/modules.h"
#include "core/phone.h"

namespace tdm::commands::exchanges {

namespace {

// A live invoice's view, or NotFound.
Result<repo::InvoiceView> load_live_view(db::Db& db, std::int64_t id) {
    auto view = TRY(invoice::load_invoice_view(db, id));
    if (view.invoice.deletedAt) return AppError::not_found();
    return view;
}

// Credit left over is settled as the customer chose; otherwise the new bill decides.
Result<std::string> settle(const ExchangeInput& input, const repo::InvoiceView& original, std::int64_t left,
                           std::int64_t new_total, std::int64_t credit) {
    if (left > 0) {
        if (input.settlement == "store_credit" && !original.invoice.customerId) {
            return AppError::validation("errors.refundNeedsCustomer");
        }
        return input.settlement;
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

Result<std::int64_t> exchange_value(AppState& state, std::int64_t invoiceId, std::vector<repo::ReturnLine> lines) {
    auto conn = state.lock_db();
    TRY(modules::require_module(*conn, Module::exchanges));
    auto view = TRY(load_live_view(*conn, invoiceId));
    auto back = invoice::lines_to_return(view.items, lines);
    auto values = invoice::net_line_values(view);

    std::int64_t total = 0;
    for (const auto& line : back) {
        auto item = std::find_if(view.items.begin(), view.items.end(),
                                 [&](const repo::StoredItem& i) { return i.id == line.invoiceItemId; });
        if (item == view.items.end() || !invoice::is_returnable_kind(item->kind) || line.qtyMilli <= 0 ||
            line.qtyMilli > item->qtyMilli - item->returnedMilli) {
            return AppError::validation("errors.returnQuantity");
        }
        auto value = std::find_if(values.begin(), values.end(),
                                  [&](const invoice::NetLineValue& v) { return v.itemId == item->id; });
        if (value == values.end()) continue;
        const auto refund = TRY(invoice::line_refund(*conn, *item, value->netPaisa, value->taxPaisa, line.qtyMilli));
        total = TRY(money::checked_add(total, refund.refundPaisa));
    }
    return total;
}

Result<ExchangeResult> exchange(AppState& state, const Caller& caller, ExchangeInput input) {
    const auto& user = caller.user;
    std::string reason = TRY(require_reason(input.reason));
    if (input.settlement != "refunded" && input.settlement != "store_credit") {
        return AppError::validation("errors.exchange");
    }

    const std::int64_t exchange_id =
        TRY(run_write(state, caller, Module::exchanges, [&](WriteScope& w) -> Result<std::int64_t> {
            auto original = TRY(load_live_view(w.db, input.invoiceId));
            if (input.draft.customerId != original.invoice.customerId) {
                return AppError::validation("errors.exchangeCustomer");
            }
            auto lines = invoice::lines_to_return(original.items, input.lines);
            if (lines.empty()) return AppError::validation("errors.nothingToReturn");

            invoice::ReturnInput back{input.invoiceId, lines, repo::RefundMethod::cash, std::nullopt, reason};
            std::int64_t return_id =
                TRY(invoice::create_return_tx(w.db, user, back, "exchange", reason, w.now, w.at));
            std::int64_t credit = TRY(repo::return_total(w.db, return_id));

            bool pk = TRY(repo::shop_is_pk(w.db));
            auto draft = TRY(invoice::check_draft_text(input.draft, pk));
            draft.exchangeCreditPaisa = credit;
            auto created = TRY(invoice::create_invoice(w.db, draft, user.id, user.role, w.now, w.at));
            std::int64_t new_total = TRY(repo::exchange_bill_total(w.db, created.invoiceId)).value_or(0);

            repo::ExchangeRow row;
            row.originalInvoiceId = original.invoice.id;
            row.returnId = return_id;
            row.newInvoiceId = created.invoiceId;
            row.differencePaisa = new_total - credit;
            row.settlement = TRY(settle(input, original, created.exchangeLeftPaisa, new_total, credit));
            row.businessDate = TRY(business_date(w.db, w.now));
            std::int64_t id = TRY(repo::insert_exchange(w.db, row, w.at, user.id));
            if (original.invoice.customerId) {
                TRY(balance::update_customer_balance(w.db, *original.invoice.customerId, w.at));
            }
            TRY(w.audit({"exchange", "invoice", original.invoice.id, std::nullopt, audit_after(row), reason}));
            return id;
        }));

    // Read back after the commit under a fresh lock: the exchange stands even if this fails.
    auto conn = state.lock_db();
    auto row = TRY(repo::load_exchange_row(*conn, exchange_id));
    ExchangeResult result;
    result.id = exchange_id;
    result.creditNote = TRY(repo::load_return_view(*conn, row.returnId));
    result.invoice = TRY(invoice::load_invoice_view(*conn, row.newInvoiceId));
    result.differencePaisa = row.differencePaisa;
    result.settlement = row.settlement;
    return result;
}

}  // namespace tdm::commands::exchanges
