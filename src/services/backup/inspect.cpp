#include "services/backup/inspect.h"

#include "db/check/backup_copy.h"
#include "db/migrations.h"

namespace tdm::backup {

namespace fs = std::filesystem;

namespace {

constexpr const char* kRequiredTables =
    "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' "
    "AND name IN ('invoices', 'users', 'shop_settings', 'products', 'audit_log')";
constexpr std::int64_t kRequiredTableCount = 5;

constexpr const char* kInvoiceStats =
    "SELECT COALESCE(SUM(deleted_at IS NULL), 0), COALESCE(SUM(deleted_at IS NOT NULL), 0), MIN(business_date), "
    "MAX(business_date), MAX(created_at), COALESCE(SUM(CASE WHEN deleted_at IS NULL THEN total_paisa END), 0) "
    "FROM invoices";

Result<void> read_invoice_stats(db::Db& db, BackupPreview& p) {
    auto stmt = TRY(db.prepare(kInvoiceStats));
    TRY(stmt.step());
    p.invoices = stmt.get_int(0);
    p.deletedInvoices = stmt.get_int(1);
    p.firstDate = stmt.get_opt_text(2);
    p.lastDate = stmt.get_opt_text(3);
    p.lastInvoiceAt = stmt.get_opt_text(4);
    p.totalSalesPaisa = stmt.get_int(5);
    return {};
}

// A text of row 1 that the preview may go without: any failure reads as "".
std::string optional_text(db::Db& db, std::string_view sql) {
    auto text = db.query_text(sql);
    return text && *text ? **text : std::string();
}

Result<std::int64_t> count(db::Db& db, std::string_view sql) {
    auto n = TRY(db.query_int(sql));
    return n.value_or(0);
}

// Steps 2 to 5 of the check: a readable, sound SQLite file of a known version holding the tables.
Result<void> check_file(db::Db& db, BackupPreview& p) {
    auto quick = db.query_text("PRAGMA quick_check");
    if (!quick || !*quick) return AppError::validation("errors.backupNotDatabase");
    if (**quick != "ok") return AppError::validation("errors.backupCorrupt");
    p.schemaVersion = TRY(count(db, "PRAGMA user_version"));
    if (p.schemaVersion <= 0) return AppError::validation("errors.backupNotDatabase");
    if (p.schemaVersion > db::kSchemaVersion) return AppError::validation("errors.backupNewer");
    if (TRY(count(db, kRequiredTables)) != kRequiredTableCount) return AppError::validation("errors.backupNotDatabase");
    return {};
}

}  // namespace

Result<BackupPreview> inspect_backup_file(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return AppError::validation("errors.backupNotFound");
    auto opened = db::open_read_only(path);
    if (!opened) return AppError::validation("errors.backupNotDatabase");
    db::Db& db = **opened;
    BackupPreview p;
    p.path = path.string();
    TRY(check_file(db, p));
    TRY(read_invoice_stats(db, p));
    p.shopName = optional_text(db, "SELECT shop_name FROM shop_settings WHERE id = 1");
    p.industry = optional_text(db, "SELECT industry FROM business_profile WHERE id = 1");
    p.customers = TRY(count(db, "SELECT COUNT(*) FROM customers WHERE deleted_at IS NULL"));
    p.products = TRY(count(db, "SELECT COUNT(*) FROM products WHERE deleted_at IS NULL"));
    p.users = TRY(count(db, "SELECT COUNT(*) FROM users"));
    return p;
}

}  // namespace tdm::backup
