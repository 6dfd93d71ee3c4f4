/*
 * Marks one row as deleted with an UPDATE picked by the table's enum value; the row itself stays.
 */
#include "db/repo/soft_delete.h"

#include "db/contracts.h"

namespace tdm::repo {

namespace {
const char* soft_delete_sql(SoftDeleteTable table) {
    switch (table) {
// The enumerator's spelling becomes the table name: suppliers yields "UPDATE suppliers SET ...".
// An enumerator must therefore match its table exactly.
#define TDM_SOFT_DELETE(name)   \
    case SoftDeleteTable::name: \
        return "UPDATE " #name  \
               " SET deleted_at = ?2, deleted_by = ?3, delete_reason = ?4 WHERE id = ?1 AND deleted_at IS NULL";
        TDM_SOFT_DELETE(suppliers)
        TDM_SOFT_DELETE(vehicles)
        TDM_SOFT_DELETE(customers)
        TDM_SOFT_DELETE(products)
        TDM_SOFT_DELETE(brands)
        TDM_SOFT_DELETE(categories)
#undef TDM_SOFT_DELETE
    }
    return "";
}
}  // namespace

Result<void> soft_delete(db::Db& db, SoftDeleteTable table, std::int64_t id, const std::string& at,
                         std::int64_t user_id, const std::string& reason) {
    TDM_REQUIRES_WRITE_TX(db);
    TRY(db.run(soft_delete_sql(table), id, at, user_id, reason));
    // Zero covers both an unknown id and a row already deleted, whose first deletion details stay
    // untouched.
    if (db.changes() == 0) return AppError::not_found();
    return {};
}

}  // namespace tdm::repo
