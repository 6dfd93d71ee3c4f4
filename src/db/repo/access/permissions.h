// A user's permission row: fourteen flags and the largest discount the user may give.
//
// The flag index (0..13) is the flag's position in Permissions and the column order of
// user_permissions; the permission guard names a flag by it. An admin's effective permissions are
// every flag with no discount limit whatever the stored row says; applying that rule is the
// caller's business, load_permissions answers the stored row for everyone.
#pragma once

#include <cstdint>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm {

// What maxDiscountValue means: no limit, paisa per invoice, or basis points (1000 = 10%).
enum class DiscountLimitKind { none, amount, percent };
TDM_ENUM(DiscountLimitKind, none, amount, percent)

struct Permissions {
    bool canAddInventory = false;
    bool canEditInvoice = false;
    bool canDeleteInvoice = false;
    bool canDeleteSupplier = false;
    bool canSeeAnalytics = false;
    bool canSeeExpenses = false;
    bool canSeeReports = false;
    bool canEditExpense = false;
    bool canDeleteExpense = false;
    bool canDownloadProducts = false;
    bool canDownloadSales = false;
    bool canDownloadPurchases = false;
    bool showDashboardGraphs = false;
    bool showDashboardStats = false;
    DiscountLimitKind maxDiscountKind = DiscountLimitKind::none;
    std::int64_t maxDiscountValue = 0;
};
TDM_RECORD(Permissions, canAddInventory, canEditInvoice, canDeleteInvoice, canDeleteSupplier, canSeeAnalytics,
           canSeeExpenses, canSeeReports, canEditExpense, canDeleteExpense, canDownloadProducts, canDownloadSales,
           canDownloadPurchases, showDashboardGraphs, showDashboardStats, maxDiscountKind, maxDiscountValue)

inline constexpr int kPermissionFlagCount = 14;

// The flag at `index` (0..13); false for any other index.
bool permission_flag(const Permissions& permissions, int index);

namespace repo {

// Never fails: "amount" and "percent" read as themselves, any other text as none.
DiscountLimitKind discount_kind_from_text(std::string_view text);

// The stored row of `user_id`. NotFound when the user has no row (or no such user exists).
// REQUIRES: connection locked.
Result<Permissions> load_permissions(db::Db& db, std::int64_t user_id);

}  // namespace repo
}  // namespace tdm
