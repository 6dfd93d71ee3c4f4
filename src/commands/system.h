// System commands: app_status, dismiss_restore_notice, confirm_clock, about, check_integrity.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/result.h"
#include "core/session.h"
#include "db/repo/access/permissions.h"
#include "db/repo/settings.h"
#include "services/access/clock_guard.h"
#include "services/app_state.h"
#include "services/audit.h"
#include "services/backup/staged_restore.h"
#include "services/industries/industries.h"
#include "services/modules.h"

namespace tdm::commands::system_commands {

// What the front end loads first: it chooses between the setup wizard, the sign-in screen and
// the main screens, and carries what those screens need from the start.
struct AppStatus {
    bool setupComplete = false;
    std::string shopName;
    std::string branchName;
    // Industry profile id (e.g. "oil_change"); empty before setup.
    std::string industry;
    std::optional<industries::PosLayout> layout;
    std::optional<industries::StartScreen> startScreen;
    // Modules switched on.
    std::vector<Module> modules;
    // The industry's product and customer field sets (module fields follow the modules).
    std::vector<std::string> productFields;
    std::vector<std::string> customerFields;
    std::int64_t idleLockMinutes = 15;
    std::vector<UserPublic> users;
    access::ClockStatus clock;
    std::optional<UserPublic> session;
    // The signed-in user's permissions (admins: everything).
    std::optional<Permissions> permissions;
    // Text size for the signed-in user, in percent.
    std::int64_t fontScalePct = 100;
    std::string appVersion;
    // Currency, number and date formats, time zone and tax / ID words.
    repo::RegionalSettings region;
    // A restore the last start could not apply, until dismiss_restore_notice.
    std::optional<backup::RestoreSetAside> restoreSetAside;
};
TDM_RECORD(AppStatus, setupComplete, shopName, branchName, industry, layout, startScreen, modules, productFields,
           customerFields, idleLockMinutes, users, clock, session, permissions, fontScalePct, appVersion, region,
           restoreSetAside)

struct AboutInfo {
    std::string appVersion;
    std::int64_t schemaVersion = 0;
    std::string dataDir;
    std::int64_t dbSizeBytes = 0;
    std::int64_t invoices = 0;
    std::int64_t customers = 0;
    std::int64_t products = 0;
    std::optional<std::string> firstDate;
    std::optional<std::string> lastDate;
};
TDM_RECORD(AboutInfo, appVersion, schemaVersion, dataDir, dbSizeBytes, invoices, customers, products, firstDate,
           lastDate)

struct IntegrityReport {
    bool databaseOk = false;
    std::string databaseMessage;
    tdm::audit::ChainReport audit;
    std::vector<std::string> keptCopies;
};
TDM_DOCS(IntegrityReport, "",
         {"keptCopies", "Kept tables that did not match a recount of their rows; the check rebuilt them."})
TDM_RECORD(IntegrityReport, databaseOk, databaseMessage, audit, keptCopies)

// No guard: answers before anyone signs in. Ends an idled session and counts as activity for a
// live one, like a guard.
Result<AppStatus> app_status(AppState& state);
// No guard: the sign-in screen shows the notice. Once told, app_status no longer answers it.
Result<wire::Unit> dismiss_restore_notice(AppState& state);
// An admin's own PIN or password instead of a session; failed attempts count toward the lockout
// and stay counted even though the call is refused.
Result<access::ClockStatus> confirm_clock(AppState& state, std::int64_t adminUserId, std::string secret);
Result<AboutInfo> about(AppState& state);
// Also mends the kept tables that no longer agree with their rows (services/kept_copies.h), where
// the pages are sound, and names them in the report.
Result<IntegrityReport> check_integrity(AppState& state, const Caller& caller);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::system_commands
