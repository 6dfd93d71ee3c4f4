/*
 * Inserts the receipt collected with a bill and marks such receipts deleted when the bill is
 * edited or deleted. When an edit writes the receipt again, the drop must come before the insert,
 * since it matches by invoice id and would otherwise mark the new row as well.
 */
#include "db/repo/invoice/collected_receipts.h"

#include "db/contracts.h"

namespace tdm::repo {

namespace {

// Kind and note are fixed in the text, and ?7 serves as both created_at and updated_at.
constexpr const char* kInsertCollected =
    "INSERT INTO customer_payments (uuid, customer_id, business_date, kind, amount_paisa, payment_type_id, note, "
    "invoice_id, created_at, updated_at, created_by) "
    "VALUES (?1, ?2, ?3, 'receipt', ?4, ?5, 'Collected with invoice', ?6, ?7, ?7, ?8)";
// The deleted_at test limits the mark to live rows, so a second edit leaves the time, user and
// reason of receipts dropped by the first one untouched.
constexpr const char* kDropCollected =
    "UPDATE customer_payments SET deleted_at = ?2, deleted_by = ?3, delete_reason = 'invoice edited' "
    "WHERE invoice_id = ?1 AND deleted_at IS NULL";
// Receipts already dropped by an edit keep the reason 'invoice edited'; only those still live get
// 'invoice deleted'.
constexpr std::string_view kDeleteCollectedReceipts =
    "UPDATE customer_payments SET deleted_at = ?2, deleted_by = ?3, delete_reason = 'invoice deleted' "
    "WHERE invoice_id = ?1 AND deleted_at IS NULL";

}  // namespace

Result<void> insert_collected_receipt(db::Db& db, const CollectedReceipt& row, const std::string& now_text,
                                      std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    return db.run(kInsertCollected, row.uuid, row.customerId, row.businessDate, row.amountPaisa, row.paymentTypeId,
                  row.invoiceId, now_text, user_id);
}

Result<void> drop_receipts_of_edited_invoice(db::Db& db, std::int64_t invoice_id, const std::string& now_text,
                                             std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    return db.run(kDropCollected, invoice_id, now_text, user_id);
}

Result<void> delete_receipts_of_deleted_invoice(db::Db& db, std::int64_t invoice_id, const std::string& now_text,
                                                std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    return db.run(kDeleteCollectedReceipts, invoice_id, now_text, user_id);
}

}  // namespace tdm::repo
