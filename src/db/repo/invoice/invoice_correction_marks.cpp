/*
 * Updates the correction columns of a single invoice row: count_invoice_edit raises its counter,
 * and mark_invoice_deleted sets the deletion columns at most once.
 */
#include "db/repo/invoice/invoice_correction_marks.h"

#include "db/contracts.h"

namespace tdm::repo {

namespace {

constexpr std::string_view kCountEdit = "UPDATE invoices SET edit_count = edit_count + 1 WHERE id = ?1";
constexpr std::string_view kMarkDeleted =
    "UPDATE invoices SET deleted_at = ?2, deleted_by = ?3, delete_reason = ?4, updated_at = ?2 "
    "WHERE id = ?1 AND deleted_at IS NULL";

}  // namespace

Result<void> count_invoice_edit(db::Db& db, std::int64_t invoice_id) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kCountEdit, invoice_id);
}

Result<bool> mark_invoice_deleted(db::Db& db, std::int64_t invoice_id, const std::string& now_text,
                                  std::int64_t user_id, const std::string& reason) {
    TDM_REQUIRES_WRITE_TX(db);
    TRY(db.run(kMarkDeleted, invoice_id, now_text, user_id, reason));
    // The count belongs to the latest write on the connection, so no other statement may run
    // between the update and this line.
    return db.changes() > 0;
}

}  // namespace tdm::repo
