// Purchasing and stock reports: goods received, sales by supplier, supplier payments, liabilities, stock value.
#include <string>

#include "db/repo/reports/purchasing_report_rows.h"
#include "services/reports/product_sales.h"
#include "services/reports/report_def.h"

namespace tdm::reports {

using report_table::ColKind;
using report_table::ReportId;

namespace {

// What each received order owes is the supplier accounts' own expression, so the report and the
// supplier's balance can never disagree.
Result<Table> purchases_rows(db::Db& db, const repo::ReportFilter& filter) {
    return read_table(db, filter, &repo::goods_received_rows,
                      {plain("date", ColKind::date), plain("po", ColKind::text), plain("supplier", ColKind::text),
                       plain("billNo", ColKind::text), plain("status", ColKind::text),
                       totalled("payable", ColKind::money), totalled("paid", ColKind::money)});
}

// Grouped by the product's preferred supplier, not by whom the goods were bought from; lines
// without a product or supplier share one row.
Result<Table> supplier_sales_rows(db::Db& db, const repo::ReportFilter& filter) {
    return product_keyed_sales_rows(db, filter, repo::ProductKey::preferred_supplier, true, "supplier");
}

// Suppliers are joined without a deletion test: a deleted supplier's payments stay listed.
Result<Table> supplier_payments_rows(db::Db& db, const repo::ReportFilter& filter) {
    return read_table(db, filter, &repo::supplier_payment_rows,
                      {plain("date", ColKind::date), plain("supplier", ColKind::text), plain("po", ColKind::text),
                       plain("paymentType", ColKind::text), plain("reference", ColKind::text),
                       totalled("amount", ColKind::money)});
}

// Now, not for the dates: advances (negative balances) come last and reduce the total.
Result<Table> liabilities_rows(db::Db& db, const repo::ReportFilter& filter) {
    return read_table(db, filter, &repo::supplier_balance_rows,
                      {plain("supplier", ColKind::text), plain("phone", ColKind::text),
                       totalled("balance", ColKind::money)});
}

// Now, per top-level category: every live variant of a live stock product (inactive ones too),
// its stock over all warehouses and batches, valued at today's cost and rounded per variant;
// stock at or below zero adds nothing to the value.
Result<Table> stock_value_rows(db::Db& db, const repo::ReportFilter& filter) {
    return read_table(db, filter, &repo::stock_value_rows,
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
