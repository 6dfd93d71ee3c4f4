#include "services/backup/inspect.h"

#include "db/check/backup_copy.h"
#include "db/check/schema_match.h"
#include "db/check/stored_values.h"
#include "db/database_file.h"
#include "db/migrations.h"
#include "db/repo/access/users.h"
#include "db/repo/shop_summary.h"
#include "services/backup/remembered_checks.h"
#include "util/log.h"

namespace tdm::backup {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTarget = "tdm_lib::services::backup";

void take_invoice_stats(const repo::InvoiceStats& stats, BackupPreview& p) {
    p.invoices = stats.live;
    p.deletedInvoices = stats.deleted;
    p.firstDate = stats.firstDate;
    p.lastDate = stats.lastDate;
    p.lastInvoiceAt = stats.lastCreatedAt;
    p.totalSalesPaisa = stats.liveTotalPaisa;
}

// A text of row 1 that the preview may go without: any failure reads as "".
std::string optional_text(const Result<std::optional<std::string>>& text) {
    return text && *text ? **text : std::string();
}

// Steps 2 to 6 of the check: a readable, sound SQLite file of a known version holding the tables,
// with exactly the schema this program made for that version. Nothing else is read before the
// schema has passed: a trigger or view of someone else's never runs here or after a restore.
Result<void> check_file(db::Db& db, BackupPreview& p) {
    auto quick = db::quick_check(db);
    if (!quick || !*quick) return AppError::validation("errors.backupNotDatabase");
    if (**quick != "ok") return AppError::validation("errors.backupCorrupt");
    p.schemaVersion = TRY(db::read_schema_version(db));
    if (p.schemaVersion <= 0) return AppError::validation("errors.backupNotDatabase");
    if (p.schemaVersion > db::kSchemaVersion) return AppError::validation("errors.backupNewer");
    if (!TRY(repo::holds_shop_tables(db))) return AppError::validation("errors.backupNotDatabase");
    TRY(db::check_schema_matches(db, static_cast<int>(p.schemaVersion)));
    // Sound pages and the program's schema can still hold values the program would fail on.
    if (auto fault = TRY(db::stored_value_fault(fs::path(p.path)))) {
        log::warn(kTarget, "backup refused: " + *fault);
        return AppError::validation("errors.backupCorrupt");
    }
    return {};
}

}  // namespace

Result<BackupPreview> inspect_backup_file(const fs::path& path, Instant now) {
    std::error_code ec;
    // A copy still waiting for its check is no backup yet, whatever its pages hold.
    if (!fs::is_regular_file(path, ec) || db::is_unchecked_copy(path))
        return AppError::validation("errors.backupNotFound");
    if (auto known = remembered_check(path)) return *known;
    const auto before = identity_of(path);
    auto opened = db::open_read_only(path);
    if (!opened) return AppError::validation("errors.backupNotDatabase");
    db::Db& db = **opened;
    BackupPreview p;
    p.path = path.string();
    TRY(check_file(db, p));
    take_invoice_stats(TRY(repo::invoice_stats(db)), p);
    p.shopName = optional_text(repo::stored_shop_name(db));
    p.industry = optional_text(repo::stored_industry(db));
    p.customers = TRY(repo::count_live_customers(db));
    p.products = TRY(repo::count_live_products(db));
    p.users = TRY(repo::count_users(db));
    remember_check(path, before, p, now);
    return p;
}

}  // namespace tdm::backup
