// System commands: app_status, dismiss_restore_notice, confirm_clock, about, check_integrity.
#include "commands/system.h"

#include <unicode/ustring.h>

#include <mutex>

#include "commands/command.h"
#include "commands/stale_families.h"
#include "db/check/stored_values.h"
#include "db/database_file.h"
#include "db/migrations.h"
#include "db/repo/access/users.h"
#include "db/repo/shop_summary.h"
#include "services/access/auth.h"
#include "services/access/secrets.h"
#include "services/access/session_permissions.h"
#include "services/industries/counter_layout.h"
#include "services/kept_copies.h"
#include "util/log.h"

namespace tdm::commands::system_commands {

namespace {

constexpr const char* kTarget = "tdm_lib::commands::system";

// The path's bytes as UTF-8 text; bytes that are not valid UTF-8 show as U+FFFD.
std::string path_text(const std::filesystem::path& path) {
    const std::string& bytes = path.native();
    UErrorCode status = U_ZERO_ERROR;
    int32_t units = 0;
    u_strFromUTF8WithSub(nullptr, 0, &units, bytes.data(), static_cast<int32_t>(bytes.size()), 0xFFFD, nullptr,
                         &status);
    std::u16string wide(static_cast<std::size_t>(units), u'\0');
    status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(wide.data(), units, nullptr, bytes.data(), static_cast<int32_t>(bytes.size()), 0xFFFD, nullptr,
                         &status);
    int32_t length = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(nullptr, 0, &length, wide.data(), units, &status);
    std::string out(static_cast<std::size_t>(length), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), length, nullptr, wide.data(), units, &status);
    return out;
}

}  // namespace

Result<AppStatus> app_status(AppState& state) {
    static std::once_flag started;
    std::call_once(started, [] { log::info(kTarget, "user interface started"); });
    Instant now = state.now();
    // Like a guard, this ends an idled session; a missing or ended session is no error here.
    std::optional<UserPublic> user;
    if (auto signed_in = tdm::access::require_session(state, now)) user = *signed_in;

    auto conn = state.lock_db();
    auto reads = TRY(db::ReadTx::begin(*conn));  // a dozen reads, the file's locks taken once
    AppStatus status;
    auto business = TRY(modules::load_business_profile(*conn));
    status.industry = business.industry;
    const industries::IndustryProfile* profile = nullptr;
    if (auto found = industries::find_industry(business.industry)) profile = *found;
    status.setupComplete = TRY(repo::read_setting_flag(*conn, "setup_complete"));
    status.shopName = TRY(repo::read_setting_text(*conn, "shop_name"));
    status.branchName = TRY(repo::load_shop_profile(*conn)).branchName;
    auto on = TRY(modules::enabled_modules(*conn));
    if (profile) {
        status.layout = industries::counter_layout(on, *profile);
        status.startScreen = profile->start_screen;
        status.productFields = profile->product_fields;
        status.customerFields = profile->customer_fields;
    }
    status.modules = modules::module_list(on);
    status.idleLockMinutes = TRY(repo::read_setting_int(*conn, "idle_lock_minutes"));
    status.users = TRY(repo::sign_in_users(*conn));
    status.clock = TRY(access::check_clock(*conn, now));
    status.session = user;
    if (user) status.fontScalePct = TRY(repo::font_scale_of(*conn, user->id));
    status.permissions = TRY(access::session_permissions(*conn, user));
    status.appVersion = state.app_version();
    status.region = TRY(repo::load_regional_settings(*conn));
    status.restoreSetAside = backup::restore_set_aside(state.data_dir());
    return status;
}

Result<wire::Unit> dismiss_restore_notice(AppState& state) {
    TRY(backup::acknowledge_restore_set_aside(state.data_dir()));
    return wire::Unit{};
}

Result<access::ClockStatus> confirm_clock(AppState& state, std::int64_t adminUserId, std::string secret) {
    Instant now = state.now();
    auto conn = state.lock_db();
    auto tx = TRY(db::WriteTx::begin(*conn));
    auto checked = access::verify_secret_with_lockout(*conn, adminUserId, secret, now);
    if (!checked) {
        // A refused secret is committed first, so the counted attempt, any lock and the
        // "login_failed" entry stay; a database fault rolls back.
        if (access::is_refusal(checked.error())) TRY(tx.commit());
        return checked.error();
    }
    if (checked->role != Role::admin) {
        TRY(tx.commit());  // keeps the cleared counter and the sign-in time
        return AppError::forbidden();
    }
    auto after = TRY(access::confirm_clock_mark(*conn, adminUserId, now));
    TRY(tx.commit());
    return after;
}

Result<AboutInfo> about(AppState& state) {
    auto conn = state.lock_db();
    AboutInfo info;
    const auto span = TRY(repo::live_invoice_span(*conn));
    info.invoices = span.count;
    info.firstDate = span.firstDate;
    info.lastDate = span.lastDate;
    info.dbSizeBytes = TRY(db::database_size_bytes(*conn));
    info.appVersion = state.app_version();
    info.schemaVersion = TRY(db::read_schema_version(*conn));
    info.dataDir = path_text(state.data_dir());
    info.customers = TRY(repo::count_live_customers(*conn));
    info.products = TRY(repo::count_live_products(*conn));
    return info;
}

Result<IntegrityReport> check_integrity(AppState& state, const Caller& caller) {
    auto conn = state.lock_db();
    IntegrityReport report;
    auto message = TRY(db::integrity_check(*conn));
    if (!message) return AppError::database("integrity_check answered no row");
    report.databaseMessage = *message;
    // Rows the pages' check passes can still hold what the program cannot use.
    if (report.databaseMessage == "ok") {
        if (auto fault = TRY(db::stored_value_fault(*conn))) report.databaseMessage = *fault;
    }
    report.databaseOk = report.databaseMessage == "ok";
    report.audit = TRY(audit::verify_audit_chain(*conn));
    // The kept tables are recounted only from sound pages; rebuilding them over damaged ones could
    // spread the damage.
    if (*message == "ok") report.keptCopies = TRY(kept_copies::mend_kept_copies(*conn, caller.now, caller.user.id));
    if (!report.keptCopies.empty())
        log::warn(kTarget, "kept tables rebuilt from their rows: " + Json(report.keptCopies).dump());
    return report;
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    return {
        bind_command<&app_status>("app_status", kPublic).reads(),
        bind_command<&dismiss_restore_notice>("dismiss_restore_notice", kPublic).writing({"appStatus"}),
        // The flows of the clock, set-up and sign-in reload the status record at a step of their choosing.
        bind_command<&confirm_clock>("confirm_clock", kPublic, {"adminUserId", "secret"}).writing({}),
        bind_command<&about>("about", kSession).reads(),
        // Rebuilds the kept stock figures and sales totals that no longer match their rows.
        bind_command<&check_integrity>("check_integrity", kAdmin).writing(stale::stock()),
    };
}

}  // namespace tdm::commands::system_commands
