/*
 * Computes a staff member's net sales in a date range with one query.
 */
#include "db/repo/staff_sales.h"

namespace tdm::repo {

namespace {

// Returns count on their own date, not the invoice's: a 50000 sale in April with 20000 returned in
// May gives April 50000 and May -20000. Both range ends are included.
constexpr const char* kAchieved =
    "SELECT COALESCE((SELECT SUM(i.total_paisa) FROM invoices i JOIN invoice_staff st ON st.invoice_id = i.id "
    "AND st.role = 'sales_person' WHERE st.staff_id = ?1 AND i.deleted_at IS NULL AND i.business_date BETWEEN ?2 "
    "AND ?3), 0) - COALESCE((SELECT SUM(r.total_paisa) FROM returns r JOIN invoice_staff st ON st.invoice_id = "
    "r.invoice_id AND st.role = 'sales_person' WHERE st.staff_id = ?1 AND r.deleted_at IS NULL AND r.business_date "
    "BETWEEN ?2 AND ?3), 0)";

}  // namespace

Result<std::int64_t> staff_sales_achieved(db::Db& db, std::int64_t staff_id, const std::string& from,
                                          const std::string& to) {
    auto achieved = TRY(db.query_int(kAchieved, staff_id, from, to));
    return achieved.value_or(0);
}

}  // namespace tdm::repo
