/*
 * Decides from the user's role, the stored permission flags and the report's group whether a
 * report may be written to a file.
 */
#include "services/reports/download_right.h"

#include "db/contracts.h"
#include "db/repo/access/permissions.h"
#include "services/reports/catalogue.h"

namespace tdm::reports {

using report_table::ReportId;

Result<void> require_download_right(db::Db& db, const UserPublic& user, ReportId id) {
    TDM_REQUIRES_LOCK(db);
    // Admins pass before the permissions are read, so a failed load cannot stop them.
    if (user.role == Role::admin) return ok();
    auto permissions = TRY(repo::load_permissions(db, user.id));
    bool purchasing = report_group(id) == "purchasing";
    if (!(purchasing ? permissions.canDownloadPurchases : permissions.canDownloadSales)) {
        return AppError::forbidden();
    }
    return ok();
}

}  // namespace tdm::reports
