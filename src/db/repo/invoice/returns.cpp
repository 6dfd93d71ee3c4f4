#include "db/repo/invoice/returns.h"

#include "core/instant.h"
#include "util/ulid.h"

namespace tdm::repo {

namespace {

constexpr std::string_view kReturnHead =
    "SELECT r.return_no, r.business_date, r.created_at, i.invoice_no, c.name, r.refund_method, r.reason, "
    "r.total_paisa, r.tax_paisa FROM returns r JOIN invoices i ON i.id = r.invoice_id "
    "LEFT JOIN customers c ON c.id = r.customer_id WHERE r.id = ?1";
constexpr std::string_view kReturnItems =
    "SELECT it.description, ri.qty_milli, u.code, ri.refund_paisa, ri.restock FROM return_items ri "
    "JOIN invoice_items it ON it.id = ri.invoice_item_id LEFT JOIN units u ON u.id = it.unit_id "
    "WHERE ri.return_id = ?1 ORDER BY it.line_no, ri.id";
constexpr std::string_view kLiveReturnIds =
    "SELECT id FROM returns WHERE invoice_id = ?1 AND deleted_at IS NULL ORDER BY id";

constexpr std::string_view kReturnTotal = "SELECT total_paisa FROM returns WHERE id = ?1";

constexpr std::string_view kInsertExchange =
    "INSERT INTO exchanges (uuid, original_invoice_id, return_id, new_invoice_id, difference_paisa, settlement, "
    "business_date, created_at, updated_at, created_by) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?8, ?9)";
constexpr std::string_view kExchangeRow =
    "SELECT original_invoice_id, return_id, new_invoice_id, difference_paisa, settlement, business_date "
    "FROM exchanges WHERE id = ?1";

}  // namespace

RefundMethod refund_method_from_text(std::string_view text) {
    if (text == "account") return RefundMethod::account;
    if (text == "store_credit") return RefundMethod::store_credit;
    return RefundMethod::cash;
}

Result<ReturnView> load_return_view(db::Db& db, std::int64_t return_id) {
    ReturnView view;
    view.id = return_id;
    {
        auto s = TRY(db.prepare(kReturnHead));
        s.bind_all(return_id);
        if (!TRY(s.step())) return AppError::internal("credit note " + std::to_string(return_id) + " not found");
        view.returnNo = s.get_text(0);
        view.businessDate = s.get_text(1);
        view.createdAt = s.get_text(2);
        view.invoiceNo = s.get_text(3);
        view.customerName = s.get_opt_text(4);
        view.refundMethod = refund_method_from_text(s.get_text(5));
        view.reason = s.get_text(6);
        view.totalPaisa = s.get_int(7);
        view.taxPaisa = s.get_int(8);
    }
    auto s = TRY(db.prepare(kReturnItems));
    s.bind_all(return_id);
    while (TRY(s.step())) {
        view.items.push_back({s.get_text(0), s.get_int(1), s.get_opt_text(2), s.get_int(3), s.get_bool(4)});
    }
    return view;
}

Result<std::vector<std::int64_t>> live_return_ids(db::Db& db, std::int64_t invoice_id) {
    auto s = TRY(db.prepare(kLiveReturnIds));
    s.bind_all(invoice_id);
    std::vector<std::int64_t> ids;
    while (TRY(s.step())) ids.push_back(s.get_int(0));
    return ids;
}

Result<std::int64_t> return_total(db::Db& db, std::int64_t return_id) {
    auto total = TRY(db.query_int(kReturnTotal, return_id));
    if (!total) return AppError::internal("credit note " + std::to_string(return_id) + " not found");
    return *total;
}

Result<std::int64_t> insert_exchange(db::Db& db, const ExchangeRow& row, const std::string& now_text,
                                     std::int64_t user_id) {
    TRY(db.run(kInsertExchange, new_ulid_at(now_text), row.originalInvoiceId, row.returnId,
               row.newInvoiceId, row.differencePaisa, row.settlement, row.businessDate, now_text, user_id));
    return db.last_insert_id();
}

Result<ExchangeRow> load_exchange_row(db::Db& db, std::int64_t exchange_id) {
    auto s = TRY(db.prepare(kExchangeRow));
    s.bind_all(exchange_id);
    if (!TRY(s.step())) return AppError::internal("exchange " + std::to_string(exchange_id) + " not found");
    return ExchangeRow{exchange_id,   s.get_int(0),  s.get_int(1), s.get_opt_int(2).value_or(0),
                       s.get_int(3),  s.get_text(4), s.get_text(5)};
}

}  // namespace tdm::repo
