/*
 * Each function pairs one SELECT with read_report_cells, which binds the filter and turns every
 * result row into a report row. The nth selected expression lands in the nth column the caller
 * passed, so a select list and its column list must change together. The two listings of orders
 * and payments are bounded by the filter's dates. The balances and the stock value name neither
 * :from nor :to, so a period in the filter has no effect on them.
 */
#include "db/repo/reports/purchasing_report_rows.h"

#include <string>

#include "db/contracts.h"
#include "db/repo/purchasing/purchases.h"
#include "db/repo/reports/report_cells.h"

namespace tdm::repo {

// BETWEEN takes in both end dates, and an order with no received date fails it and stays out. The
// LEFT JOIN keeps an order that has no supplier row, with an empty name.
Result<std::vector<report_table::Row>> goods_received_rows(db::Db& db, const ReportFilter& filter,
                                                           const std::vector<report_table::Column>& columns) {
    TDM_REQUIRES_LOCK(db);
    static const std::string sql =
        sql_concat("SELECT po.received_date, po.po_no, COALESCE(s.company_name, ''), po.supplier_invoice_no, "
                   "po.status, ",
                   kPoPayableExpr,
                   ", po.paid_paisa FROM purchase_orders po LEFT JOIN suppliers s ON s.id = po.supplier_id "
                   "WHERE po.deleted_at IS NULL AND po.received_date BETWEEN :from AND :to "
                   "AND (:supplier IS NULL OR po.supplier_id = :supplier) ORDER BY po.received_date, po.id");
    return read_report_cells(db, sql, filter, columns);
}

Result<std::vector<report_table::Row>> supplier_payment_rows(db::Db& db, const ReportFilter& filter,
                                                             const std::vector<report_table::Column>& columns) {
    TDM_REQUIRES_LOCK(db);
    // Only the purchase order is optional: a payment tied to none shows an empty number, while the
    // inner joins need a supplier and a payment type to exist.
    constexpr const char* sql =
        "SELECT sp.business_date, s.company_name, COALESCE(po.po_no, ''), t.name, sp.reference, sp.amount_paisa "
        "FROM supplier_payments sp JOIN suppliers s ON s.id = sp.supplier_id "
        "JOIN payment_types t ON t.id = sp.payment_type_id LEFT JOIN purchase_orders po ON po.id = sp.po_id "
        "WHERE sp.deleted_at IS NULL AND sp.business_date BETWEEN :from AND :to "
        "AND (:supplier IS NULL OR sp.supplier_id = :supplier) ORDER BY sp.business_date, sp.id";
    return read_report_cells(db, sql, filter, columns);
}

Result<std::vector<report_table::Row>> supplier_balance_rows(db::Db& db, const ReportFilter& filter,
                                                             const std::vector<report_table::Column>& columns) {
    TDM_REQUIRES_LOCK(db);
    // Name and id break ties between equal balances, so the order is stable from run to run.
    constexpr const char* sql =
        "SELECT company_name, phone, balance_paisa FROM suppliers WHERE deleted_at IS NULL AND balance_paisa <> 0 "
        "AND (:supplier IS NULL OR id = :supplier) ORDER BY balance_paisa DESC, company_name, id";
    return read_report_cells(db, sql, filter, columns);
}

// The inner set is aliased `p` so the product filter applies to it unchanged. Its LIMIT -1 (no
// limit) keeps SQLite from folding it into the grouping, which would look up a variant's stock
// again for every use of `q`: five look-ups a variant, 3.6 s against 1.5 s for a million.
Result<std::vector<report_table::Row>> stock_value_rows(db::Db& db, const ReportFilter& filter,
                                                        const std::vector<report_table::Column>& columns) {
    TDM_REQUIRES_LOCK(db);
    // A category reports under its parent's name, or its own when it has no parent; products
    // without a category share the dash row. Grouping is by that name, so categories of the same
    // name merge. The quantity sums negative stock too, but the value does not: variants at 5000
    // and -2000 with cost 100 give quantity 3000 and value 500.
    static const std::string sql =
        sql_concat("SELECT COALESCE(pc.name, cat.name, '\u2014') AS k, COUNT(*), SUM(p.q), SUM(CASE WHEN p.q > 0 THEN ",
                   rounded_product_sql("p.q", "p.cost"),
                   " ELSE 0 END) FROM (SELECT v.cost_paisa AS cost, "
                   "COALESCE((SELECT SUM(sl.qty_milli) FROM stock_levels sl WHERE sl.variant_id = v.id), 0) AS q, "
                   "pr.category_id, pr.brand_id, pr.preferred_supplier_id FROM product_variants v "
                   "JOIN products pr ON pr.id = v.product_id "
                   "WHERE pr.kind = 'stock' AND pr.deleted_at IS NULL AND v.deleted_at IS NULL LIMIT -1) p "
                   "LEFT JOIN categories cat ON cat.id = p.category_id LEFT JOIN categories pc ON pc.id = "
                   "cat.parent_id "
                   "WHERE ",
                   kProductFilter, " GROUP BY k ORDER BY 4 DESC, k");
    return read_report_cells(db, sql, filter, columns);
}

}  // namespace tdm::repo
