/*
 * Loads a user's permission row into Permissions and picks single flags out of it by index. The
 * query's column list, the kFlags table and the reads in load_permissions follow one order, so a
 * new flag needs the same position in each. SQLite itself judges the stored types, and its verdict
 * travels as the last column of the row.
 */
#include "db/repo/access/permissions.h"

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm {

namespace {

// Read by position: fourteen flags, the discount's kind and value, then one column that is 1 only
// when all sixteen stored values have the expected type. The typeof of a NULL is 'null', so a NULL
// turns it to 0 as well.
constexpr std::string_view kLoad =
    "SELECT can_add_inventory, can_edit_invoice, can_delete_invoice, can_delete_supplier, can_see_analytics, "
    "can_see_expenses, can_see_reports, can_edit_expense, can_delete_expense, can_download_products, "
    "can_download_sales, can_download_purchases, show_dashboard_graphs, show_dashboard_stats, "
    "max_discount_kind, max_discount_value, "
    // A stored value of the wrong type is a database fault, not a flag that reads as unset.
    "typeof(can_add_inventory) = 'integer' AND typeof(can_edit_invoice) = 'integer' AND "
    "typeof(can_delete_invoice) = 'integer' AND typeof(can_delete_supplier) = 'integer' AND "
    "typeof(can_see_analytics) = 'integer' AND typeof(can_see_expenses) = 'integer' AND "
    "typeof(can_see_reports) = 'integer' AND typeof(can_edit_expense) = 'integer' AND "
    "typeof(can_delete_expense) = 'integer' AND typeof(can_download_products) = 'integer' AND "
    "typeof(can_download_sales) = 'integer' AND typeof(can_download_purchases) = 'integer' AND "
    "typeof(show_dashboard_graphs) = 'integer' AND typeof(show_dashboard_stats) = 'integer' AND "
    "typeof(max_discount_kind) = 'text' AND typeof(max_discount_value) = 'integer' "
    "FROM user_permissions WHERE user_id = ?1";

// The flags in index order, so that an index and a column position always agree.
constexpr bool Permissions::*kFlags[kPermissionFlagCount] = {
    &Permissions::canAddInventory,     &Permissions::canEditInvoice,     &Permissions::canDeleteInvoice,
    &Permissions::canDeleteSupplier,   &Permissions::canSeeAnalytics,    &Permissions::canSeeExpenses,
    &Permissions::canSeeReports,       &Permissions::canEditExpense,     &Permissions::canDeleteExpense,
    &Permissions::canDownloadProducts, &Permissions::canDownloadSales,   &Permissions::canDownloadPurchases,
    &Permissions::showDashboardGraphs, &Permissions::showDashboardStats,
};

}  // namespace

bool permission_flag(const Permissions& permissions, int index) {
    // kFlags has entries for 0..13 only, so the range is checked before the lookup: index 3 picks
    // canDeleteSupplier, while 14 answers false.
    if (index < 0 || index >= kPermissionFlagCount) return false;
    return permissions.*kFlags[index];
}

namespace repo {

DiscountLimitKind discount_kind_from_text(std::string_view text) {
    if (text == "amount") return DiscountLimitKind::amount;
    if (text == "percent") return DiscountLimitKind::percent;
    return DiscountLimitKind::none;
}

Result<Permissions> load_permissions(db::Db& db, std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    auto row = TRY(db.prepare(kLoad));
    row.bind_all(user_id);
    // A missing row is an error, so that it is not mistaken for a stored row with every flag off.
    if (!TRY(row.step())) return AppError::not_found();
    db::RowReader r(row);
    Permissions p;
    // Each read takes the next column, so this loop and the three reads after it must keep the
    // order of kLoad.
    for (int i = 0; i < kPermissionFlagCount; ++i) p.*kFlags[i] = r.flag();
    p.maxDiscountKind = discount_kind_from_text(r.text());
    p.maxDiscountValue = r.integer();
    const bool types_match = r.flag();
    // Checked before the reader's verdict: a NULL is a value of the wrong type too.
    if (!types_match) {
        return AppError::database("user_permissions of user " + std::to_string(user_id) +
                                  " holds a value of the wrong type");
    }
    TRY(r.done("user_permissions"));
    return p;
}

}  // namespace repo
}  // namespace tdm
