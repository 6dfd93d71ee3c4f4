// The SQL side every report and the period summary share: the report filter, its three fixed
// condition texts, binding it to a statement's named parameters, the rounded milli-quantity
// product, invoice lines summed per group in one native pass, and one-row integer queries.
//
// Invariants:
//  1. Report SQL texts are constant: a restriction that is not set is bound as NULL and every
//     condition reads "(:customer IS NULL OR i.customer_id = :customer)", so one prepared text
//     serves every combination of restrictions.
//  2. Money times a milli-unit quantity is rounded per row in integers, half away from zero,
//     through the SQL function round_milli (128-bit intermediate); never through floating point.
//     round_milli (like the aggregate line_groups) exists only on a connection that went through
//     prepare_report, so every report statement is prepared there.
// REQUIRES: connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// A period of business dates ("YYYY-MM-DD", both included) and six optional restrictions. The
// dates are bound as received; the report access check validates them.
struct ReportFilter {
    std::string dateFrom;
    std::string dateTo;
    std::optional<std::int64_t> customerId;
    std::optional<std::int64_t> userId;
    std::optional<std::int64_t> staffId;
    std::optional<std::int64_t> categoryId;
    std::optional<std::int64_t> brandId;
    std::optional<std::int64_t> supplierId;

    bool operator==(const ReportFilter&) const = default;
};
TDM_DOCS(ReportFilter, "The period and restrictions of a report or summary.",
         {"dateFrom", "First business date, \"YYYY-MM-DD\", inclusive."},
         {"dateTo", "Last business date, \"YYYY-MM-DD\", inclusive."},
         {"staffId", "Invoices on which this staff member worked (either role), their credit notes, commissions."},
         {"categoryId", "Products of this category or of its direct sub-categories."},
         {"supplierId", "Products whose preferred supplier this is; this supplier's purchases, payments, balance."})
TDM_RECORD(ReportFilter, dateFrom, dateTo, customerId, userId, staffId, categoryId, brandId, supplierId)

// A business date and one integer of it (a sum or a count of that day).
struct DayValue {
    std::string date;
    std::int64_t value = 0;
};

// Live invoices `i` of the period, with the customer, user (creator) and staff restrictions.
inline constexpr std::string_view kInvoiceFilter =
    "i.deleted_at IS NULL AND i.business_date BETWEEN :from AND :to"
    " AND (:customer IS NULL OR i.customer_id = :customer)"
    " AND (:user IS NULL OR i.created_by = :user)"
    " AND (:staff IS NULL OR EXISTS (SELECT 1 FROM invoice_staff st WHERE st.invoice_id = i.id"
    " AND st.staff_id = :staff))";

// Live credit notes `r` of the period; the staff restriction looks at the returned invoice.
inline constexpr std::string_view kReturnFilter =
    "r.deleted_at IS NULL AND r.business_date BETWEEN :from AND :to"
    " AND (:customer IS NULL OR r.customer_id = :customer)"
    " AND (:user IS NULL OR r.created_by = :user)"
    " AND (:staff IS NULL OR EXISTS (SELECT 1 FROM invoice_staff st WHERE st.invoice_id = r.invoice_id"
    " AND st.staff_id = :staff))";

// A product (or product-like row) `p` with category_id, brand_id and preferred_supplier_id. A row
// without a product (p all NULL) fails it as soon as one of the three restrictions is set.
inline constexpr std::string_view kProductFilter =
    "(:category IS NULL OR p.category_id = :category"
    " OR p.category_id IN (SELECT id FROM categories WHERE parent_id = :category))"
    " AND (:brand IS NULL OR p.brand_id = :brand)"
    " AND (:supplier IS NULL OR p.preferred_supplier_id = :supplier)";

// The parts written one after the other: report SQL is assembled from the constant texts above.
template <typename... Parts>
std::string sql_concat(const Parts&... parts) {
    std::string text;
    (text += ... += parts);
    return text;
}

// "round_milli((a), (b))": a milli-unit quantity times a per-unit amount, divided by 1000 and
// rounded half away from zero, exactly, as an integer (NULL when either operand is NULL).
std::string rounded_product_sql(std::string_view qty_milli, std::string_view per_unit);

// The cost of one invoice line `it` at the unit cost stored on it when sold; stock-product lines
// only, every other kind costs 0.
std::string line_cost_sql();

// The product filter for an invoice line `it` without joining its product: true for every line
// when no product restriction is set (a constant SQLite tests once per run), else the line's
// product must be one kProductFilter lets through, so a line without a product fails, as there.
std::string line_product_filter_sql();

// The milli-unit product of round_milli, in native code.
std::int64_t round_milli(std::int64_t qty_milli, std::int64_t per_unit);

// Invoice lines of one kind, product and variant (either may be NULL), summed.
struct LineGroup {
    std::string kind;
    std::optional<std::int64_t> productId;
    std::optional<std::int64_t> variantId;
    std::int64_t lineTotalPaisa = 0;
    // Σ round(sale qty × unit price) - round(sale qty × charged price) over the lines whose two
    // prices differ (the sale quantity is the stock quantity when none is stored).
    std::int64_t itemizedDiscountPaisa = 0;
    // Σ round(qty × unit cost when sold) over the product lines, as line_cost_sql.
    std::int64_t costPaisa = 0;
};
struct LineGroups {
    std::int64_t lineDiscountPaisa = 0;  // Σ the lines' own discounts
    std::vector<LineGroup> groups;       // in no set order
};

// The call of the SQL aggregate line_groups over invoice lines `it`. It adds each line into its
// group in native code: one call per line costs a fraction of a dozen SQL sums with a filter and
// an IN look-up each, and the groups (a few per product sold) are classified afterwards.
inline constexpr std::string_view kLineGroupsCall =
    "line_groups(it.kind, it.product_id, it.variant_id, it.qty_milli, it.sale_qty_milli, it.unit_price_paisa,"
    " it.charged_price_paisa, it.cost_paisa, it.line_discount_paisa, it.line_total_paisa)";

// Runs `sql`, a report statement selecting kLineGroupsCall alone over the lines it joins and
// filters, and answers their groups. A sum past 64 bits fails the query, as SQL's SUM does.
Result<LineGroups> query_line_groups(db::Db& db, std::string_view sql, const ReportFilter& filter);

// The first column of every row of `sql`, a report statement answering integer ids.
Result<std::unordered_set<std::int64_t>> query_id_set(db::Db& db, std::string_view sql, const ReportFilter& filter);

// Prepares a report statement (registering round_milli on the connection the first time) and
// binds the filter's values to those of :from, :to, :customer, :user, :staff, :category, :brand
// and :supplier the text names; names it does not use are skipped.
Result<db::Stmt> prepare_report(db::Db& db, std::string_view sql, const ReportFilter& filter);
// The same, for a statement that reads a report's first rows: `limit` is bound to its :limit.
Result<db::Stmt> prepare_report(db::Db& db, std::string_view sql, const ReportFilter& filter, std::int64_t limit);
// The same, for a statement that reads one product's row: `product` is bound to its :product.
Result<db::Stmt> prepare_product_report(db::Db& db, std::string_view sql, const ReportFilter& filter,
                                        std::int64_t product);

// Every column of the last row as an integer (NULL reads 0); empty when there is no row.
Result<std::vector<std::int64_t>> query_int_row(db::Db& db, std::string_view sql, const ReportFilter& filter);
// The first value of query_int_row, 0 when there is no row.
Result<std::int64_t> query_int(db::Db& db, std::string_view sql, const ReportFilter& filter);

}  // namespace tdm::repo
