// Purchasing and stock reports: goods received, sales by supplier, supplier payments, liabilities, stock value.
#include <string>

#include "db/repo/purchasing/purchases.h"
#include "services/reports/product_sales.h"
#include "services/reports/report_def.h"

namespace tdm::reports {

namespace {

// What each received order owes is the supplier accounts' own expression, so the report and the
// supplier's balance can never disagree.
Result<Table> purchases_rows(db::Db& db, const repo::ReportFilter& filter) {
    static const std::string sql = repo::sql_concat(
        "SELECT po.received_date, po.po_no, COALESCE(s.company_name, ''), po.supplier_invoice_no, po.status, ",
        repo::kPoPayableExpr,
        ", po.paid_paisa FROM purchase_orders po LEFT JOIN suppliers s ON s.id = po.supplier_id "
        "WHERE po.deleted_at IS NULL AND po.received_date BETWEEN :from AND :to "
        "AND (:supplier IS NULL OR po.supplier_id = :supplier) ORDER BY po.received_date, po.id");
    return query_table(db, sql, filter,
                       {plain("date", ColKind::date), plain("po", ColKind::text), plain("supplier", ColKind::text),
                        plain("billNo", ColKind::text), plain("status", ColKind::text),
                        totalled("payable", ColKind::money), totalled("paid", ColKind::money)});
}

// Grouped by the product's preferred supplier, not by whom the goods were bought from; lines
// without a product or supplier share one row.
Result<Table> supplier_sales_rows(db::Db& db, const repo::ReportFilter& filter) {
    static const std::string product_keys = repo::sql_concat(
        "SELECT p.id, s.company_name FROM products p LEFT JOIN suppliers s ON s.id = p.preferred_supplier_id WHERE ",
        repo::kProductFilter);
    return product_keyed_sales_rows(db, filter, product_keys, true, "supplier");
}

// Suppliers are joined without a deletion test: a deleted supplier's payments stay listed.
Result<Table> supplier_payments_rows(db::Db& db, const repo::ReportFilter& filter) {
    constexpr const char* sql =
        "SELECT sp.business_date, s.company_name, COALESCE(po.po_no, ''), t.name, sp.reference, sp.amount_paisa "
        "FROM supplier_payments sp JOIN suppliers s ON s.id = sp.supplier_id "
        "JOIN payment_types t ON t.id = sp.payment_type_id LEFT JOIN purchase_orders po ON po.id = sp.po_id "
        "WHERE sp.deleted_at IS NULL AND sp.business_date BETWEEN :from AND :to "
        "AND (:supplier IS NULL OR sp.supplier_id = :supplier) ORDER BY sp.business_date, sp.id";
    return query_table(db, sql, filter,
                       {plain("date", ColKind::date), plain("supplier", ColKind::text), plain("po", ColKind::text),
                        plain("paymentType", ColKind::text), plain("reference", ColKind::text),
                        totalled("amount", ColKind::money)});
}

// Now, not for the dates: advances (negative balances) come last and reduce the total.
Result<Table> liabilities_rows(db::Db& db, const repo::ReportFilter& filter) {
    constexpr const char* sql =
        "SELECT company_name, phone, balance_paisa FROM suppliers WHERE deleted_at IS NULL AND balance_paisa <> 0 "
        "AND (:supplier IS NULL OR id = :supplier) ORDER BY balance_paisa DESC, company_name, id";
    return query_table(db, sql, filter,
                       {plain("supplier", ColKind::text), plain("phone", ColKind::text),
                        totalled("balance", ColKind::money)});
}

// Now, per top-level category: every live variant of a live stock product (inactive ones too),
// its stock over all warehouses and batches, valued at today's cost and rounded per variant;
// stock at or below zero adds nothing to the value. The inner set is aliased `p` so the product
// filter applies to it unchanged.
Result<Table> stock_value_rows(db::Db& db, const repo::ReportFilter& filter) {
    static const std::string sql = repo::sql_concat(
        "SELECT COALESCE(pc.name, cat.name, '\u2014') AS k, COUNT(*), SUM(p.q), SUM(CASE WHEN p.q > 0 THEN ",
        repo::rounded_product_sql("p.q", "p.cost"),
        " ELSE 0 END) FROM (SELECT v.cost_paisa AS cost, "
        "COALESCE((SELECT SUM(sl.qty_milli) FROM stock_levels sl WHERE sl.variant_id = v.id), 0) AS q, "
        "pr.category_id, pr.brand_id, pr.preferred_supplier_id FROM product_variants v "
        "JOIN products pr ON pr.id = v.product_id "
        "WHERE pr.kind = 'stock' AND pr.deleted_at IS NULL AND v.deleted_at IS NULL) p "
        "LEFT JOIN categories cat ON cat.id = p.category_id LEFT JOIN categories pc ON pc.id = cat.parent_id "
        "WHERE ",
        repo::kProductFilter, " GROUP BY k ORDER BY 4 DESC, k");
    return query_table(db, sql, filter,
                       {plain("category", ColKind::text), totalled("items", ColKind::count),
                        totalled("qty", ColKind::qty), totalled("value", ColKind::money)});
}

}  // namespace

void register_purchasing_stock_reports(ReportRegistry& registry) {
    registry.add(ReportId::purchases, &purchases_rows);
    registry.add(ReportId::supplier_sales, &supplier_sales_rows);
    registry.add(ReportId::supplier_payments, &supplier_payments_rows);
    registry.add(ReportId::liabilities, &liabilities_rows);
    registry.add(ReportId::stock_value, &stock_value_rows);
}

}  // namespace tdm::reports
