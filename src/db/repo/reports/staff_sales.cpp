/*
 * Works out net sales per sales person for a date range, either for one person or for all of them
 * in a single grouped query. Both ways subtract credit notes from invoices, and a credit note
 * reaches its sales person through the invoice it was made against. The two statements must stay
 * in step, or the single figure and the full map would disagree.
 */
#include "db/repo/reports/staff_sales.h"

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

// Each sum has its own COALESCE because SUM over no rows is NULL, and NULL on either side would
// make the whole difference NULL. Sales of 50000 less no returns must give 50000; returns of 8000
// without sales give -8000.
constexpr const char* kAchieved =
    "SELECT COALESCE((SELECT SUM(i.total_paisa) FROM invoices i JOIN invoice_staff st ON st.invoice_id = i.id "
    "AND st.role = 'sales_person' WHERE st.staff_id = ?1 AND i.deleted_at IS NULL AND i.business_date BETWEEN ?2 "
    "AND ?3), 0) - COALESCE((SELECT SUM(r.total_paisa) FROM returns r JOIN invoice_staff st ON st.invoice_id = "
    "r.invoice_id AND st.role = 'sales_person' WHERE st.staff_id = ?1 AND r.deleted_at IS NULL AND r.business_date "
    "BETWEEN ?2 AND ?3), 0)";

// The same sums as kAchieved, grouped by the sales person.
constexpr const char* kAchievedAll =
    "SELECT staff_id, SUM(amount) FROM (SELECT st.staff_id, i.total_paisa AS amount FROM invoices i "
    "JOIN invoice_staff st ON st.invoice_id = i.id AND st.role = 'sales_person' WHERE i.deleted_at IS NULL "
    "AND i.business_date BETWEEN ?1 AND ?2 UNION ALL SELECT st.staff_id, -r.total_paisa FROM returns r "
    "JOIN invoice_staff st ON st.invoice_id = r.invoice_id AND st.role = 'sales_person' WHERE r.deleted_at IS NULL "
    "AND r.business_date BETWEEN ?1 AND ?2) GROUP BY staff_id";

}  // namespace

Result<std::int64_t> staff_sales_achieved(db::Db& db, std::int64_t staff_id, const std::string& from,
                                          const std::string& to) {
    TDM_REQUIRES_LOCK(db);
    auto achieved = TRY(db.query_int(kAchieved, staff_id, from, to));
    return achieved.value_or(0);
}

Result<std::map<std::int64_t, std::int64_t>> staff_sales_achieved_all(db::Db& db, const std::string& from,
                                                                      const std::string& to) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kAchievedAll));
    stmt.bind_all(from, to);
    std::map<std::int64_t, std::int64_t> achieved;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        const auto staff_id = r.integer();
        const auto amount = r.integer();
        TRY(r.done("staff sales achieved"));
        // GROUP BY yields one row per staff_id, so no entry is overwritten. The amount is already
        // net, as returns enter the union negated.
        achieved[staff_id] = amount;
    }
    return achieved;
}

}  // namespace tdm::repo
