#include "services/reports/period_summary.h"

#include <optional>
#include <unordered_set>

#include "db/contracts.h"
#include "db/repo/ledger/cashbook_totals.h"
#include "db/repo/reports/line_walk.h"
#include "db/repo/reports/period_summary_sums.h"
#include "db/repo/reports/sales_line_days.h"
#include "services/reports/report_def.h"

namespace tdm::reports {

namespace {

// The summary's sums fail on an overflow, as SQL's SUM does.
Result<void> add_to(std::int64_t& sum, std::int64_t value) {
    if (!add_checked(sum, value)) return db::sqlite_error(SQLITE_ERROR, "integer overflow");
    return {};
}

// The figures of the lines as stored per day (db/repo/reports/sales_line_days.h); false when the filter restricts
// what they keep no apart (customer, user, staff) or they are not kept exactly.
Result<bool> add_stored_line_figures(db::Db& db, const repo::ReportFilter& filter, Summary& s) {
    if (filter.customerId || filter.userId || filter.staffId) return false;
    const auto stored = TRY(repo::stored_line_figures(db, filter));
    if (!stored) return false;
    s.lineDiscountPaisa = stored->lineDiscountPaisa;
    s.lineSalesPaisa = stored->lineSalesPaisa;
    s.itemizedDiscountPaisa = stored->itemizedDiscountPaisa;
    s.cogsPaisa = stored->costPaisa;
    s.tyreSalesPaisa = stored->tyreSalesPaisa;
    s.partSalesPaisa = stored->partSalesPaisa;
    s.packageSalesPaisa = stored->packageSalesPaisa;
    s.labourPaisa = stored->labourPaisa;
    s.variantSalesPaisa = stored->variantSalesPaisa;
    return true;
}

// The stored invoice line_discount_paisa already holds the itemised discounts, so the lines' own
// discounts are summed here, over every line of the invoices whatever their product, and an
// itemised discount is counted once. The other line figures follow the product filter. Read from
// the stored day sums where they serve, else from the lines.
Result<void> add_line_figures(db::Db& db, const repo::ReportFilter& filter, Summary& s) {
    if (TRY(add_stored_line_figures(db, filter, s))) return {};
    const auto lines = TRY(repo::period_line_groups(db, filter));
    s.lineDiscountPaisa = lines.lineDiscountPaisa;
    if (lines.groups.empty()) return {};
    // A line without a product fails the product filter once any of its restrictions is set.
    const bool product_restricted = filter.categoryId || filter.brandId || filter.supplierId;
    const auto filtered =
        product_restricted ? TRY(repo::filtered_product_ids(db, filter)) : std::unordered_set<std::int64_t>{};
    const auto tyres = TRY(repo::tyre_product_ids(db));
    const auto parts = TRY(repo::part_product_ids(db));
    const auto options = TRY(repo::option_variant_ids(db));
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
    TDM_REQUIRES_LOCK(db);
    // The period's share of all invoices stands for its share of the payments, tips and
    // commissions that go with them.
    const auto walk = TRY(repo::choose_line_walk(db, filter));
    const bool whole_tables = walk == repo::LineWalk::all_lines;
    Summary s;
    const auto invoice = TRY(repo::period_invoice_sums(db, filter, walk));
    s.invoices = invoice.invoices;
    s.salesPaisa = invoice.totalPaisa;
    s.taxPaisa = invoice.taxPaisa;
    s.paidPaisa = invoice.paidPaisa;
    s.creditPaisa = invoice.creditPaisa;
    s.invoiceDiscountPaisa = invoice.invoiceDiscountPaisa;
    s.chargesPaisa = invoice.chargesPaisa;
    s.roundOffPaisa = invoice.roundOffPaisa;
    s.couponPaisa = invoice.couponDiscountPaisa;
    s.loyaltyPaisa = invoice.loyaltyDiscountPaisa;
    s.otherDiscountPaisa = s.couponPaisa + s.loyaltyPaisa;

    TRY(add_line_figures(db, filter, s));

    const auto returns = TRY(repo::period_return_sums(db, filter));
    s.returns = returns.returns;
    s.returnsPaisa = returns.totalPaisa;
    s.returnsTaxPaisa = returns.taxPaisa;
    s.returnsCostPaisa = TRY(repo::period_return_cost(db, filter));

    s.purchasesPaisa = TRY(repo::period_purchases(db, filter));
    s.supplierPaymentsPaisa = TRY(repo::period_supplier_payments(db, filter));
    s.supplierReturnsPaisa = TRY(repo::period_supplier_returns(db, filter));
    s.expensesPaisa = TRY(repo::period_expenses(db, filter));
    s.otherRevenuePaisa = TRY(repo::period_other_revenue(db, filter));
    s.receiptsPaisa = TRY(repo::period_receipts(db, filter));
    s.commissionPaisa = TRY(repo::period_commission(db, filter, walk));
    s.receivablesPaisa = TRY(repo::receivables_now(db, filter));
    s.payablesPaisa = TRY(repo::payables_now(db, filter));
    s.stockValuePaisa = TRY(repo::stock_value_now(db, filter));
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
