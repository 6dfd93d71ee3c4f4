// The right to write a report to a file, apart from the right to see it.
#pragma once

#include "core/report_table.h"
#include "core/result.h"
#include "core/session.h"
#include "db/connection.h"

namespace tdm::reports {

// Admins may write every report; anybody else needs the purchases download flag for a report of
// the purchasing group and the sales download flag for any other (Forbidden otherwise).
// REQUIRES: connection locked.
Result<void> require_download_right(db::Db& db, const UserPublic& user, report_table::ReportId id);

}  // namespace tdm::reports
