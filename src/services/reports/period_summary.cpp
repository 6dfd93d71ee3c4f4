#include "services/reports/period_summary.h"

#include <optional>
#include <string>
#include <unordered_set>

#include "db/repo/ledger/cashbook_totals.h"
#include "services/reports/line_walk.h"
#include "services/reports/report_def.h"

namespace tdm::reports {

namespace {

using repo::kInvoiceFilter;
using repo::kProductFilter;
using repo::kReturnFilter;

using repo::sql_concat;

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
// repo::kLineGroupsCall); the groups are then classified with the module lists, read once per run
// rather than looked up per line. The planner walks the bills by date and each bill's lines
// through their index even for a whole year: that costs less than a look-up of the bill per line.
const std::string kLineGroups = sql_concat("SELECT ", repo::kLineGroupsCall,
                                           " FROM invoice_items it JOIN invoices i ON i.id = it.invoice_id WHERE ",
                                           kInvoiceFilter);
const std::string kFilteredProducts = sql_concat("SELECT p.id FROM products p WHERE ", kProductFilter);
constexpr const char* kTyreProducts = "SELECT product_id FROM tyre_specs";
constexpr const char* kPartProducts = "SELECT product_id FROM part_numbers";
constexpr const char* kOptionVariants = "SELECT id FROM product_variants WHERE is_default = 0";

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

const std::string& period_sql(const PeriodSql& sql, bool whole_tables) {
    return whole_tables ? sql.wholeTable : sql.byDate;
}

// The summary's sums fail on an overflow, as SQL's SUM does.
Result<void> add_to(std::int64_t& sum, std::int64_t value) {
    if (!add_checked(sum, value)) return db::sqlite_error(SQLITE_ERROR, "integer overflow");
    return {};
}

// The stored invoice line_discount_paisa already holds the itemised discounts, so the lines' own
// discounts are summed here, over every line of the invoices whatever their product, and an
// itemised discount is counted once. The other line figures follow the product filter.
Result<void> add_line_figures(db::Db& db, const repo::ReportFilter& filter, Summary& s) {
    const auto lines = TRY(repo::query_line_groups(db, kLineGroups, filter));
    s.lineDiscountPaisa = lines.lineDiscountPaisa;
    if (lines.groups.empty()) return {};
    // A line without a product fails the product filter once any of its restrictions is set.
    const bool product_restricted = filter.categoryId || filter.brandId || filter.supplierId;
    const auto filtered = product_restricted ? TRY(repo::query_id_set(db, kFilteredProducts, filter))
                                             : std::unordered_set<std::int64_t>{};
    const auto tyres = TRY(repo::query_id_set(db, kTyreProducts, filter));
    const auto parts = TRY(repo::query_id_set(db, kPartProducts, filter));
    const auto options = TRY(repo::query_id_set(db, kOptionVariants, filter));
    const auto in = [](const std::unordered_set<std::int64_t>& ids, const std::optional<std::int64_t>& id) {
        return id && ids.contains(*id);
    };
    for (const auto& group : lines.groups) {
        if (product_restricted && !in(filtered, group.productId)) continue;
        const auto total = group.lineTotalPaisa;
        TRY(add_to(s.lineSalesPaisa, total));
        TRY(add_to(s.itemizedDiscountPaisa, group.itemizedDiscountPaisa));
        TRY(add_to(s.cogsPaisa, group.costPaisa));
        if (in(tyres, group.productId)) TRY(add_to(s.tyreSalesPaisa, total));
        if (in(parts, group.productId)) TRY(add_to(s.partSalesPaisa, total));
        if (group.kind == "package") TRY(add_to(s.packageSalesPaisa, total));
        if (group.kind == "service" && !group.productId) TRY(add_to(s.labourPaisa, total));
        if (in(options, group.variantId)) TRY(add_to(s.variantSalesPaisa, total));
    }
    return {};
}

Result<void> add_cash_lines(db::Db& db, const repo::ReportFilter& filter, bool whole_tables, Summary& s) {
    const auto totals = TRY(repo::cash_line_totals(db, filter.dateFrom, filter.dateTo, whole_tables));
    for (std::size_t n = 0; n < totals.size(); ++n) {
        (repo::kCashLines[n].into_drawer ? s.cashInPaisa : s.cashOutPaisa) += totals[n].amountPaisa;
    }
    return {};
}

}  // namespace

Result<Summary> period_summary(db::Db& db, const repo::ReportFilter& filter) {
    // The period's share of all invoices stands for its share of the payments, tips and
    // commissions that go with them.
    const bool whole_tables = TRY(choose_line_walk(db, filter)) == LineWalk::all_lines;
    Summary s;
    auto invoice = TRY(repo::query_int_row(db, period_sql(kInvoiceTotals, whole_tables), filter));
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

    TRY(add_line_figures(db, filter, s));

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
    s.commissionPaisa = TRY(repo::query_int(db, period_sql(kCommission, whole_tables), filter));
    s.receivablesPaisa = TRY(repo::query_int(db, kReceivables, filter));
    s.payablesPaisa = TRY(repo::query_int(db, kPayables, filter));
    s.stockValuePaisa = TRY(repo::query_int(db, kStockValue, filter));
    TRY(add_cash_lines(db, filter, whole_tables, s));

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
