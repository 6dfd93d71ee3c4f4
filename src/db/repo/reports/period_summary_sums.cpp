#include "db/repo/reports/period_summary_sums.h"

#include <string>
#include <vector>

#include "db/contracts.h"
#include "db/repo/reports/stock_figures.h"

namespace tdm::repo {

namespace {

// A statement's text for a period holding few of the shop's rows (walked by a date index), and
// for one holding most of them, where reading the whole table in storage order costs less than
// a look-up per row. Neither restriction of theirs can use an index.
struct PeriodSql {
    std::string byDate;
    std::string wholeTable;
};

constexpr const char* kInvoiceSums =
    "SELECT COUNT(*), SUM(total_paisa), SUM(tax_paisa), SUM(paid_paisa), SUM(credit_paisa), "
    "SUM(invoice_discount_paisa), SUM(service_charges_paisa + shipping_paisa), SUM(round_off_paisa), "
    "SUM(coupon_discount_paisa), SUM(loyalty_discount_paisa) FROM invoices i";

const PeriodSql kInvoiceTotals{sql_concat(kInvoiceSums, " WHERE ", kInvoiceFilter),
                               sql_concat(kInvoiceSums, " NOT INDEXED WHERE ", kInvoiceFilter)};

// One pass over the period's lines, summed per kind, product and variant in native code (see
// kLineGroupsCall); the groups are then classified with the module lists, read once per run
// rather than looked up per line. The planner walks the bills by date and each bill's lines
// through their index even for a whole year: that costs less than a look-up of the bill per line.
const std::string kLineGroups =
    sql_concat("SELECT ", kLineGroupsCall, " FROM invoice_items it JOIN invoices i ON i.id = it.invoice_id WHERE ",
               kInvoiceFilter);
const std::string kFilteredProducts = sql_concat("SELECT p.id FROM products p WHERE ", kProductFilter);
constexpr const char* kTyreProducts = "SELECT product_id FROM tyre_specs";
constexpr const char* kPartProducts = "SELECT product_id FROM part_numbers";
constexpr const char* kOptionVariants = "SELECT id FROM product_variants WHERE is_default = 0";

const std::string kReturnTotals =
    sql_concat("SELECT COUNT(*), SUM(r.total_paisa), SUM(r.tax_paisa) FROM returns r WHERE ", kReturnFilter);

const std::string kReturnCost = sql_concat("SELECT SUM(", rounded_product_sql("ri.qty_milli", "it.cost_paisa"),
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

// A commission counts on its own date (a credit note's claw-back on the note's), so the period's
// commissions are read by date, not through the period's invoices.
constexpr const char* kCommissionConditions =
    " WHERE reversed_at IS NULL AND business_date BETWEEN :from AND :to AND (:staff IS NULL OR staff_id = :staff)";
const PeriodSql kCommission{sql_concat("SELECT SUM(amount_paisa) FROM staff_commissions", kCommissionConditions),
                            sql_concat("SELECT SUM(amount_paisa) FROM staff_commissions NOT INDEXED",
                                       kCommissionConditions)};

constexpr const char* kReceivables =
    "SELECT SUM(balance_paisa) FROM customers WHERE deleted_at IS NULL AND balance_paisa > 0 "
    "AND (:customer IS NULL OR id = :customer)";

constexpr const char* kPayables =
    "SELECT SUM(balance_paisa) FROM suppliers WHERE deleted_at IS NULL AND (:supplier IS NULL OR id = :supplier)";

// LIMIT -1 keeps the inner set a query of its own, so each variant's stock is looked up once
// rather than for every use of `q`.
const std::string kStockValue =
    sql_concat("SELECT SUM(CASE WHEN q > 0 THEN ", rounded_product_sql("q", "cost"),
               " ELSE 0 END) FROM (SELECT v.cost_paisa AS cost, "
               "COALESCE((SELECT SUM(qty_milli) FROM stock_levels s WHERE s.variant_id = v.id), 0) AS q, "
               "p.category_id, p.brand_id, p.preferred_supplier_id FROM product_variants v JOIN products p ON p.id = "
               "v.product_id WHERE p.kind = 'stock' AND p.deleted_at IS NULL AND v.deleted_at IS NULL LIMIT -1) p "
               "WHERE ",
               kProductFilter);

const std::string& period_sql(const PeriodSql& sql, LineWalk walk) {
    return walk == LineWalk::all_lines ? sql.wholeTable : sql.byDate;
}

// The value at `index`, 0 when the row is shorter (no row at all).
std::int64_t at(const std::vector<std::int64_t>& row, std::size_t index) { return index < row.size() ? row[index] : 0; }

}  // namespace

Result<InvoiceSums> period_invoice_sums(db::Db& db, const ReportFilter& filter, LineWalk walk) {
    TDM_REQUIRES_LOCK(db);
    const auto row = TRY(query_int_row(db, period_sql(kInvoiceTotals, walk), filter));
    InvoiceSums sums;
    sums.invoices = at(row, 0);
    sums.totalPaisa = at(row, 1);
    sums.taxPaisa = at(row, 2);
    sums.paidPaisa = at(row, 3);
    sums.creditPaisa = at(row, 4);
    sums.invoiceDiscountPaisa = at(row, 5);
    sums.chargesPaisa = at(row, 6);
    sums.roundOffPaisa = at(row, 7);
    sums.couponDiscountPaisa = at(row, 8);
    sums.loyaltyDiscountPaisa = at(row, 9);
    return sums;
}

Result<LineGroups> period_line_groups(db::Db& db, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    return query_line_groups(db, kLineGroups, filter);
}

Result<std::unordered_set<std::int64_t>> filtered_product_ids(db::Db& db, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    return query_id_set(db, kFilteredProducts, filter);
}

// These sets take no restriction; the statements go through prepare_report like every other.
Result<std::unordered_set<std::int64_t>> tyre_product_ids(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    return query_id_set(db, kTyreProducts, ReportFilter{});
}

Result<std::unordered_set<std::int64_t>> part_product_ids(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    return query_id_set(db, kPartProducts, ReportFilter{});
}

Result<std::unordered_set<std::int64_t>> option_variant_ids(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    return query_id_set(db, kOptionVariants, ReportFilter{});
}

Result<ReturnSums> period_return_sums(db::Db& db, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    const auto row = TRY(query_int_row(db, kReturnTotals, filter));
    return ReturnSums{at(row, 0), at(row, 1), at(row, 2)};
}

Result<std::int64_t> period_return_cost(db::Db& db, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    return query_int(db, kReturnCost, filter);
}

Result<std::int64_t> period_purchases(db::Db& db, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    return query_int(db, kPurchases, filter);
}

Result<std::int64_t> period_supplier_payments(db::Db& db, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    return query_int(db, kSupplierPayments, filter);
}

Result<std::int64_t> period_supplier_returns(db::Db& db, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    return query_int(db, kSupplierReturns, filter);
}

Result<std::int64_t> period_expenses(db::Db& db, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    return query_int(db, kExpenses, filter);
}

Result<std::int64_t> period_other_revenue(db::Db& db, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    return query_int(db, kRevenues, filter);
}

Result<std::int64_t> period_receipts(db::Db& db, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    return query_int(db, kReceipts, filter);
}

Result<std::int64_t> period_commission(db::Db& db, const ReportFilter& filter, LineWalk walk) {
    TDM_REQUIRES_LOCK(db);
    return query_int(db, period_sql(kCommission, walk), filter);
}

Result<std::int64_t> receivables_now(db::Db& db, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    return query_int(db, kReceivables, filter);
}

Result<std::int64_t> payables_now(db::Db& db, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    return query_int(db, kPayables, filter);
}

// Without a product restriction the value is the stored stock figures' (stock_figures.h), unless
// they no longer keep it.
Result<std::int64_t> stock_value_now(db::Db& db, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    if (!filter.categoryId && !filter.brandId && !filter.supplierId) {
        const auto figures = TRY(stock_figures(db));
        if (figures.valuePaisa) return *figures.valuePaisa;
    }
    return query_int(db, kStockValue, filter);
}

}  // namespace tdm::repo
