/*
 * Answers an admin from a set built in memory and reads the stored permissions only for other
 * roles.
 */
#include "services/invoice/counter_permissions.h"

#include "db/contracts.h"

namespace tdm::invoice {

namespace {

// The flags are listed by hand, so one added to Permissions but not here keeps its default value
// for an admin.
Permissions owner_permissions() {
    Permissions all;
    for (bool* flag : {&all.canAddInventory, &all.canEditInvoice, &all.canDeleteInvoice, &all.canDeleteSupplier,
                       &all.canSeeAnalytics, &all.canSeeExpenses, &all.canSeeReports, &all.canEditExpense,
                       &all.canDeleteExpense, &all.canDownloadProducts, &all.canDownloadSales,
                       &all.canDownloadPurchases, &all.showDashboardGraphs, &all.showDashboardStats}) {
        *flag = true;
    }
    // With the kind none, the value 0 means no limit, not a limit of zero.
    all.maxDiscountKind = DiscountLimitKind::none;
    all.maxDiscountValue = 0;
    return all;
}

}  // namespace

Result<Permissions> counter_permissions(db::Db& db, const UserPublic& user) {
    TDM_REQUIRES_LOCK(db);
    if (user.role == Role::admin) return owner_permissions();
    return repo::load_permissions(db, user.id);
}

}  // namespace tdm::invoice
