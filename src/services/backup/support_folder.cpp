#include "services/backup/support_folder.h"

#include <sys/utsname.h>

#include "db/database_file.h"
#include "db/migrations.h"
#include "db/repo/shop_summary.h"
#include "export/fresh_folder.h"
#include "services/app_state.h"
#include "services/audit.h"
#include "services/backup/backup_files.h"
#include "services/business_day.h"
#include "services/modules.h"
#include "util/log.h"
#include "util/text.h"

namespace tdm::backup {

namespace fs = std::filesystem;

namespace {

// Copies every regular file lying directly in the log folder; a missing folder copies nothing.
Result<void> copy_logs(exports::FreshFolder& target) {
    const fs::path logs = log::folder();
    std::error_code ec;
    if (logs.empty() || !fs::is_directory(logs, ec)) return {};
    fs::directory_iterator it(logs, ec);
    if (ec) return AppError::io("cannot read " + logs.string() + ": " + ec.message());
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return AppError::io("cannot read " + logs.string() + ": " + ec.message());
        std::error_code entry_ec;
        if (!it->is_regular_file(entry_ec)) continue;
        TRY(target.copy_in(it->path().filename().string(), it->path()));
    }
    return {};
}

// The members of "info.json" (SortedJson keeps them in byte order of their names).
Result<SortedJson> build_info(AppState& state, Instant now) {
    auto conn = state.lock_db();
    auto integrity = TRY(db::integrity_check(*conn));
    const Platform platform = running_platform();
    SortedJson info;
    info["appVersion"] = state.app_version();
    info["os"] = platform.os;
    info["arch"] = platform.arch;
    info["generatedAt"] = instant_text(now);
    info["schemaVersion"] = TRY(db::read_schema_version(*conn));
    info["invoices"] = TRY(repo::count_all_invoices(*conn));
    info["integrity"] = integrity.value_or("");
    info["industry"] = TRY(modules::load_business_profile(*conn)).industry;
    info["modules"] = SortedJson::array();
    for (Module m : modules::module_list(TRY(modules::enabled_modules(*conn)))) info["modules"].push_back(to_text(m));
    const auto chain = TRY(audit::verify_audit_chain(*conn));
    info["audit"] = {{"checked", chain.checked},
                     {"firstBadId", chain.firstBadId ? SortedJson(*chain.firstBadId) : SortedJson(nullptr)},
                     {"ok", chain.ok}};
    info["backups"] = TRY(list_backup_files(TRY(backups_dir(state.data_dir())))).size();
    return info;
}

}  // namespace

Platform running_platform() {
    utsname name{};
    if (uname(&name) != 0) return {"unknown", "unknown"};
    return {text::ascii_lower(name.sysname), name.machine};
}

Result<fs::path> export_support_folder(AppState& state, const fs::path& folder, Instant now) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return AppError::validation("errors.backupFolder");
    const auto* zone = TRY(shop_time_zone(state));
    // A folder of its own, never one already there: a name the stamp makes guessable could have
    // been set up beforehand as a link into somewhere else. Whatever fails, nothing stays.
    auto target = TRY(exports::FreshFolder::make(folder, "tdm-support-" + backup_stamp(now, zone)));
    TRY(copy_logs(target));
    const SortedJson info = TRY(build_info(state, now));
    TRY(target.write_in("info.json", info.dump(2)));
    TRY(target.finish());
    return target.path();
}

}  // namespace tdm::backup
