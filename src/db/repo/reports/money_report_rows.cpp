/*
 * Each function pairs one fixed statement with read_report_cells, which binds the filter and fills
 * the caller's columns from the result. The order of a SELECT list is therefore a contract with
 * the caller: moving a field here means moving its column there.
 */
#include "db/repo/reports/money_report_rows.h"

#include "db/contracts.h"
#include "db/repo/reports/report_cells.h"

namespace tdm::repo {

Result<std::vector<report_table::Row>> receivable_rows(db::Db& db, const ReportFilter& filter,
                                                       const std::vector<report_table::Column>& columns) {
    TDM_REQUIRES_LOCK(db);
    // A NULL :customer switches that restriction off. Name and id settle equal balances, so the
    // order is repeatable.
    constexpr const char* sql =
        "SELECT name, phone, balance_paisa FROM customers WHERE deleted_at IS NULL AND balance_paisa > 0 "
        "AND (:customer IS NULL OR id = :customer) ORDER BY balance_paisa DESC, name, id";
    return read_report_cells(db, sql, filter, columns);
}

Result<std::vector<report_table::Row>> recovery_rows(db::Db& db, const ReportFilter& filter,
                                                     const std::vector<report_table::Column>& columns) {
    TDM_REQUIRES_LOCK(db);
    // The left joins keep receipts that have no payment type or user, showing an empty text
    // instead. The reference is the linked invoice's number, or the payment's own reference when
    // no number is found. The customer's deletion mark is not tested, so receipts from
    // since-deleted customers stay listed.
    constexpr const char* sql =
        "SELECT cp.business_date, c.name, COALESCE(t.name, ''), "
        "COALESCE((SELECT invoice_no FROM invoices WHERE id = cp.invoice_id), cp.reference), COALESCE(u.name, ''), "
        "cp.amount_paisa FROM customer_payments cp JOIN customers c ON c.id = cp.customer_id "
        "LEFT JOIN payment_types t ON t.id = cp.payment_type_id LEFT JOIN users u ON u.id = cp.created_by "
        "WHERE cp.deleted_at IS NULL AND cp.kind = 'receipt' AND cp.business_date BETWEEN :from AND :to "
        "AND (:customer IS NULL OR cp.customer_id = :customer) AND (:user IS NULL OR cp.created_by = :user) "
        "ORDER BY cp.business_date, cp.id";
    return read_report_cells(db, sql, filter, columns);
}

Result<std::vector<report_table::Row>> expense_category_rows(db::Db& db, const ReportFilter& filter,
                                                             const std::vector<report_table::Column>& columns) {
    TDM_REQUIRES_LOCK(db);
    // Only the dates restrict this statement. Grouping by id keeps categories of the same name on
    // separate rows, and the inner join leaves out an expense whose category has no row.
    constexpr const char* sql = "SELECT ec.name, COUNT(*), SUM(m.amount_paisa) FROM expenses m "
                                "JOIN expense_categories ec ON ec.id = m.category_id "
                                "WHERE m.deleted_at IS NULL AND m.business_date BETWEEN :from AND :to "
                                "GROUP BY ec.id ORDER BY SUM(m.amount_paisa) DESC, ec.name, ec.id";
    return read_report_cells(db, sql, filter, columns);
}

Result<std::vector<report_table::Row>> revenue_category_rows(db::Db& db, const ReportFilter& filter,
                                                             const std::vector<report_table::Column>& columns) {
    TDM_REQUIRES_LOCK(db);
    // Revenues take their names from expense_categories too, so one category can appear in both
    // reports.
    constexpr const char* sql = "SELECT ec.name, COUNT(*), SUM(m.amount_paisa) FROM revenues m "
                                "JOIN expense_categories ec ON ec.id = m.category_id "
                                "WHERE m.deleted_at IS NULL AND m.business_date BETWEEN :from AND :to "
                                "GROUP BY ec.id ORDER BY SUM(m.amount_paisa) DESC, ec.name, ec.id";
    return read_report_cells(db, sql, filter, columns);
}

}  // namespace tdm::repo
