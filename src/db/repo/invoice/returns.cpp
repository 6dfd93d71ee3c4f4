/*
 * Reads and writes credit notes, their lines and the exchanges that tie a credit note to a new
 * bill. A new note is written in steps: insert_return gives the id, insert_return_item adds lines
 * under it, and set_return_totals fills in the amounts. load_return_view puts the stored rows back
 * together from three queries. Queries for the credit notes of an invoice or line skip deleted
 * ones, while lookups by a note's own id do not.
 */
#include "db/repo/invoice/returns.h"

#include <algorithm>

#include "core/instant.h"
#include "db/contracts.h"
#include "db/row_reader.h"
#include "util/ulid.h"

namespace tdm::repo {

namespace {

// The invoice join is inner, so a credit note without its invoice row reads as not found; the
// customer join is outer, so a walk-in sale still loads.
constexpr std::string_view kReturnHead =
    "SELECT r.return_no, r.business_date, r.created_at, i.invoice_no, c.name, r.refund_method, r.reason, "
    "r.total_paisa, r.tax_paisa FROM returns r JOIN invoices i ON i.id = r.invoice_id "
    "LEFT JOIN customers c ON c.id = r.customer_id WHERE r.id = ?1";
// ri.id settles the order when one invoice line appears more than once in the note.
constexpr std::string_view kReturnItems =
    "SELECT it.description, ri.qty_milli, u.code, ri.refund_paisa, ri.restock FROM return_items ri "
    "JOIN invoice_items it ON it.id = ri.invoice_item_id LEFT JOIN units u ON u.id = it.unit_id "
    "WHERE ri.return_id = ?1 ORDER BY it.line_no, ri.id";
// An exchange whose new_invoice_id is null matches no invoice here, so its credit note loads
// without the exchange fields.
constexpr std::string_view kExchangeOfReturn =
    "SELECT i.invoice_no, e.difference_paisa, e.settlement FROM exchanges e JOIN invoices i ON i.id = e.new_invoice_id "
    "WHERE e.return_id = ?1";
constexpr std::string_view kLiveReturnIds =
    "SELECT id FROM returns WHERE invoice_id = ?1 AND deleted_at IS NULL ORDER BY id";

constexpr std::string_view kReturnTotal = "SELECT total_paisa FROM returns WHERE id = ?1";
constexpr std::string_view kLiveReturnCount =
    "SELECT COUNT(*) FROM returns WHERE invoice_id = ?1 AND deleted_at IS NULL";

constexpr std::string_view kInsertReturn =
    "INSERT INTO returns (uuid, return_no, seq, invoice_id, customer_id, business_date, reason, refund_method, "
    "payment_type_id, created_at, updated_at, created_by) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?10, ?11)";
constexpr std::string_view kInsertReturnItem =
    "INSERT INTO return_items (return_id, invoice_item_id, qty_milli, refund_paisa, restock) "
    "VALUES (?1, ?2, ?3, ?4, ?5)";
constexpr std::string_view kReturnTotals =
    "UPDATE returns SET subtotal_paisa = ?2, tax_paisa = ?3, total_paisa = ?2, cost_paisa = ?4 WHERE id = ?1";
constexpr std::string_view kEarlierReturns =
    "SELECT ri.qty_milli, ri.refund_paisa FROM return_items ri JOIN returns r ON r.id = ri.return_id "
    "WHERE ri.invoice_item_id = ?1 AND r.deleted_at IS NULL ORDER BY ri.id";
// A line is open while its sold quantity exceeds the sum of its live returned parts. For 4000
// sold, parts of 1000 and 2000 leave it open and a further 1000 closes it; deleting that last note
// opens it again. COALESCE matters for lines never returned: without it the comparison with NULL
// would drop them from the count.
constexpr std::string_view kOpenLineCount =
    "SELECT COUNT(*) FROM invoice_items it WHERE it.invoice_id = ?1 AND it.kind IN ('product', 'service', 'package') "
    "AND it.qty_milli > (SELECT COALESCE(SUM(ri.qty_milli), 0) FROM return_items ri "
    "JOIN returns r ON r.id = ri.return_id WHERE ri.invoice_item_id = it.id AND r.deleted_at IS NULL)";
constexpr std::string_view kPaymentTypeOfRefund = "SELECT code, is_active FROM payment_types WHERE id = ?1";

constexpr std::string_view kInsertExchange =
    "INSERT INTO exchanges (uuid, original_invoice_id, return_id, new_invoice_id, difference_paisa, settlement, "
    "business_date, created_at, updated_at, created_by) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?8, ?9)";
constexpr std::string_view kExchangeRow =
    "SELECT original_invoice_id, return_id, new_invoice_id, difference_paisa, settlement, business_date "
    "FROM exchanges WHERE id = ?1";
constexpr std::string_view kIsExchangeBill = "SELECT EXISTS(SELECT 1 FROM exchanges WHERE new_invoice_id = ?1)";
constexpr std::string_view kInvoiceTotal = "SELECT total_paisa FROM invoices WHERE id = ?1";

}  // namespace

RefundMethod refund_method_from_text(std::string_view text) {
    if (text == "account") return RefundMethod::account;
    if (text == "store_credit") return RefundMethod::store_credit;
    return RefundMethod::cash;
}

Result<ReturnView> load_return_view(db::Db& db, std::int64_t return_id) {
    TDM_REQUIRES_LOCK(db);
    ReturnView view;
    view.id = return_id;
    {
        auto s = TRY(db.prepare(kReturnHead));
        s.bind_all(return_id);
        if (!TRY(s.step())) return AppError::internal("credit note " + std::to_string(return_id) + " not found");
        db::RowReader r(s);
        view.returnNo = r.text();
        view.businessDate = r.text();
        view.createdAt = r.text();
        view.invoiceNo = r.text();
        view.customerName = r.opt_text();
        // A stored "exchange" becomes cash here, so exchangeInvoiceNo is what tells an exchange's
        // note apart.
        view.refundMethod = refund_method_from_text(r.text());
        view.reason = r.text();
        view.totalPaisa = r.integer();
        view.taxPaisa = r.integer();
        TRY(r.done("returns"));
    }
    auto s = TRY(db.prepare(kReturnItems));
    s.bind_all(return_id);
    while (TRY(s.step())) {
        db::RowReader r(s);
        ReturnItemView item;
        item.description = r.text();
        item.qtyMilli = r.integer();
        item.unitCode = r.opt_text();
        item.refundPaisa = r.integer();
        item.restock = r.flag();
        TRY(r.done("return_items"));
        view.items.push_back(std::move(item));
    }
    auto exchange = TRY(db.prepare(kExchangeOfReturn));
    exchange.bind_all(return_id);
    // No row is the normal case for a plain refund and leaves the exchange fields at none and 0.
    if (TRY(exchange.step())) {
        db::RowReader r(exchange);
        view.exchangeInvoiceNo = r.text();
        // Adding it to the note's total gives back the new bill's total, which is then capped at
        // the note's value. A note of 1000 with a bill of 700 has -300: 700 used, 300 left. With a
        // bill of 1500 it is 500: the sum of 1500 is clamped to 1000 and nothing is left.
        const std::int64_t difference = r.integer();  // new bill total minus this note's total
        view.exchangeSettlement = r.text();
        TRY(r.done("exchanges"));
        // The bill took the value up to its own total, as it was paid when the exchange was saved.
        view.exchangeUsedPaisa = std::clamp<std::int64_t>(view.totalPaisa + difference, 0, view.totalPaisa);
        view.exchangeLeftPaisa = view.totalPaisa - view.exchangeUsedPaisa;
    }
    return view;
}

Result<std::vector<std::int64_t>> live_return_ids(db::Db& db, std::int64_t invoice_id) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kLiveReturnIds));
    s.bind_all(invoice_id);
    return db::integer_column(s, "returns of invoice");
}

