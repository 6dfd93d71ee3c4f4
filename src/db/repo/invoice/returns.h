// Credit notes as records: what comes back (ReturnLine), how it is refunded (RefundMethod), a
// stored credit note as the screen and the print show it (ReturnView), the rows a new credit note
// writes (returns, return_items) and the exchanges that pair a credit note with a new bill.
//
// A credit note is written once and never changed (its totals are set once its lines are in).
// returns.refund_method also holds "exchange" for the credit-note half of an exchange, which
// RefundMethod has no value for: such a credit note reads back as "cash", the value the print and
// the cash screens already handle.
//
// REQUIRES (all): connection locked (statements run in the caller's transaction when it has one).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// One invoice line coming back; qtyMilli in the line's base (stock) unit.
struct ReturnLine {
    std::int64_t invoiceItemId = 0;
    std::int64_t qtyMilli = 0;
    bool restock = true;  // false: damaged, stays out of stock
};
TDM_RECORD(ReturnLine, invoiceItemId, qtyMilli, restock)

enum class RefundMethod { cash, account, store_credit };
TDM_ENUM(RefundMethod, cash, account, store_credit)

// "account" and "store_credit" read as themselves; every other stored text as cash.
RefundMethod refund_method_from_text(std::string_view text);

struct ReturnItemView {
    std::string description;
    std::int64_t qtyMilli = 0;
    std::optional<std::string> unitCode;
    std::int64_t refundPaisa = 0;
    bool restock = false;
};
TDM_RECORD(ReturnItemView, description, qtyMilli, unitCode, refundPaisa, restock)

struct ReturnView {
    std::int64_t id = 0;
    std::string returnNo;
    std::string businessDate;
    std::string createdAt;
    std::string invoiceNo;
    std::optional<std::string> customerName;  // the customer's current name; none for a walk-in sale
    RefundMethod refundMethod = RefundMethod::cash;
    std::string reason;
    std::vector<ReturnItemView> items;  // in the invoice's line order
    std::int64_t totalPaisa = 0;
    std::int64_t taxPaisa = 0;
    // The new bill an exchange's credit note paid for; none for every other credit note, whose
    // value went back as its refund method says.
    std::optional<std::string> exchangeInvoiceNo;
    // An exchange's value splits into what the new bill used and what was left over, settled as
    // `exchangeSettlement` says ("refunded": cash back, "store_credit"; "none" or "collected" when
    // the bill used it all). Both amounts add up to the total; 0 and none for other credit notes.
    std::int64_t exchangeUsedPaisa = 0;
    std::int64_t exchangeLeftPaisa = 0;
    std::optional<std::string> exchangeSettlement;
};
TDM_DOCS(ReturnView, "", {"exchangeUsedPaisa", "Exchange: the part of the value the new bill used."},
         {"exchangeLeftPaisa", "Exchange: the rest, given back as exchangeSettlement says."})
TDM_RECORD(ReturnView, id, returnNo, businessDate, createdAt, invoiceNo, customerName, refundMethod, reason, items,
           totalPaisa, taxPaisa, exchangeInvoiceNo, exchangeUsedPaisa, exchangeLeftPaisa, exchangeSettlement)

// Reads the credit note whatever its, its invoice's or its customer's deletion; a missing credit
// note is an internal fault.
Result<ReturnView> load_return_view(db::Db& db, std::int64_t return_id);
// The ids of the invoice's live credit notes, oldest first.
Result<std::vector<std::int64_t>> live_return_ids(db::Db& db, std::int64_t invoice_id);
Result<std::int64_t> return_total(db::Db& db, std::int64_t return_id);
// How many live credit notes the invoice has.
Result<std::int64_t> count_live_returns(db::Db& db, std::int64_t invoice_id);

// The returns row of a new credit note; its totals stay 0 until set_return_totals.
// `refundMethod` is as stored: "cash", "account", "store_credit" or "exchange".
struct NewReturn {
    std::string uuid;
    std::string returnNo;
    std::int64_t seq = 0;
    std::int64_t invoiceId = 0;
    std::optional<std::int64_t> customerId;
    std::string businessDate;
    std::string reason;
    std::string refundMethod;
    std::optional<std::int64_t> paymentTypeId;  // cash refunds only
};
// Answers the new row's id.
Result<std::int64_t> insert_return(db::Db& db, const NewReturn& row, const std::string& now_text, std::int64_t user_id);
Result<void> insert_return_item(db::Db& db, std::int64_t return_id, std::int64_t invoice_item_id,
                                std::int64_t qty_milli, std::int64_t refund_paisa, bool restock);
// The subtotal and the total are both `refund_paisa`.
Result<void> set_return_totals(db::Db& db, std::int64_t return_id, std::int64_t refund_paisa, std::int64_t tax_paisa,
                               std::int64_t cost_paisa);

// One earlier live credit note's share of an invoice line.
struct ReturnedPart {
    std::int64_t qtyMilli = 0;
    std::int64_t refundPaisa = 0;
};
// The line's parts in live credit notes, in the order they were written.
Result<std::vector<ReturnedPart>> live_returns_of_line(db::Db& db, std::int64_t invoice_item_id);
// How many product, service and package lines of the invoice live credit notes have not fully
// taken back.
Result<std::int64_t> count_open_returnable_lines(db::Db& db, std::int64_t invoice_id);

// A payment type as a cash refund checks it; none when no type has that id.
struct RefundPaymentType {
    std::string code;
    bool isActive = false;
};
Result<std::optional<RefundPaymentType>> load_refund_payment_type(db::Db& db, std::int64_t payment_type_id);

// One exchange: the credit note for the goods back, the new bill and how the difference was
// settled ("none", "collected", "refunded" or "store_credit"). Written once, never changed.
struct ExchangeRow {
    std::int64_t id = 0;
    std::int64_t originalInvoiceId = 0;
    std::int64_t returnId = 0;
    std::int64_t newInvoiceId = 0;
    std::int64_t differencePaisa = 0;  // new bill total minus credit note total
    std::string settlement;
    std::string businessDate;
};
Result<std::int64_t> insert_exchange(db::Db& db, const ExchangeRow& row, const std::string& now_text,
                                     std::int64_t user_id);
// Internal fault when no such row.
Result<ExchangeRow> load_exchange_row(db::Db& db, std::int64_t exchange_id);
// Whether the invoice is the new bill of an exchange.
Result<bool> invoice_is_exchange_bill(db::Db& db, std::int64_t invoice_id);
// The stored total of an exchange's new bill; none when no invoice has that id.
Result<std::optional<std::int64_t>> exchange_bill_total(db::Db& db, std::int64_t invoice_id);

}  // namespace tdm::repo
