// Access guards: every command but a few public ones begins with one of these, after its
// arguments are read and before it locks the connection.
//
// REQUIRES: the caller holds neither the connection lock nor the session lock; each guard takes
// and releases what it needs itself, one lock at a time.
#pragma once

#include "core/instant.h"
#include "core/result.h"
#include "core/session.h"

namespace tdm {
class AppState;
}

namespace tdm::access {

// The fourteen permission flags by index, as stored in user_permissions.
enum class Permission {
    canAddInventory = 0,
    canEditInvoice = 1,
    canDeleteInvoice = 2,
    canDeleteSupplier = 3,
    canSeeAnalytics = 4,
    canSeeExpenses = 5,
    canSeeReports = 6,
    canEditExpense = 7,
    canDeleteExpense = 8,
    canDownloadProducts = 9,
    canDownloadSales = 10,
    canDownloadPurchases = 11,
    showDashboardGraphs = 12,
    showDashboardStats = 13,
};

// NotAuthenticated when nobody is signed in; SessionExpired (and the session closed) when idle
// longer than the shop's idle-lock minutes plus 60 seconds; otherwise moves the last activity
// forward to `now` (never back) and answers the signed-in user. Every guard below starts here.
Result<UserPublic> require_session(AppState& state, Instant now);
Result<UserPublic> require_admin(AppState& state, Instant now);
// Manager or admin.
Result<UserPublic> require_manager(AppState& state, Instant now);
// Admins hold every flag; anybody else needs the flag set in their user_permissions row, read
// afresh (NotFound without a row).
Result<UserPublic> require_permission(AppState& state, Instant now, Permission flag);

}  // namespace tdm::access