Result<std::int64_t> return_total(db::Db& db, std::int64_t return_id) {
    TDM_REQUIRES_LOCK(db);
    auto total = TRY(db.query_int(kReturnTotal, return_id));
    // A missing row is an error rather than 0, because 0 is what a note holds until
    // set_return_totals has run.
    if (!total) return AppError::internal("credit note " + std::to_string(return_id) + " not found");
    return *total;
}

Result<std::int64_t> count_live_returns(db::Db& db, std::int64_t invoice_id) {
    TDM_REQUIRES_LOCK(db);
    return TRY(db.query_int(kLiveReturnCount, invoice_id)).value_or(0);
}

Result<std::int64_t> insert_return(db::Db& db, const NewReturn& row, const std::string& now_text,
                                   std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    TRY(db.run(kInsertReturn, row.uuid, row.returnNo, row.seq, row.invoiceId, row.customerId, row.businessDate,
               row.reason, row.refundMethod, row.paymentTypeId, now_text, user_id));
    // Read straight after the insert: a later insert on this connection would replace the id.
    return db.last_insert_id();
}

Result<void> insert_return_item(db::Db& db, std::int64_t return_id, std::int64_t invoice_item_id,
                                std::int64_t qty_milli, std::int64_t refund_paisa, bool restock) {
    TDM_REQUIRES_LOCK(db);
    // Only records the restock choice; stock quantities are not touched here.
    return db.run(kInsertReturnItem, return_id, invoice_item_id, qty_milli, refund_paisa, restock);
}

