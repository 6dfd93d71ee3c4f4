#include "services/reports/period_summary.h"

#include <string>
#include <string_view>

#include "db/repo/cashbook_totals.h"

namespace tdm::reports {

namespace {

using repo::kInvoiceFilter;
using repo::kProductFilter;
using repo::kReturnFilter;

using repo::sql_concat;

const std::string kInvoiceTotals = sql_concat(
    "SELECT COUNT(*), SUM(total_paisa), SUM(tax_paisa), SUM(paid_paisa), SUM(credit_paisa), "
    "SUM(invoice_discount_paisa), SUM(service_charges_paisa + shipping_paisa), SUM(round_off_paisa), "
    "SUM(coupon_discount_paisa), SUM(loyalty_discount_paisa) FROM invoices i WHERE ",
    kInvoiceFilter);

const std::string kSaleQty = "COALESCE(it.sale_qty_milli, it.qty_milli)";

// `value` summed over the lines that pass the product filter and `condition` (may be empty). A
// FILTER clause rather than a CASE inside the sum: lines that fail it are not summed at all.
std::string product_sum(std::string_view value, std::string_view condition) {
    return sql_concat("SUM(", value, ") FILTER (WHERE ", repo::line_product_filter_sql(), condition, ")");
}

// One pass over the period's lines. The stored invoice line_discount_paisa already holds the
// itemised discounts, so the lines' own discounts are summed here, over every line of the
// invoices whatever their product, and an itemised discount is counted once. The other figures
// apply the product filter as a condition of their own; a line charged at its catalogue price
// adds 0 of itemised discount, so it is skipped; the module tests are IN lists built once per
// run rather than a look-up per line.
const std::string kLineFigures = sql_concat(
    "SELECT SUM(it.line_discount_paisa), ", product_sum("it.line_total_paisa", ""), ", ",
    product_sum(sql_concat(repo::rounded_product_sql(kSaleQty, "it.unit_price_paisa"), " - ",
                           repo::rounded_product_sql(kSaleQty, "it.charged_price_paisa")),
                " AND it.unit_price_paisa <> it.charged_price_paisa"),
    ", ", product_sum(repo::rounded_product_sql("it.qty_milli", "it.cost_paisa"), " AND it.kind = 'product'"), ", ",
    product_sum("it.line_total_paisa", " AND it.product_id IN (SELECT product_id FROM tyre_specs)"), ", ",
    product_sum("it.line_total_paisa", " AND it.product_id IN (SELECT product_id FROM part_numbers)"), ", ",
    product_sum("it.line_total_paisa", " AND it.kind = 'package'"), ", ",
    product_sum("it.line_total_paisa", " AND it.kind = 'service' AND it.product_id IS NULL"), ", ",
    product_sum("it.line_total_paisa",
                " AND it.variant_id IN (SELECT id FROM product_variants WHERE is_default = 0)"),
    " FROM invoice_items it JOIN invoices i ON i.id = it.invoice_id WHERE ", kInvoiceFilter);

const std::string kReturnTotals =
    sql_concat("SELECT COUNT(*), SUM(r.total_paisa), SUM(r.tax_paisa) FROM returns r WHERE ", kReturnFilter);

const std::string kReturnCost =
    sql_concat("SELECT SUM(", repo::rounded_product_sql("ri.qty_milli", "it.cost_paisa"),
           ") FROM return_items ri JOIN returns r ON r.id = ri.return_id "
           "JOIN invoice_items it ON it.id = ri.invoice_item_id WHERE ",
           kReturnFilter, " AND ri.restock = 1 AND it.kind = 'product'");

constexpr const char* kPurchases =
    "SELECT SUM(CASE WHEN po.status IN ('partial', 'received') AND po.deleted_at IS NULL THEN "
    "(SELECT COALESCE(SUM((i.qty_received_milli * i.purchase_price_paisa + 500) / 1000), 0) "
    "FROM purchase_order_items i WHERE i.po_id = po.id) "
    "+ CASE WHEN po.status = 'received' THEN po.other_charges_paisa - po.discount_paisa ELSE 0 END "
    "ELSE 0 END) FROM purchase_orders po WHERE po.deleted_at IS NULL "
    "AND po.received_date BETWEEN :from AND :to AND (:supplier IS NULL OR po.supplier_id = :supplier)";

constexpr const char* kSupplierPayments =
    "SELECT SUM(amount_paisa) FROM supplier_payments WHERE deleted_at IS NULL "
    "AND business_date BETWEEN :from AND :to AND (:supplier IS NULL OR supplier_id = :supplier)";

constexpr const char* kSupplierReturns =
    "SELECT SUM(total_paisa) FROM supplier_returns WHERE business_date BETWEEN :from AND :to "
    "AND (:supplier IS NULL OR supplier_id = :supplier)";

constexpr const char* kExpenses =
    "SELECT SUM(amount_paisa) FROM expenses WHERE deleted_at IS NULL AND business_date BETWEEN :from AND :to";

constexpr const char* kRevenues =
    "SELECT SUM(amount_paisa) FROM revenues WHERE deleted_at IS NULL AND business_date BETWEEN :from AND :to";

constexpr const char* kReceipts =
    "SELECT SUM(amount_paisa) FROM customer_payments WHERE deleted_at IS NULL AND kind = 'receipt' "
    "AND business_date BETWEEN :from AND :to AND (:customer IS NULL OR customer_id = :customer) "
    "AND (:user IS NULL OR created_by = :user)";

constexpr const char* kCommission =
    "SELECT SUM(amount_paisa) FROM staff_commissions WHERE reversed_at IS NULL "
    "AND business_date BETWEEN :from AND :to AND (:staff IS NULL OR staff_id = :staff)";

constexpr const char* kReceivables =
    "SELECT SUM(balance_paisa) FROM customers WHERE deleted_at IS NULL AND balance_paisa > 0 "
    "AND (:customer IS NULL OR id = :customer)";

constexpr const char* kPayables =
    "SELECT SUM(balance_paisa) FROM suppliers WHERE deleted_at IS NULL AND (:supplier IS NULL OR id = :supplier)";

const std::string kStockValue = sql_concat(
    "SELECT SUM(CASE WHEN q > 0 THEN ", repo::rounded_product_sql("q", "cost"),
    " ELSE 0 END) FROM (SELECT v.cost_paisa AS cost, "
    "COALESCE((SELECT SUM(qty_milli) FROM stock_levels s WHERE s.variant_id = v.id), 0) AS q, "
    "p.category_id, p.brand_id, p.preferred_supplier_id FROM product_variants v JOIN products p ON p.id = "
    "v.product_id WHERE p.kind = 'stock' AND p.deleted_at IS NULL AND v.deleted_at IS NULL) p WHERE ",
    kProductFilter);

// The value at `index`, 0 when the row is shorter (no row at all).
std::int64_t at(const std::vector<std::int64_t>& row, std::size_t index) {
    return index < row.size() ? row[index] : 0;
}

Result<void> add_cash_lines(db::Db& db, const repo::ReportFilter& filter, Summary& s) {
    for (const auto& rule : repo::kCashLines) {
        auto total = TRY(repo::cash_line_total(db, rule.kind, filter.dateFrom, filter.dateTo));
        (rule.into_drawer ? s.cashInPaisa : s.cashOutPaisa) += total.amountPaisa;
    }
    return {};
}

}  // namespace

Result<Summary> period_summary(db::Db& db, const repo::ReportFilter& filter) {
    Summary s;
    auto invoice = TRY(repo::query_int_row(db, kInvoiceTotals, filter));
    s.invoices = at(invoice, 0);
    s.salesPaisa = at(invoice, 1);
    s.taxPaisa = at(invoice, 2);
    s.paidPaisa = at(invoice, 3);
    s.creditPaisa = at(invoice, 4);
    s.invoiceDiscountPaisa = at(invoice, 5);
    s.chargesPaisa = at(invoice, 6);
    s.roundOffPaisa = at(invoice, 7);
    s.couponPaisa = at(invoice, 8);
    s.loyaltyPaisa = at(invoice, 9);
    s.otherDiscountPaisa = s.couponPaisa + s.loyaltyPaisa;

    auto lines = TRY(repo::query_int_row(db, kLineFigures, filter));
    s.lineDiscountPaisa = at(lines, 0);
    s.lineSalesPaisa = at(lines, 1);
    s.itemizedDiscountPaisa = at(lines, 2);
    s.cogsPaisa = at(lines, 3);
    s.tyreSalesPaisa = at(lines, 4);
    s.partSalesPaisa = at(lines, 5);
    s.packageSalesPaisa = at(lines, 6);
    s.labourPaisa = at(lines, 7);
    s.variantSalesPaisa = at(lines, 8);

    auto returns = TRY(repo::query_int_row(db, kReturnTotals, filter));
    s.returns = at(returns, 0);
    s.returnsPaisa = at(returns, 1);
    s.returnsTaxPaisa = at(returns, 2);
    s.returnsCostPaisa = TRY(repo::query_int(db, kReturnCost, filter));

    s.purchasesPaisa = TRY(repo::query_int(db, kPurchases, filter));
    s.supplierPaymentsPaisa = TRY(repo::query_int(db, kSupplierPayments, filter));
    s.supplierReturnsPaisa = TRY(repo::query_int(db, kSupplierReturns, filter));
    s.expensesPaisa = TRY(repo::query_int(db, kExpenses, filter));
    s.otherRevenuePaisa = TRY(repo::query_int(db, kRevenues, filter));
    s.receiptsPaisa = TRY(repo::query_int(db, kReceipts, filter));
    s.commissionPaisa = TRY(repo::query_int(db, kCommission, filter));
    s.receivablesPaisa = TRY(repo::query_int(db, kReceivables, filter));
    s.payablesPaisa = TRY(repo::query_int(db, kPayables, filter));
    s.stockValuePaisa = TRY(repo::query_int(db, kStockValue, filter));
    TRY(add_cash_lines(db, filter, s));

    s.discountsPaisa = s.lineDiscountPaisa + s.itemizedDiscountPaisa + s.invoiceDiscountPaisa + s.otherDiscountPaisa;
    s.revenuePaisa = (s.salesPaisa - s.taxPaisa) - (s.returnsPaisa - s.returnsTaxPaisa);
    s.grossProfitPaisa = s.revenuePaisa - (s.cogsPaisa - s.returnsCostPaisa);
    s.netProfitPaisa = s.grossProfitPaisa + s.otherRevenuePaisa - s.expensesPaisa;
    return s;
}

Summary without_cost(Summary summary) {
    summary.cogsPaisa = 0;
    summary.returnsCostPaisa = 0;
    summary.grossProfitPaisa = 0;
    summary.netProfitPaisa = 0;
    summary.stockValuePaisa = 0;
    return summary;
}

}  // namespace tdm::reports