Result<void> set_return_totals(db::Db& db, std::int64_t return_id, std::int64_t refund_paisa, std::int64_t tax_paisa,
                               std::int64_t cost_paisa) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kReturnTotals, return_id, refund_paisa, tax_paisa, cost_paisa);
}

// Gives the parts one by one rather than summed, so the caller sees the quantity and refund of
// each earlier part; an empty list means no live note has taken anything from the line.
Result<std::vector<ReturnedPart>> live_returns_of_line(db::Db& db, std::int64_t invoice_item_id) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kEarlierReturns));
    s.bind_all(invoice_item_id);
    std::vector<ReturnedPart> parts;
    while (TRY(s.step())) {
        db::RowReader r(s);
        ReturnedPart part;
        part.qtyMilli = r.integer();
        part.refundPaisa = r.integer();
        TRY(r.done("return_items of a line"));
        parts.push_back(part);
    }
    return parts;
}

Result<std::int64_t> count_open_returnable_lines(db::Db& db, std::int64_t invoice_id) {
    TDM_REQUIRES_LOCK(db);
    // An unknown invoice id counts 0, the same as an invoice fully returned.
    return TRY(db.query_int(kOpenLineCount, invoice_id)).value_or(0);
}

Result<std::optional<RefundPaymentType>> load_refund_payment_type(db::Db& db, std::int64_t payment_type_id) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kPaymentTypeOfRefund));
    s.bind_all(payment_type_id);
    // No such type is an ordinary answer, not an error; an inactive type is still returned, with
    // isActive false, for the caller to judge.
    if (!TRY(s.step())) return std::optional<RefundPaymentType>();
    db::RowReader r(s);
    RefundPaymentType type;
    type.code = r.text();
    type.isActive = r.flag();
    TRY(r.done("payment_types"));
    return std::optional<RefundPaymentType>(std::move(type));
}

Result<std::int64_t> insert_exchange(db::Db& db, const ExchangeRow& row, const std::string& now_text,
                                     std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    // Unlike insert_return, which takes its uuid from the row, this makes the ULID itself from
    // now_text; row.id is ignored and the new id is the answer.
    TRY(db.run(kInsertExchange, new_ulid_at(now_text), row.originalInvoiceId, row.returnId, row.newInvoiceId,
               row.differencePaisa, row.settlement, row.businessDate, now_text, user_id));
    return db.last_insert_id();
}

Result<ExchangeRow> load_exchange_row(db::Db& db, std::int64_t exchange_id) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kExchangeRow));
    s.bind_all(exchange_id);
    if (!TRY(s.step())) return AppError::internal("exchange " + std::to_string(exchange_id) + " not found");
    db::RowReader r(s);
    ExchangeRow row;
    row.id = exchange_id;
    row.originalInvoiceId = r.integer();
    row.returnId = r.integer();
    // A null new_invoice_id reads as 0 instead of failing the load, so 0 means no new bill.
    row.newInvoiceId = r.opt_integer().value_or(0);
    row.differencePaisa = r.integer();
    row.settlement = r.text();
    row.businessDate = r.text();
    TRY(r.done("exchanges"));
    return row;
}

Result<bool> invoice_is_exchange_bill(db::Db& db, std::int64_t invoice_id) {
    TDM_REQUIRES_LOCK(db);
    return TRY(db.query_int(kIsExchangeBill, invoice_id)).value_or(0) != 0;
}

Result<std::optional<std::int64_t>> exchange_bill_total(db::Db& db, std::int64_t invoice_id) {
    TDM_REQUIRES_LOCK(db);
    // Looks up invoices by id alone: nothing here checks that the bill belongs to an exchange, and
    // a deleted one still gives its total.
    return db.query_int(kInvoiceTotal, invoice_id);
}

}  // namespace tdm::repo
